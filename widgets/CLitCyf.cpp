/*
 * Builds a letter or digit tile around its own copy of a library picture and leaves moving,
 * fading, frames and input to CBoardItem. The constructor loads the shared frames if the count is
 * at its starting value, then reads the picture and places the tile.
 */
#include "CLitCyf.h"

#include "CBlad.h"
#include "CWatek.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TileSoundName.h"

#include <memory>

TBitmap* CLitCyf::FrameBitmaps[kFrameColours] = {};
// Starts at 1, not 0: after two tiles are built it is 3, and the constructor takes 1 as the sign
// to load the frames.
std::int32_t CLitCyf::InstanceCount = 1;

CLitCyf::CLitCyf(int left, int top, TCanvas* screen, TCanvas* background, TCanvas* scene,
                 AnsiString name, int value, bool active, int /*unused*/, TForm* owner,
                 DirtyRectProc callback)
    : CBoardItem(owner, screen, background, scene, callback, FrameBitmaps), value(value),
      name(std::move(name)) {
    if (InstanceCount == 1)
        LoadFrames(2);
    ++InstanceCount;
    this->active = active;
    SetParent(owner);
    frame = ramkaNone;
    SetVisible(true);
    try {
        auto loaded = std::make_unique<TBitmap>();
        if (!OtworzBMP((this->name + SizeSuffix()).c_str(), loaded.get()))
            throw CBlad(1, kBrakZasobow);
        picture = new TBitmap();
        picture->SetSize(loaded->Width(), loaded->Height());
        picture->Canvas()->Draw(0, 0, loaded.get());
    } catch (const CBlad&) {
        // ~CLitCyf does not run when the constructor throws, so the picture is freed here; the
        // base destructor does run and must not find a dangling pointer.
        delete picture;
        picture = nullptr;
        throw;
    } catch (...) {
        // Other failures, such as std::bad_alloc, leave as CBlad code 1 too.
        delete picture;
        picture = nullptr;
        throw CBlad(1, kBrakZasobow);
    }
    PlaceAt(left, top);
}

CLitCyf::~CLitCyf() {
    if (InstanceCount == 1)
        DeleteFrameSet(FrameBitmaps);
    --InstanceCount;
}

void CLitCyf::LoadFrames(std::int16_t set) {
    LoadFrameSet(FrameBitmaps, set);
}

void CLitCyf::ResetFramesForTesting() {
    DeleteFrameSet(FrameBitmaps);
    InstanceCount = 1;
}

TRect CLitCyf::MoveTile(int left, int top) {
    return MoveTo(left, top);
}

CWatek* CLitCyf::StartTileFade(DirtyRectProc fadeCallback) {
    return StartFade(fadeCallback);
}

void CLitCyf::SayTile() {
    Present(name + SizeSuffix(), [this] { PlayTileSound(); });
}

int CLitCyf::PlayTileSound() {
    return PlayItemSound("Data\\Res\\Snd\\LC\\" + TileSoundName(name) + ".snd");
}

void CLitCyf::WndProc(TMessage& message) {
    FilterMessage(message, [this] { SayTile(); });
}
