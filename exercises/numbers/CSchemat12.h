#pragma once

#include "CSchemat3_4a.h"

// Number-word tiles "zero".."dziewiec" (codes 40..49), instruction "S12". The factory makes it
// only for the series 1, 4 and 5.
class CSchemat12Hooks : public CFindFourLike {
protected:
    CSchemat12Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                    CLudek* vehicle, CWybor wybor, TfmGry* form);

    int DrawModelValue() const override;
    // One of "dwa", "trzy", "piec", "szesc", "siedem", "osiem", "dziewiec" other than the
    // model: "zero", "jeden" and "cztery" never serve as other tiles.
    int DrawOtherValue(int model) const override;
};

// The exercise: the hooks above made whole, their family's set-up run.
using CSchemat12 = TwinExercise<CSchemat12Hooks>;
