#include "CSchemat3_4a.h"

#include "CBlad.h"
#include "CGraf.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"

#include <cstdlib>
#include <vector>

CFindFourLike::CFindFourLike(TwinKey, TCanvas* screen, TCanvas* background, TCanvas* scene,
                             CLudek* vehicle, CWybor wybor, TfmGry* form,
                             const char* instructionName)
    : CSuperSchemat(screen, background, scene, vehicle, wybor, form) {
    instruction = instructionName;
    stripPending = true;
    found = 0;
}

CFindFourLike::~CFindFourLike() {
    DeleteTiles();
}

// Entries may still be null when set-up broke off halfway, which delete accepts. Clearing both
// lists leaves no stale pointers, so a later call, such as the destructor's, finds nothing to
// delete twice.
void CFindFourLike::DeleteTiles() {
    for (CLitCyf* tile : tiles)
        delete tile;
    tiles.clear();
    positions.clear();
}

void CFindFourLike::SetUp() {
    SetUpGuarded(
        true,
        [this] {
            // The picture has to exist first, because MakeTiles places the model relative to its
            // screenRect.
            MakeInstructionPicture("mysl", false);
            MakeTiles();
        },
        [this] { DeleteTiles(); });
}

void CFindFourLike::MakeTiles() {
    // All nine places start as null so that TilesBefore and DeleteTiles can cope with a board that
    // is only partly made.
    tiles.assign(kTileCount, nullptr);
    auto make = [this](int index, TPoint at, const AnsiString& name, int value, bool isActive) {
        tiles[index] = new CLitCyf(at.x, at.y, screenCanvas, backgroundCanvas, sceneCanvas, name,
                                   value, isActive, 0, form, AddDirtyRect);
    };

    const int model = DrawModelValue();
    make(0, {picture->screenRect.left + DesignLength(16), picture->screenRect.top + DesignLength(16)},
         ModelPictureName(model), model, false);
    CLitCyf* modelTile = tiles[0];
    modelTile->SetVisible(false);
    // The model answers like the picture it sits on.
    modelTile->OnClick = [this](TObject*) { SayInstruction(); };
    modelTile->OnDblClick = [this](TObject* sender) { Restart(sender); };

    // Each value differs from the model, but two of these four tiles may show the same one.
    for (int i = 1; i <= 4; ++i) {
        // The place is drawn before the value.
        const TPoint at = RandomFreePosition(i);
        const int value = DrawOtherValue(model);
        make(i, at, CodeName(value), value, true);
    }
    // The copies must stay at 5..8, since Help looks for a right answer only there.
    for (int i = 5; i <= 8; ++i)
        make(i, RandomFreePosition(i), CodeName(model), model, true);

    // Recorded once all tiles stand, index for index with tiles; Restart sends each tile back by
    // the same index.
    positions.clear();
    for (CLitCyf* tile : tiles)
        positions.push_back({tile->boardRect.left, tile->boardRect.top});
}

AnsiString CFindFourLike::ModelPictureName(int model) const {
    return CodeName(model);
}

// For index 1 the result holds just the model's rectangle; for index 8 it holds those of tiles
// 0..7.
std::vector<TRect> CFindFourLike::TilesBefore(int index) const {
    std::vector<TRect> earlier;
    for (int k = 0; k < index && k < static_cast<int>(tiles.size()); ++k)
        if (tiles[k])
            earlier.push_back(tiles[k]->boardRect);
    return earlier;
}

// By the quarter rule, tiles 1..4 go to quarters 2, 3, 4, 1 and tiles 5..8 do the same, so each
// quarter gets one other tile and one copy.
TPoint CFindFourLike::RandomFreePosition(int index) const {
    const std::vector<TRect> earlier = TilesBefore(index);
    return DrawFreePosition(index, 110, [&](int x, int y) {
        return ClearOfAll(x, y, earlier, 1.1);
    });
}

// ---- Display ------------------------------------------------------------------------------

void CFindFourLike::SetEnabled(bool enabled) {
    // This leaves active alone, so enabling the board does not bring a placed tile back into play.
    for (CLitCyf* tile : tiles)
        tile->SetEnabled(enabled);
    if (picture)
        picture->SetEnabled(enabled);
}

void CFindFourLike::Draw() {
    // The picture first: the model tile lies on it.
    if (picture)
        picture->Draw();
    for (CLitCyf* tile : tiles)
        tile->Draw();
}

void CFindFourLike::DrawStrip() {
    // (9 - 1) / 2 gives four places, one for each copy.
    DrawPlacesStrip((kTileCount - 1) / 2, stripPending, stripX, stripY);
}

void CFindFourLike::Start(DirtyRectProc callback) {
    fadeThread = tiles[0]->StartTileFade(callback);
}

// The model is made visible here without asking fadeThread how far the fade has come.
void CFindFourLike::Leave() {
    tiles[0]->SetVisible(true);
}

// ---- Answers --------------------------------------------------------------------------------

bool CFindFourLike::Choose(int index, bool) {
    if (index < 0 || index >= static_cast<int>(tiles.size()))
        return false;
    CLitCyf* tile = tiles[index];
    const bool right = tile->active && tile->Visible() && tile->value == tiles[0]->value;
    if (!right) {
        if (finished)
            return false;
        RegretAnswer(tile);
        return false;
    }
    PraiseAnswer();
    if (greenFrameInStrip) {
        tile->DrawFrame(ramkaGreen);
        if (vehicle)
            vehicle->Draw();
        // The green frame travels with the tile and stays on it in the strip.
        const TRect from = tile->frameRect;
        tile->MoveTile(stripX, stripY);
        MoveFade(from, tile->frameRect);
    } else {
        tile->RemoveFrame();
        if (vehicle)
            vehicle->Draw();
        const TRect from = tile->boardRect;
        tile->MoveTile(stripX, stripY);
        MoveFade(from, tile->boardRect);
    }
    if (vehicle)
        vehicle->Draw();
    tile->active = false;
    stripX += tile->Width() + DesignLength(25);
    ++found;
    if (!finished && found >= kRightTiles) {
        CompleteExercise();
        return true;
    }
    return false;
}

void CFindFourLike::Help() {
    if (finished)
        return;
    for (int i = 5; i <= 8; ++i) {
        if (tiles[i]->active) {
            tiles[i]->DrawFrame(ramkaBlue);
            break;
        }
    }
    CountHint();
}

void CFindFourLike::Restart(TObject*) {
    StopAutoNext();
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        CLitCyf* tile = tiles[i];
        // The frame and picture are cleared before MoveTile, while the tile still stands at the
        // place to be cleared.
        tile->RemoveFrame();
        tile->Erase();
        tile->MoveTile(positions[i].x, positions[i].y);
        // The model stays inactive, and keeps its visibility.
        if (i > 0)
            tile->active = true;
    }
    found = 0;
    // Choose has advanced stripX, so the next DrawStrip must work out the first place again, or
    // new answers would continue to the right of the old ones.
    stripPending = true;
    FinishRestart();
}

// Every tile counts as an obstacle, the model included.
TPoint CFindFourLike::FigureStart(CLudek* placed) {
    std::vector<TRect> obstacles;
    for (const CLitCyf* tile : tiles)
        obstacles.push_back(tile->boardRect);
    return RandomVehicleCorner(placed, layoutScale, obstacles, kFigureStartTries);
}

// ---- Vehicle tests ----------------------------------------------------------------------------

HitTestResult CFindFourLike::HitTest(int dx, int dy) {
    return HitTestItems(BoardItems(tiles), dx, dy);
}

NearResult CFindFourLike::HitTestHere() {
    // The model is never active, so the search effectively starts at tile 1.
    return HitTestItemsHere(BoardItems(tiles));
}

// ---- Scanning: position 0 is the model tile, then tiles 1..8 by left edge ----------------------

bool CFindFourLike::ValidScanPosition() const {
    return scanPos >= 0 && scanPos < static_cast<int>(scanOrder.size());
}

// Null stands for a scan that is not on any tile; the callers test for it before using the result.
CLitCyf* CFindFourLike::ScannedTile() const {
    return ValidScanPosition() ? tiles[scanOrder[scanPos]] : nullptr;
}

bool CFindFourLike::ScanStep() {
    // The order is built when a scan finds both lists empty. Later steps keep it, even though
    // Choose may have moved tiles into the strip meanwhile.
    if (scanOrder.empty() && scanScratch.empty()) {
        scanOrder.push_back(0);
        for (int i = 1; i < static_cast<int>(tiles.size()); ++i)
            scanScratch.push_back(i);
        AppendScratchByLeftEdge(tiles);
    }
    // A placed tile keeps its green frame; the model loses its highlight always.
    return StepModelScan([this](int index) { return tiles[index]->active; },
                         [this](int index) { tiles[index]->RemoveFrame(); },
                         [this](int index) { tiles[index]->DrawFrame(ramkaOrange); });
}

bool CFindFourLike::ScanStop() {
    return StopModelScan([this](int index) { return tiles[index]->active; },
                         [this](int index) { tiles[index]->RemoveFrame(); });
}

bool CFindFourLike::PresentScanned() {
    CLitCyf* tile = ScannedTile();
    if (!tile)
        return false;
    tile->SayTile();
    return true;
}

bool CFindFourLike::ActivateScanned() {
    CLitCyf* tile = ScannedTile();
    if (!tile)
        return false;
    // An active tile is answered as if chosen directly. Otherwise only the model reacts, by
    // speaking the instruction through its OnClick; a placed tile does nothing.
    if (tile->active)
        return Choose(scanOrder[scanPos], false);
    if (scanPos == 0 && tile->OnClick)
        tile->OnClick(tile);
    return false;
}

TRect* CFindFourLike::ScannedRect() {
    CLitCyf* tile = ScannedTile();
    if (!tile || !tile->active)
        return nullptr;
    // The rectangle is newly allocated and no pointer to it is kept here, so it passes to the
    // caller.
    return new TRect(Bounds(tile->Left(), tile->Top(), tile->Width(), tile->Height()));
}

// ---- The digit twin -----------------------------------------------------------------------------

int CFindFourLike::PickListed(std::initializer_list<int> values) {
    // For {3, 4}, n is 3: a drawn 0 is repeated, 1 gives 3 and 2 gives 4. The list must not be
    // empty, because n would be 1 and the loop would never end.
    const int n = static_cast<int>(values.size()) + 1;
    int r;
    do
        r = GameRand() % n;
    while (r == 0);
    return values.begin()[r - 1];
}

CSchemat3_4aHooks::CSchemat3_4aHooks(TwinKey key, TCanvas* screen, TCanvas* background,
                                     TCanvas* scene, CLudek* vehicle, CWybor wybor, TfmGry* form)
    : CFindFourLike(key, screen, background, scene, vehicle, wybor, form, "S3_4a") {}

int CSchemat3_4aHooks::DrawModelValue() const {
    // Digits whose number words hold a sound of the series; the hissing series alone has
    // only "zero".
    switch (wybor.gloski) {
    case 1:
        return 50 + PickListed({5, 7, 8});
    case 3:
        return 50 + PickListed({0, 5, 7, 8});
    case 4:
        return 50 + PickListed({3, 4});
    case 5:
        return 50 + PickListed({3, 4, 5, 7, 8});
    case 6:
        return 50 + PickListed({3, 4, 0});
    case 7:
        return 50 + PickListed({3, 4, 5, 7, 8, 0});
    default: // 2, and any series the menu cannot set
        return 50;
    }
}

// Draws 1..10 stand for codes 50..59. With model 53 a drawn 4 is repeated, because 49 + 4 is the
// model itself.
int CSchemat3_4aHooks::DrawOtherValue(int model) const {
    int r;
    do
        r = GameRand() % 11;
    while (r == 0 || 49 + r == model);
    return 49 + r;
}
