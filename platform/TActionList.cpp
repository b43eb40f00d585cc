/*
 * Creates actions whose owner and ActionList are both this list.
 */
#include "TActionList.h"

TAction* TActionList::AddAction(const AnsiString& name, TNotifyEvent onExecute) {
    auto* action = new TAction(this);
    action->Name = name;
    action->ActionList = this;
    action->OnExecute = std::move(onExecute);
    return action;
}
