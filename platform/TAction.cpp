/*
 * Gates a handler behind the enabled flag; its exceptions reach Execute's caller.
 */
#include "TAction.h"

TAction::TAction(TComponent* owner) : TComponent(owner) {}

bool TAction::Execute() {
    if (!Enabled || !OnExecute)
        return false;
    OnExecute(this);
    return true;
}
