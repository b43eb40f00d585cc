/*
 * Passes "S6" and the partner picture folder to CSchemat1_2, which does the rest.
 */
#include "CSchemat6.h"

CSchemat6::CSchemat6(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                     CWybor wybor, TfmGry* form)
    : CSchemat1_2(screen, background, scene, vehicle, wybor, form, "S6", kPartnerFolder) {}
