#pragma once

#include "COrderTiles.h"

// Ordering letters: six letter tiles of the 23-letter alphabet a..z without q, v and x, with
// the values 0..22; consecutive values start at 1..17 (b..s). Instruction "S2a" or "S2b". The
// tiles start more than a tile's width above the strip; the vehicle's size counts at the
// layout's scale in its start limits. Timing goes on after completion.
class CSchemat2Hooks : public COrderTiles {
public:
    // The letter of 0..22, "-" for any other value.
    static AnsiString ValueName(int value);

protected:
    CSchemat2Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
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
using CSchemat2 = TwinExercise<CSchemat2Hooks>;
