/*
 * Configures CTilePairs through its constructor arguments and one flag, adding no behaviour
 * itself.
 */
#include "CSchemat1_8.h"

CSchemat1_8::CSchemat1_8(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                         CWybor wybor, TfmGry* form)
    : CTilePairs(screen, background, scene, vehicle, wybor, form, "S1_8", 49, 10, 0) {
    helpOffBeforeEnabling = true;
}
