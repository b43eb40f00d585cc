#pragma once

#include "TwinKey.h"

#include <utility>

// A twin of an exercise family made whole: the twin's constructor (the family's base takes
// the key that only this class makes), then the family's set-up, which the twin's hooks can
// take part in now that the twin exists. Each twin is used as TwinExercise of its hooks class.
template <typename Twin> class TwinExercise : public Twin {
public:
    template <typename... Args>
    explicit TwinExercise(Args&&... args) : Twin(TwinKey(), std::forward<Args>(args)...) {
        this->SetUp();
    }
};
