#pragma once

template <typename Twin> class TwinExercise;

// What the constructor of an exercise family with twins asks for: only TwinExercise makes
// one, so a twin is made only through it, and its family's set-up always follows.
class TwinKey {
    template <typename Twin> friend class TwinExercise;
    TwinKey() = default;
};
