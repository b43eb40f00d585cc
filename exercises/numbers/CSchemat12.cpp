/*
 * Draws tile codes for a find-four exercise: the model from a list picked by wybor.gloski, the
 * other tiles by redrawing.
 */
#include "CSchemat12.h"

#include "Random.h"

#include <cstdlib>

CSchemat12Hooks::CSchemat12Hooks(TwinKey key, TCanvas* screen, TCanvas* background, TCanvas* scene,
                                 CLudek* vehicle, CWybor wybor, TfmGry* form)
    : CFindFourLike(key, screen, background, scene, vehicle, wybor, form, "S12") {}

int CSchemat12Hooks::DrawModelValue() const {
    switch (wybor.gloski) {
    case 1:
        return 40 + PickListed({5, 7, 8});
    case 4:
        return 40 + PickListed({3, 4});
    default: // 5; the factory makes no other series
        return 40 + PickListed({3, 4, 5, 7, 8});
    }
}

int CSchemat12Hooks::DrawOtherValue(int model) const {
    int h;
    // With model 45, for example, a drawn 5 is thrown back along with 0, 1 and 4.
    do
        h = GameRand() % 10;
    while (h < 2 || h == 4 || 40 + h == model);
    return 40 + h;
}
