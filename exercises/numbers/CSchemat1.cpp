#include "CSchemat1.h"

#include "CLitCyf.h"
#include "Layout.h"
#include "Random.h"

CSchemat1::CSchemat1(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                     bool random, bool ascending, CWybor wybor, TfmGry* form)
    : COrderTiles(screen, background, scene, vehicle, random, ascending, wybor, form, "S1") {
    SetUp();
}

AnsiString CSchemat1::ValueName(int value) {
    // The number words are the codes 40..49.
    if (value < 0 || value > 9)
        return "-";
    return CodeName(40 + value);
}

AnsiString CSchemat1::TileName(int value) const {
    return ValueName(value);
}

int CSchemat1::DrawFirstValue() const {
    return GameRand() % 4 + 1;
}

int CSchemat1::DrawRandomValue() const {
    return GameRand() % 10;
}

int CSchemat1::ProvisionalStripTop(const CLitCyf* first) const {
    return layoutRect.top + designHeight - first->Height();
}

bool CSchemat1::AboveStrip(int y) const {
    return y < stripY - 110.0 * layoutScale;
}

double CSchemat1::VehicleSizeFactor() const {
    return 1.0;
}

bool CSchemat1::StopsTimingWhenFinished() const {
    return true;
}
