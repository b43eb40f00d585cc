#pragma once

#include "COrderTiles.h"

// Ordering number words: six tiles "zero".."dziewiec" with the values 0..9; consecutive values
// start at 1..4. Instruction "S1a" or "S1b". The tiles start more than 110 design units above
// the strip; the vehicle starts a whole vehicle size inside the play area's right and bottom
// edges. Completing the exercise stops its timing.
class CSchemat1Hooks : public COrderTiles {
public:
    // The number word of 0..9, "-" for any other value.
    static AnsiString ValueName(int value);

protected:
    CSchemat1Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                   CLudek* vehicle, bool random, bool ascending, CWybor wybor, TfmGry* form);

    AnsiString TileName(int value) const override;
    int DrawFirstValue() const override;
    int DrawRandomValue() const override;
    int ProvisionalStripTop(const CLitCyf* first) const override;
    bool AboveStrip(int y) const override;
    double VehicleSizeFactor() const override;
    bool StopsTimingWhenFinished() const override;
};

// The exercise: the hooks above made whole, their family's set-up run.
using CSchemat1 = TwinExercise<CSchemat1Hooks>;
