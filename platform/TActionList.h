#pragma once

#include "TAction.h"

#include <vector>

// The actions of a form. The list creates and owns them.
class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* owner) : TComponent(owner) {}

    // A new action in this list, with its caption and handler.
    TAction* AddAction(const AnsiString& name, TNotifyEvent onExecute);
    int ActionCount() const { return ComponentCount(); }
    TAction* Actions(int index) const { return static_cast<TAction*>(Components(index)); }
};
