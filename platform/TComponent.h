#pragma once

#include "AnsiString.h"

#include <functional>
#include <vector>

// Root of the class library's objects; handlers receive their sender as one.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// An object with an owner. An owner deletes what it owns when it is destroyed (last owned
// first); deleting a component yourself first takes it out of its owner's list, so nothing is
// ever deleted twice.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }
    // Moves the component to another owner (none allowed).
    void SetOwner(TComponent* owner);

    AnsiString Name;
    int Tag = 0;

protected:
    // Deletes every owned component now. Classes whose members the owned components still use
    // while they go (a form and its controls) call this first in their destructor.
    void DestroyComponents();

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};
