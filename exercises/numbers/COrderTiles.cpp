#include "COrderTiles.h"

#include "CGraf.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"

#include <utility>
#include <vector>

COrderTiles::COrderTiles(TwinKey, TCanvas* screen, TCanvas* background, TCanvas* scene,
                         CLudek* vehicle, bool random, bool ascending, CWybor wybor, TfmGry* form,
                         const char* instructionStem)
    : CSuperSchemat(screen, background, scene, vehicle, wybor, form), ascending(ascending),
      random(random) {
    instruction = AnsiString(instructionStem) + (ascending ? "a" : "b");
    firstDraw = true;
    expected = FirstExpected();
}

COrderTiles::~COrderTiles() {
    DeleteTiles();
}

void COrderTiles::DeleteTiles() {
    for (CLitCyf* tile : tiles)
        delete tile;
    tiles.clear();
    startPositions.clear();
    values.clear();
}

void COrderTiles::SetUp() {
    SetUpGuarded(
        true,
        [this] {
            MakeInstructionPicture("mysl", true);
            MakeTiles();
        },
        [this] { DeleteTiles(); });
}

void COrderTiles::MakeTiles() {
    tiles.assign(kTileCount, nullptr);
    startPositions.assign(kTileCount, Pozycja{});
    values.assign(kTileCount, 0);

    for (int i = 0; i < kTileCount; ++i) {
        if (i == 1)
            stripY = ProvisionalStripTop(tiles[0]);
        int value;
        if (!random) {
            value = i == 0 ? DrawFirstValue() : values[0] + i;
        } else {
            bool taken;
            do {
                value = DrawRandomValue();
                taken = false;
                for (int k = 0; k < i; ++k)
                    taken = taken || values[k] == value;
            } while (taken);
        }
        values[i] = value;
        tiles[i] = new CLitCyf(0, 0, screenCanvas, backgroundCanvas, sceneCanvas, TileName(value),
                               value, true, 1, form, AddDirtyRect);
        CLitCyf::LoadFrames(2);
    }

    if (random) {
        // Values and tiles together into ascending order of value.
        for (int i = 0; i < kTileCount - 1; ++i)
            for (int j = i + 1; j < kTileCount; ++j)
                if (values[j] < values[i]) {
                    std::swap(values[i], values[j]);
                    std::swap(tiles[i], tiles[j]);
                }
    }

    tiles[FirstInOrder()]->active = false;
    expected = FirstExpected();

    // The first tile of the order gets a scattered place too: DrawStrip moves it to the strip.
    for (int i = 0; i < kTileCount; ++i) {
        const TPoint at = RandomFreePosition(i);
        tiles[i]->MoveTile(at.x, at.y);
        startPositions[i] = {at.x, at.y};
    }
}

TPoint COrderTiles::RandomFreePosition(int index) const {
    std::vector<TRect> earlier;
    for (int k = 0; k < index; ++k)
        earlier.push_back(tiles[k]->boardRect);
    return DrawFreePosition(
        index, 110, [&](int x, int y) { return AboveStrip(y) && ClearOfAll(x, y, earlier, 1.3); });
}

// ---- Display ------------------------------------------------------------------------------

void COrderTiles::SetEnabled(bool enabled) {
    for (CLitCyf* tile : tiles)
        tile->SetEnabled(enabled);
    if (picture)
        picture->SetEnabled(enabled);
}

void COrderTiles::Draw() {
    for (CLitCyf* tile : tiles)
        tile->Draw();
    if (picture)
        picture->Draw();
}

void COrderTiles::DrawStrip() {
    // The left end's size fixes where the strip stands and where its first place is.
    const TSize left = StripPieceSize("lewo");
    const int x = layoutRect.left + DesignLength(200);
    const int y = layoutRect.top + designHeight - left.cy;
    if (firstDraw) {
        nextX = x + left.cx + DesignLength(25);
        stripY = y + DesignLength(15);
        firstDraw = false;
        CLitCyf* first = tiles[FirstInOrder()];
        first->MoveTile(nextX, stripY);
        nextX += first->Width() + DesignLength(25);
    }
    DrawStripAt(x, y, kTileCount);
}

void COrderTiles::Start(DirtyRectProc) {}

void COrderTiles::Leave() {}

// ---- Answers --------------------------------------------------------------------------------

bool COrderTiles::Choose(int index, bool) {
    if (finished || index < 0 || index >= kTileCount)
        return false;
    CLitCyf* tile = tiles[index];
    if (tile->value != values[expected]) {
        RegretAnswer(tile);
        return false;
    }
    PraiseAnswer();
    for (CLitCyf* t : tiles)
        t->RemoveFrame();
    tile->active = false;
    if (vehicle)
        vehicle->Draw();
    const TRect from = tile->boardRect;
    const TRect to = tile->MoveTile(nextX, stripY);
    MoveFade(from, to);
    expected = static_cast<std::int16_t>(expected + (ascending ? 1 : -1));
    nextX += tile->Width() + DesignLength(25);
    if (expected >= 0 && expected < kTileCount)
        return false;
    // All six stand on the strip.
    if (StopsTimingWhenFinished())
        stat.StartTiming(false);
    CompleteExercise();
    return true;
}

void COrderTiles::Help() {
    if (finished)
        return;
    tiles[expected]->DrawFrame(ramkaBlue);
    CountHint();
}

void COrderTiles::Restart(TObject*) {
    StopAutoNext();
    for (int i = 0; i < kTileCount; ++i) {
        CLitCyf* tile = tiles[i];
        tile->RemoveFrame();
        tile->Erase();
        tile->MoveTile(startPositions[i].x, startPositions[i].y);
        tile->active = true;
    }
    tiles[FirstInOrder()]->active = false;
    expected = FirstExpected();
    // DrawStrip, run by FinishRestart, puts the first tile on the strip again.
    firstDraw = true;
    FinishRestart();
}

TPoint COrderTiles::FigureStart(CLudek* placed) {
    std::vector<TRect> obstacles;
    for (const CLitCyf* tile : tiles)
        obstacles.push_back(tile->boardRect);
    return RandomVehicleCorner(placed, VehicleSizeFactor(), obstacles, kFigureStartTries);
}

// ---- Vehicle tests and scanning ----------------------------------------------------------------

HitTestResult COrderTiles::HitTest(int dx, int dy) {
    return HitTestItems(BoardItems(tiles), dx, dy);
}

NearResult COrderTiles::HitTestHere() {
    return HitTestItemsHere(BoardItems(tiles));
}

bool COrderTiles::ScanStep() {
    return StepScan(BoardItems(tiles));
}

bool COrderTiles::ScanStop() {
    return StopScan(BoardItems(tiles));
}

bool COrderTiles::PresentScanned() {
    const int index = ScannedItem();
    if (index < 0)
        return false;
    tiles[index]->SayTile();
    return true;
}

bool COrderTiles::ActivateScanned() {
    return ActivateScannedItem(BoardItems(tiles));
}

TRect* COrderTiles::ScannedRect() {
    return ScannedItemRect(BoardItems(tiles));
}
