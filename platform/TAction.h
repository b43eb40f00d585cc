#pragma once

#include "AnsiString.h"
#include "TComponent.h"

class TActionList;

// A command of a form: controls and keys run it through Execute.
class TAction : public TComponent {
public:
    explicit TAction(TComponent* owner);

    // Runs OnExecute with the action as sender; false when there is no handler or the action
    // is disabled.
    bool Execute();

    TActionList* ActionList = nullptr;
    AnsiString Caption;
    bool Enabled = true;
    TNotifyEvent OnExecute;
};
