/*
 * Keeps ownership in step from both sides: Insert and Remove change the owner's list and the
 * component's back pointer together, and the constructor, destructor and SetOwner go through them.
 */
#include "TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) {
    if (owner)
        owner->Insert(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_)
        owner_->Remove(this);
}

void TComponent::DestroyComponents() {
    // Last owned first; each destructor takes itself out of the list, so the list shrinks.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        delete last;
    }
}

void TComponent::SetOwner(TComponent* owner) {
    if (owner == owner_)
        return;
    if (owner_)
        owner_->Remove(this);
    // Insert appends, so a component that changes owner is deleted before those its new owner
    // already had.
    if (owner)
        owner->Insert(this);
}

void TComponent::Insert(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
    const auto found = std::find(components_.begin(), components_.end(), component);
    if (found != components_.end())
        components_.erase(found);
    component->owner_ = nullptr;
}
