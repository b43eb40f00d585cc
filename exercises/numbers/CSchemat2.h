#pragma once

#include "COrderTiles.h"

// Ordering letters: six letter tiles of the 23-letter alphabet a..z without q, v and x, with
// the values 0..22; consecutive values start at 1..17 (b..s). Instruction "S2a" or "S2b". The
// tiles start more than a tile's width above the strip; the vehicle's size counts at the
// layout's scale in its start limits. Timing goes on after completion.
class CSchemat2 : public COrderTiles {
public:
    CSchemat2(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle, bool random,
              bool ascending, CWybor wybor, TfmGry* form);

    // The letter of 0..22, "-" for any other value.
    static AnsiString ValueName(int value);

protected:
    AnsiString TileName(int value) const override;
    int DrawFirstValue() const override;
    int DrawRandomValue() const override;
    int ProvisionalStripTop(const CLitCyf* first) const override;
    bool AboveStrip(int y) const override;
    double VehicleSizeFactor() const override;
    bool StopsTimingWhenFinished() const override;
};
