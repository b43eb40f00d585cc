/*
 * Runs an equation exercise from set-up through answers to restart, leaving the choice of tiles to
 * a derived class. The build step passed to SetUpBoard must size tiles and startPositions and set
 * firstChoice and coveredIndex before the helpers that index by them are called. DrawEquationStrip
 * then gives the strip its final places, and Choose moves the right choice onto the covered one.
 * Restart relies on the places recorded by StoreChoicePositions and DrawEquationStrip, so both
 * must have run before it.
 */
#include "CEquationBoard.h"

#include "CGraf.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "Gra.h"
#include "Layout.h"


CEquationBoard::CEquationBoard(TCanvas* screen, TCanvas* background, TCanvas* scene,
                               CLudek* vehicle, CWybor wybor, TfmGry* form,
                               const char* instructionName)
    : CSuperSchemat(screen, background, scene, vehicle, wybor, form) {
    instruction = instructionName;
}

CEquationBoard::~CEquationBoard() {
    DeleteTiles();
}

// Works on a half-built board too: entries not yet made are null, which delete ignores. Emptying
// the list and nulling the question tile let the destructor run this again after a failed set-up.
void CEquationBoard::DeleteTiles() {
    for (CLitCyf* tile : tiles)
        delete tile;
    tiles.clear();
    startPositions.clear();
    delete questionTile;
    questionTile = nullptr;
}

// ---- Set-up ----------------------------------------------------------------------------------

void CEquationBoard::SetUpBoard(const std::function<void()>& build) {
    SetUpGuarded(
        false,
        [&] {
            MakeInstructionPicture("mysl", true);
            questionTile = nullptr;
            build();
        },
        [this] { DeleteTiles(); });
}

// The caller takes ownership of the returned tile and must put it into tiles or questionTile,
// where DeleteTiles finds it.
CLitCyf* CEquationBoard::MakeTile(int left, int top, const AnsiString& name, int value,
                                  bool choosable, std::int16_t frameSet) {
    auto* tile = new CLitCyf(left, top, screenCanvas, backgroundCanvas, sceneCanvas, name, value,
                             choosable, 1, form, AddDirtyRect);
    if (frameSet >= 0) {
        // The tile is not yet in tiles at this point, so the clean-up of SetUpBoard could not
        // reach it if loading throws; it is deleted here and the exception passes on.
        try {
            CLitCyf::LoadFrames(frameSet);
        } catch (...) {
            delete tile;
            throw;
        }
    }
    return tile;
}

// coveredIndex must be set and its tile made, since the place is read from that tile.
void CEquationBoard::MakeQuestionTile(const AnsiString& name, int value) {
    const TRect& covered = tiles[coveredIndex]->boardRect;
    questionTile = MakeTile(covered.left, covered.top, name, value, false, 1);
    questionTile->frame = ramkaYellow;
}

// startPositions must already have its full size. The strip's entries and the last one are left
// alone; DrawEquationStrip fills those.
void CEquationBoard::StoreChoicePositions() {
    for (int i = firstChoice; i < static_cast<int>(tiles.size()); ++i)
        startPositions[i] = {tiles[i]->boardRect.left, tiles[i]->boardRect.top};
}

// Read from the tile underneath, not from the question tile, whose own value stands for no answer.
int CEquationBoard::AnswerValue() const {
    return tiles[coveredIndex]->value;
}

// ---- Display ---------------------------------------------------------------------------------

void CEquationBoard::SetEnabled(bool enabled) {
    for (CLitCyf* tile : tiles)
        tile->SetEnabled(enabled);
    if (questionTile)
        questionTile->SetEnabled(enabled);
    if (picture)
        picture->SetEnabled(enabled);
}

// The question tile comes after the tiles because it shares the covered tile's place and has to
// hide it.
void CEquationBoard::Draw() {
    for (CLitCyf* tile : tiles)
        tile->Draw();
    // Once solved, the answered tile lies on the covered place instead.
    if (questionTile && !finished)
        questionTile->Draw();
    if (picture)
        picture->Draw();
}

void CEquationBoard::DrawEquationStrip(double startX, int middleCount,
                                       std::initializer_list<int> segmentTiles) {
    // The pieces' sizes fix the segments; DrawStripAt reads them again to draw them.
    const TSize left = StripPieceSize("lewo");
    const int middleWidth = StripPieceSize("srodek").cx;
    const double s = layoutScale;
    const int x = static_cast<int>(layoutRect.left + startX * s);
    const int y = layoutRect.top + designHeight - left.cy;
    DrawStripAt(x, y, middleCount);

    // Segments start after the left end piece. With a left piece 30 wide, middle pieces 100 wide
    // and a scale of 1, the tile of segment 2 goes to x + 30 + 200 + 5.
    const int firstSegment = x + left.cx;
    const int top = static_cast<int>(y + 15 * s);
    int k = 0;
    for (int index : segmentTiles) {
        CLitCyf* tile = tiles[index];
        tile->MoveTile(static_cast<int>(firstSegment + k * middleWidth + 5 * s), top);
        startPositions[index] = {tile->boardRect.left, tile->boardRect.top};
        ++k;
    }
    // Only now does the covered tile stand on its segment, so the question tile must follow after
    // the loop. Its start place is the last entry, one past the tiles'.
    if (questionTile) {
        const TRect& covered = tiles[coveredIndex]->boardRect;
        questionTile->MoveTile(covered.left, covered.top);
        startPositions.back() = {covered.left, covered.top};
    }
}

void CEquationBoard::Start(DirtyRectProc) {}

void CEquationBoard::Leave() {}

// ---- Answers ---------------------------------------------------------------------------------

bool CEquationBoard::Choose(int index, bool flag) {
    if (index < 0 || index >= static_cast<int>(tiles.size()))
        return false;
    CLitCyf* tile = tiles[index];
    // The strip's tiles may show the answer value too (a - 0 = a); only a choice counts.
    if (!tile->active)
        return false;
    // Compared by value, not by index, so a choice matches although the covered tile is a
    // different object.
    if (tile->value == AnswerValue()) {
        PraiseAnswer();
        tile->DrawFrame(ramkaGreen);
        // A copy, taken before the move: MoveFade needs the old place, and a reference would
        // already show the new one.
        const TRect from = tile->frameRect;
        const TRect& covered = tiles[coveredIndex]->boardRect;
        tile->MoveTile(covered.left, covered.top);
        MoveFade(from, tile->frameRect);
        RetireQuestionTile();
        // With flag false the answered tile is ignored from here on, because the test of active
        // above turns it away.
        tile->active = flag;
        CompleteExercise();
        return true;
    }
    // The other choices stay active after the exercise is solved; this keeps them from being
    // regretted then.
    if (finished)
        return false;
    RegretAnswer(tile);
    return false;
}

void CEquationBoard::RetireQuestionTile() {
    questionTile->SetVisible(false);
}

// The search starts at firstChoice because the covered tile carries the same value and would
// otherwise be framed, giving its place instead of the choice. A finished exercise counts no hint.
void CEquationBoard::Help() {
    if (finished)
        return;
    const int answer = AnswerValue();
    for (int i = firstChoice; i < static_cast<int>(tiles.size()); ++i) {
        if (tiles[i]->value == answer) {
            tiles[i]->DrawFrame(ramkaBlue);
            break;
        }
    }
    CountHint();
}

void CEquationBoard::Restart(TObject*) {
    StopAutoNext();
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        CLitCyf* tile = tiles[i];
        // Unframed and erased where it stands, so that an answered tile leaves nothing behind
        // on the covered place; the strip and the tiles are drawn anew below.
        tile->RemoveFrame();
        tile->Erase();
        tile->MoveTile(startPositions[i].x, startPositions[i].y);
        // Makes the answered tile choosable again and keeps the strip's tiles out of play.
        tile->active = i >= firstChoice;
    }
    // Undoes RetireQuestionTile; an override that does more than hide the tile needs its own
    // undoing on restart.
    questionTile->SetVisible(true);
    questionTile->SetEnabled(true);
    questionTile->MoveTile(startPositions.back().x, startPositions.back().y);
    FinishRestart();
}

// ---- Scanning: the picture, then the tiles from FirstScannedTile on in index order ------------

std::vector<CBoardItem*> CEquationBoard::Items() const {
    // Built anew on each call, so it follows tiles when they are deleted or replaced. The scan and
    // the vehicle tests share this list.
    return BoardItems(tiles);
}

// Starting at 0 lets the strip's tiles be scanned and spoken as well, though Choose ignores them.
int CEquationBoard::FirstScannedTile() const {
    return 0;
}

bool CEquationBoard::ScanStep() {
    // Filled only when both lists are empty, so a scan under way keeps its order. -1 stands for
    // the picture: 15 tiles give -1, 0, 1 up to 14.
    if (scanOrder.empty() && scanScratch.empty()) {
        scanOrder.push_back(-1);
        for (int i = FirstScannedTile(); i < static_cast<int>(tiles.size()); ++i)
            scanOrder.push_back(i);
    }
    return StepScan(Items());
}

bool CEquationBoard::ScanStop() {
    return StopScan(Items());
}

bool CEquationBoard::PresentScanned() {
    const int index = ScannedItem();
    // The picture's -1 ends here as well: it has no entry in tiles, so nothing is spoken.
    if (index < 0)
        return false;
    tiles[index]->SayTile();
    return true;
}

bool CEquationBoard::ActivateScanned() {
    return ActivateScannedItem(Items());
}

TRect* CEquationBoard::ScannedRect() {
    return ScannedItemRect(Items());
}

// ---- Vehicle tests ---------------------------------------------------------------------------

HitTestResult CEquationBoard::HitTest(int dx, int dy) {
    return HitTestItems(Items(), dx, dy);
}

NearResult CEquationBoard::HitTestHere() {
    return HitTestItemsHere(Items());
}
