#pragma once

#include "AnsiString.h"
#include "DirtyRectProc.h"
#include "ItemPresentation.h"

#include <cstdint>

class CWatek;
class TBitmap;
class TCanvas;
class TForm;

// A letter or digit tile: the tile library's picture name + "_s" or "_b" (the layout's size)
// on the game form's board. See CBoardItem for drawing, frames and input. A right button
// release over the tile (or SayTile) shows its enlargement and says its letter or number.
class CLitCyf : public CBoardItem {
public:
    // Loads the tile frames with the first tile, then reads the picture; nothing is drawn.
    // Throws CBlad code 1 (kBrakZasobow) when a frame or the picture is missing. The unnamed
    // number is not used.
    CLitCyf(int left, int top, TCanvas* screen, TCanvas* background, TCanvas* scene,
            AnsiString name, int value, bool active, int unused, TForm* owner,
            DirtyRectProc callback);
    ~CLitCyf() override;

    // Reports the old place, moves there and returns the new boardRect; draws nothing.
    TRect MoveTile(int left, int top);
    // A new fade of the tile into view (running; the caller stops and deletes it).
    CWatek* StartTileFade(DirtyRectProc fadeCallback);

    // The enlargement name + the layout's size suffix, from the enlargement library, through
    // the game form's overlay; the tile's sound; 400 ms; the overlay hidden again.
    void SayTile();
    // Plays "Data\Res\Snd\LC\" + TileSoundName(name) + ".snd" to its end; 1, or 0 when the
    // file is missing.
    int PlayTileSound();

    void WndProc(TMessage& message) override;

    // Loads the tile frames of the set: 0 red, green and orange; 1 yellow and blue; 2 all.
    // Frames loaded already are kept. Throws CBlad code 1 at the first frame missing.
    static void LoadFrames(std::int16_t set);
    // Deletes the tile frames and starts the count of tiles anew (for tests).
    static void ResetFramesForTesting();

    // The tile frames by colour − 1, null until loaded; shared by all tiles for the run.
    static TBitmap* FrameBitmaps[kFrameColours];
    static std::int32_t InstanceCount;

    std::int32_t value;
    // The picture name without size suffix.
    AnsiString name;
};
