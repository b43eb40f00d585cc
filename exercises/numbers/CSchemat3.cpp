#include "CSchemat3.h"

#include "CLitCyf.h"
#include "TileSoundName.h"

CSchemat3::CSchemat3(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                     CWybor wybor, TfmGry* form)
    : CMissingTerm(screen, background, scene, vehicle, wybor, form, "S3", 0) {
    SetUp();
}

AnsiString CSchemat3::TilePictureName(int value) {
    static const char* const signs[4] = {"rowny", "plus", "minus", "niewiadoma"};
    if (value >= 0 && value <= 9)
        return NumberWord(value);
    if (value >= -4 && value <= -1)
        return signs[-value - 1];
    return AnsiString();
}

AnsiString CSchemat3::TilePicture(int value) const {
    return TilePictureName(value);
}

int CSchemat3::CoveredTile(int) const {
    return 4;
}

void CSchemat3::RetireQuestionTile() {
    questionTile->SetEnabled(false);
}
