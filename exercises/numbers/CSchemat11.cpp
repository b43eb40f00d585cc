#include "CSchemat11.h"

CSchemat11::CSchemat11(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                       CWybor wybor, TfmGry* form)
    : CTilePairs(screen, background, scene, vehicle, wybor, form, "S11", 39, 25, 10) {}
