/*
 * Fits the tile-ordering exercise of COrderTiles to letters, where a tile's value is an index into
 * one table. The overrides supply names, random values and the strip's measurements; the base
 * class calls on them.
 */
#include "CSchemat2.h"

#include "CLitCyf.h"
#include "Layout.h"
#include "Random.h"

namespace {

constexpr const char* kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",
                                    "m", "n", "o", "p", "r", "s", "t", "u", "w", "y", "z"};
constexpr int kLetterCount = static_cast<int>(sizeof kLetters / sizeof kLetters[0]);

} // namespace

CSchemat2Hooks::CSchemat2Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                               CLudek* vehicle, bool random, bool ascending, CWybor wybor,
                               TfmGry* form)
    : COrderTiles(key, screen, background, scene, vehicle, random, ascending, wybor, form, "S2") {}

AnsiString CSchemat2Hooks::ValueName(int value) {
    if (value < 0 || value >= kLetterCount)
        return "-";
    return kLetters[value];
}

AnsiString CSchemat2Hooks::TileName(int value) const {
    return ValueName(value);
}

// The highest start, 17, gives six consecutive values 17..22, ending on the last letter "z"; a
// higher start would run into "-".
int CSchemat2Hooks::DrawFirstValue() const {
    return GameRand() % 17 + 1;
}

int CSchemat2Hooks::DrawRandomValue() const {
    return GameRand() % kLetterCount;
}

int CSchemat2Hooks::ProvisionalStripTop(const CLitCyf* first) const {
    return static_cast<int>(layoutRect.top + designHeight - 10.0 * layoutScale - first->Height());
}

// Reads tiles[0] and stripY, so both must be set before the first call.
bool CSchemat2Hooks::AboveStrip(int y) const {
    return y < stripY - tiles[0]->Width() - 5.0 * layoutScale;
}

double CSchemat2Hooks::VehicleSizeFactor() const {
    return layoutScale;
}

bool CSchemat2Hooks::StopsTimingWhenFinished() const {
    return false;
}
