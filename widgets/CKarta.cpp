/*
 * Puts a word's picture card on the board and speaks the word on request. The constructor loads
 * the JPEG picture and places the card, while moving, fading, presenting and message filtering are
 * passed to CBoardItem. A message that FilterMessage answers with its action leads to SayCard,
 * which hands Present the large picture and PlayCardSound as a callback.
 */
#include "CKarta.h"

#include "CBlad.h"
#include "CWatek.h"
#include "Exception.h"
#include "Layout.h"
#include "TBitmap.h"
#include "TForm.h"
#include "TJPEGImage.h"

// One set of frames shared by all cards; each card passes this array to its base class.
TBitmap* CKarta::FrameBitmaps[kFrameColours] = {};
std::int32_t CKarta::InstanceCount = 1;

CKarta::CKarta(int left, int top, TCanvas* screen, TCanvas* background, TCanvas* scene, CSlowo word,
               AnsiString dir, TForm* owner, bool /*unused*/, bool active, DirtyRectProc callback,
               int id)
    : CBoardItem(owner, screen, background, scene, callback, FrameBitmaps), id(id),
      dir(std::move(dir)), word(std::move(word)) {
    if (InstanceCount == 1)
        LoadFrames(2);
    ++InstanceCount;
    this->active = active;
    SetParent(owner);
    frame = ramkaNone;
    SetVisible(true);
    try {
        TJPEGImage jpeg;
        // The parameters dir and word were moved from, so the members must be read through this->.
        jpeg.LoadFromFile(this->dir + this->word.word + SizeSuffix() + ".xji");
        picture = new TBitmap();
        picture->Assign(&jpeg);
    } catch (const CBlad&) {
        // A CBlad keeps its own code; any other exception becomes code 1.
        throw;
    } catch (...) {
        throw CBlad(1, kBrakZasobow);
    }
    PlaceAt(left, top);
}

CKarta::~CKarta() {
    if (InstanceCount == 1)
        DeleteFrameSet(FrameBitmaps);
    --InstanceCount;
}

void CKarta::LoadFrames(std::int16_t set) {
    LoadFrameSet(FrameBitmaps, set);
}

void CKarta::ResetFramesForTesting() {
    DeleteFrameSet(FrameBitmaps);
    InstanceCount = 1;
}

TRect CKarta::MoveCard(int left, int top) {
    return MoveTo(left, top);
}

CWatek* CKarta::StartCardFade(DirtyRectProc fadeCallback) {
    return StartFade(fadeCallback);
}

void CKarta::SayCard() {
    // The "_b" picture is used whatever SizeSuffix gives: for the word "kot" the path ends in
    // "Pow//kot_b.xji". The callback holds this, so the card must live until it has run.
    Present(dir + "Pow//" + word.word + "_b" + ".xji", [this] { PlayCardSound(); });
}

int CKarta::PlayCardSound() {
    // The sound path does not use dir; it is relative to the working directory.
    return PlayItemSound("Data\\Res\\Snd\\" + word.word + ".snd");
}

void CKarta::WndProc(TMessage& message) {
    FilterMessage(message, [this] { SayCard(); });
}
