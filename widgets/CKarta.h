#pragma once

#include "AnsiString.h"
#include "CSlowo.h"
#include "DirtyRectProc.h"
#include "ItemPresentation.h"

#include <cstdint>

class CWatek;
class TBitmap;
class TCanvas;
class TForm;

// A word card: the picture of one word of the word table, read from the JPEG file
// dir + word + "_s.xji" or "_b.xji" (the layout's size), on the game form's board. See
// CBoardItem for drawing, frames and input. A right button release over the card (or
// SayCard) shows its large enlargement and says its word.
class CKarta : public CBoardItem {
public:
    // Loads the card frames with the first card, then reads the picture; nothing is drawn.
    // Throws CBlad code 1 (kBrakZasobow) when a frame or the picture cannot be read. The
    // unnamed flag is not used.
    CKarta(int left, int top, TCanvas* screen, TCanvas* background, TCanvas* scene, CSlowo word,
           AnsiString dir, TForm* owner, bool unused, bool active, DirtyRectProc callback, int id);
    ~CKarta() override;

    // Reports the old place, moves there and returns the new boardRect; draws nothing.
    TRect MoveCard(int left, int top);
    // A new fade of the card into view (running; the caller stops and deletes it).
    CWatek* StartCardFade(DirtyRectProc fadeCallback);

    // The enlargement dir + "Pow//" + word + "_b.xji" (large in every layout) through the
    // game form's overlay, the word's sound, 400 ms, and the overlay hidden again.
    void SayCard();
    // Plays "Data\Res\Snd\" + word + ".snd" to its end; 1, or 0 when the file is missing.
    int PlayCardSound();

    void WndProc(TMessage& message) override;

    // Loads the card frames of the set: 0 red, green and orange; 1 yellow and blue; 2 all.
    // Frames loaded already are kept. Throws CBlad code 1 at the first frame missing.
    static void LoadFrames(std::int16_t set);
    // Deletes the card frames and starts the count of cards anew (for tests).
    static void ResetFramesForTesting();

    // The card frames by colour − 1, null until loaded; shared by all cards for the run.
    static TBitmap* FrameBitmaps[kFrameColours];
    static std::int32_t InstanceCount;

    std::int32_t id;
    AnsiString dir;
    CSlowo word;
};
