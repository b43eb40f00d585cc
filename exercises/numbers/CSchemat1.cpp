#include "CSchemat1.h"

#include "CLitCyf.h"
#include "Layout.h"
#include "Random.h"

CSchemat1Hooks::CSchemat1Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                               CLudek* vehicle, bool random, bool ascending, CWybor wybor,
                               TfmGry* form)
    : COrderTiles(key, screen, background, scene, vehicle, random, ascending, wybor, form, "S1") {}

AnsiString CSchemat1Hooks::ValueName(int value) {
    // The number words are the codes 40..49.
    if (value < 0 || value > 9)
        return "-";
    return CodeName(40 + value);
}

AnsiString CSchemat1Hooks::TileName(int value) const {
    return ValueName(value);
}

int CSchemat1Hooks::DrawFirstValue() const {
    return GameRand() % 4 + 1;
}

int CSchemat1Hooks::DrawRandomValue() const {
    return GameRand() % 10;
}

int CSchemat1Hooks::ProvisionalStripTop(const CLitCyf* first) const {
    return layoutRect.top + designHeight - first->Height();
}

bool CSchemat1Hooks::AboveStrip(int y) const {
    return y < stripY - 110.0 * layoutScale;
}

double CSchemat1Hooks::VehicleSizeFactor() const {
    return 1.0;
}

bool CSchemat1Hooks::StopsTimingWhenFinished() const {
    return true;
}
