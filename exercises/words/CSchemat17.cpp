/*
 * Builds one of three sound-matching tasks, then scores the answers and lets the same items be
 * reached by vehicle or by scanning. A build step makes a model first, then eight items in one of
 * two lists, wrong ones at 0..3 and right ones at 4..7, and Help and the scan entries rely on that
 * layout. Items() hides which list is in use, so hit tests, Choose and Help share one path.
 * DrawStrip has to set the first strip place before Choose moves an item there. Restart puts the
 * same items back at the positions stored after the build.
 */
#include "CSchemat17.h"

#include "CBlad.h"
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSlowo.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "WordTable.h"

namespace {

constexpr const char* kCardDir = "Data//Res//Kar//Nor//";

// Keeps just the sibilant flags, so that the result can be compared with a PhonemeMask value by
// ==; any other flag of the word would spoil that comparison.
std::int32_t SibilantBits(const CSlowo& word) {
    return word.flags & kSibilantMask;
}

} // namespace

CSchemat17::CSchemat17(TCanvas* screen, TCanvas* background, TCanvas* scene, CLudek* vehicle,
                       CWybor wybor, TfmGry* form)
    : CSuperSchemat(screen, background, scene, vehicle, wybor, form) {
    SetUp();
}

CSchemat17::~CSchemat17() {
    DeleteItems();
}

// Leaves both lists empty and both model pointers null, so a further call does nothing. That
// matters because the set-up's clean-up and the destructor both come here. Null entries of a
// half-filled list are harmless to delete.
void CSchemat17::DeleteItems() {
    for (CKarta* card : cards)
        delete card;
    for (CLitCyf* tile : tiles)
        delete tile;
    cards.clear();
    cardPositions.clear();
    tiles.clear();
    tilePositions.clear();
    delete modelCard;
    modelCard = nullptr;
    delete modelTile;
    modelTile = nullptr;
}

void CSchemat17::SetUp() {
    // The second function is the clean-up for a set-up that breaks off part way. An exception
    // leaving the constructor would not run this class's destructor, so the items made so far need
    // this way of being freed.
    SetUpGuarded(
        true,
        [this] {
            stripPending = true;
            MakeInstructionPicture("mysl", false);
            level = wybor.poziom;
            modelTile = nullptr;
            modelCard = nullptr;
            // The factory makes the exercise with level code 1 or 2 only; any other code is
            // taken as level 1, so that every exercise has its model and its items.
            if (level != 2) {
                instruction = "S17";
                BuildSameWordTask();
                return;
            }
            int l;
            // A remainder of 0 is drawn again, which leaves 1 or 2 with equal weight. A draw of 6
            // gives 0 and is repeated; a draw of 7 gives 1, so the instruction is "S171" and the
            // task is the model word with letter tiles.
            do
                l = GameRand() % 3;
            while (l == 0);
            instruction = "S17" + IntToStr(l);
            if (l == 2)
                BuildLetterWordTask();
            else
                BuildWordLetterTask();
        },
        [this] { DeleteItems(); });
}

// ---- Set-up --------------------------------------------------------------------------------

std::int32_t CSchemat17::PhonemeMask(int code) {
    // Codes 1..4 share their bits with codes 5..8, and 14 shares with 17. Codes 2 and 6 both give
    // kSoftZ, so comparing masks treats two spellings as one sound where comparing codes would
    // not.
    switch (code) {
    case 1:
    case 5:
        return kSoftS;
    case 2:
    case 6:
        return kSoftZ;
    case 3:
    case 7:
        return kSoftC;
    case 4:
    case 8:
        return kSoftDz;
    case 9:
        return kS;
    case 10:
        return kZ;
    case 11:
        return kC;
    case 12:
        return kDz;
    case 13:
        return kSz;
    case 14:
    case 17:
        return kZhRz;
    case 15:
        return kCz;
    case 16:
        return kDzh;
    default:
        return 0;
    }
}

int CSchemat17::DrawWord(const std::function<bool(const CSlowo&)>& accept,
                         const std::vector<int>& earlier) const {
    // There is no try limit: the loop ends only when a word passes both tests. A caller's
    // condition must therefore leave more different words in the table than earlier already holds,
    // which is up to three for the fourth card of a group.
    for (;;) {
        const int w = GameRand() % kWordCount;
        const CSlowo& word = wordTable[w];
        if (!accept(word))
            continue;
        // Compares the text and not the table number, so two rows with the same word count as a
        // repeat.
        bool repeated = false;
        for (int k : earlier)
            repeated = repeated || wordTable[k].word == word.word;
        if (!repeated)
            return w;
    }
}

// The caller takes ownership: the card has to go into cards or modelCard, where DeleteItems finds
// it.
CKarta* CSchemat17::MakeCard(TPoint at, int word, bool isActive) {
    return new CKarta(at.x, at.y, screenCanvas, backgroundCanvas, sceneCanvas, wordTable[word],
                      kCardDir, form, false, isActive, AddDirtyRect, word);
}

CLitCyf* CSchemat17::MakeTile(TPoint at, const AnsiString& name, int value, bool isActive) {
    return new CLitCyf(at.x, at.y, screenCanvas, backgroundCanvas, sceneCanvas, name, value,
                       isActive, 0, form, AddDirtyRect);
}

void CSchemat17::WireModel(CBoardItem* model) {
    model->SetVisible(false);
    // The handlers hold a plain this, which is sound because the exercise owns the model and
    // deletes it. ActivateScanned calls the same OnClick, so scanning to the model also speaks the
    // instruction.
    model->OnClick = [this](TObject*) { SayInstruction(); };
    model->OnDblClick = [this](TObject* sender) { Restart(sender); };
}

int CSchemat17::MakeModelCard(double offset) {
    const std::int32_t series = SeriesGroupMask(kSibilantMask);
    // One shared bit with the chosen series is enough. The list of earlier words is empty because
    // the model is the first word drawn.
    const int model = DrawWord([&](const CSlowo& word) { return (word.flags & series) != 0; }, {});
    modelCard = MakeCard(
        {picture->screenRect.left + DesignLength(offset), picture->screenRect.top + DesignLength(offset)},
        model, false);
    WireModel(modelCard);
    return model;
}

void CSchemat17::BuildSameWordTask() {
    found = 0;
    // The list gets its full length before any card exists. RandomFreePosition reads it during the
    // build and skips the null places, and a clean-up half way can delete them.
    cards.assign(kItemCount, nullptr);
    // The model must come before the items, since their positions are drawn to keep clear of it.
    const int model = MakeModelCard(15);
    const std::int32_t series = SeriesGroupMask(kSibilantMask);
    const std::int32_t modelBits = SibilantBits(wordTable[model]);
    std::vector<int> wrong;
    for (int i = 0; i < 4; ++i) {
        const TPoint at = RandomFreePosition(i);
        const int w = DrawWord(
            [&](const CSlowo& word) {
                // A wrong word has a sound of the series but shares no sibilant bit with the
                // model, and its split code is not 17.
                return (word.flags & series) != 0 && (word.flags & modelBits) == 0 &&
                       SibilantCodeOfSplit(word.split) != 17;
            },
            wrong);
        // Remembering the numbers makes the four wrong cards show four different words.
        wrong.push_back(w);
        cards[i] = MakeCard(at, w, true);
    }
    // These four reuse the model's own table row, so their text equals the model's and
    // MatchesModel accepts them.
    for (int i = 4; i < kItemCount; ++i)
        cards[i] = MakeCard(RandomFreePosition(i), model, true);
    StorePositions();
}

void CSchemat17::BuildWordLetterTask() {
    found = 0;
    tiles.assign(kItemCount, nullptr);
    const int model = MakeModelCard(16);
    const std::int32_t modelBits = SibilantBits(wordTable[model]);
    for (int i = 0; i < 4; ++i) {
        const TPoint at = RandomFreePosition(i);
        int code;
        // Comparing masks also refuses the other spelling of the model's sound: for a kSoftS model
        // both 1 and 5 are drawn again. Earlier tiles are not looked at, so two wrong tiles may
        // show the same letter.
        do
            code = RandomSibilantCode(false);
        while (PhonemeMask(code) == modelBits);
        tiles[i] = MakeTile(at, CodeName(code), code, true);
    }
    // The letter as the model word writes it: "si" for a word with si, "rz" for one with rz.
    const int right = SibilantCodeOfSplit(wordTable[model].split);
    for (int i = 4; i < kItemCount; ++i)
        tiles[i] = MakeTile(RandomFreePosition(i), CodeName(right), right, true);
    StorePositions();
}

void CSchemat17::BuildLetterWordTask() {
    found = 0;
    cards.assign(kItemCount, nullptr);
    // The code drawn here is kept as the tile's value, and MatchesModel later turns it back into a
    // mask.
    const int model = RandomSibilantCode(false);
    modelTile =
        MakeTile({picture->screenRect.left + DesignLength(16), picture->screenRect.top + DesignLength(16)},
                 CodeName(model) + "_red", model, false);
    WireModel(modelTile);
    const std::int32_t modelBit = PhonemeMask(model);
    const std::int32_t series = SeriesGroupMask(kSibilantMask);
    std::vector<int> wrong, right;
    for (int i = 0; i < 4; ++i) {
        const TPoint at = RandomFreePosition(i);
        const int w = DrawWord(
            [&](const CSlowo& word) {
                return (word.flags & series) != 0 && (word.flags & modelBit) == 0 &&
                       SibilantCodeOfSplit(word.split) != 17;
            },
            wrong);
        wrong.push_back(w);
        cards[i] = MakeCard(at, w, true);
    }
    // The right words are drawn by the sound bit alone, so a model with code 1 takes words of
    // either spelling that carry kSoftS. They need their own list of used words, but no check
    // against the wrong ones: those lack the bit that these must have.
    for (int i = 4; i < kItemCount; ++i) {
        const TPoint at = RandomFreePosition(i);
        const int w =
            DrawWord([&](const CSlowo& word) { return (word.flags & modelBit) != 0; }, right);
        right.push_back(w);
        cards[i] = MakeCard(at, w, true);
    }
    StorePositions();
}

// Must run after the list is complete, as it reads through every pointer, and before an item is
// moved to the strip, as Restart returns the items to what is stored here.
void CSchemat17::StorePositions() {
    cardPositions.clear();
    for (const CKarta* card : cards)
        cardPositions.push_back({card->boardRect.left, card->boardRect.top});
    tilePositions.clear();
    for (const CLitCyf* tile : tiles)
        tilePositions.push_back({tile->boardRect.left, tile->boardRect.top});
}

TPoint CSchemat17::RandomFreePosition(int index) const {
    std::vector<TRect> obstacles;
    if (const CBoardItem* model = Model())
        obstacles.push_back(model->boardRect);
    // Items from index on do not count as obstacles, because their places are still open. For
    // index 5 the obstacles are the model and items 0..4, and the quarter is 5 % 4 + 1 = 2, the
    // same as for item 1; so each quarter receives one wrong and one right item.
    const std::vector<CBoardItem*> items = Items();
    for (int k = 0; k < index && k < static_cast<int>(items.size()); ++k)
        if (items[k])
            obstacles.push_back(items[k]->boardRect);
    return DrawFreePosition(index, 100,
                            [&](int x, int y) { return ClearOfAll(x, y, obstacles, 0.8); });
}

// ---- Lists ----------------------------------------------------------------------------------

CBoardItem* CSchemat17::Model() const {
    if (modelCard)
        return modelCard;
    return modelTile;
}

std::vector<CBoardItem*> CSchemat17::Items() const {
    // A build fills one list and leaves the other empty, so the empty test tells the variants
    // apart. The result is a new vector of pointers that the exercise still owns.
    return cards.empty() ? BoardItems(tiles) : BoardItems(cards);
}

// The index is not checked here; Choose and Help keep it within the list. The model's type and the
// filled list together tell which variant is running.
bool CSchemat17::MatchesModel(int index) const {
    if (modelTile) // letter and words: a word holding the model's sound, in either spelling
        return SibilantBits(cards[index]->word) == PhonemeMask(modelTile->value);
    if (!modelCard)
        return false;
    if (!tiles.empty()) // word and letters: the letter of the model word's sound
        return PhonemeMask(tiles[index]->value) == SibilantBits(modelCard->word);
    return cards[index]->word.word == modelCard->word.word; // same word
}

// ---- Display --------------------------------------------------------------------------------

void CSchemat17::SetEnabled(bool enabled) {
    for (CKarta* card : cards)
        card->SetEnabled(enabled);
    for (CLitCyf* tile : tiles)
        tile->SetEnabled(enabled);
    if (picture)
        picture->SetEnabled(enabled);
    if (modelCard)
        modelCard->SetEnabled(enabled);
    if (modelTile)
        modelTile->SetEnabled(enabled);
}

void CSchemat17::Draw() {
    if (picture)
        picture->Draw();
    for (CKarta* card : cards)
        card->Draw();
    for (CLitCyf* tile : tiles)
        tile->Draw();
    // The model lies on the picture.
    if (modelCard)
        modelCard->Draw();
    if (modelTile)
        modelTile->Draw();
}

void CSchemat17::DrawStrip() {
    // One of the lists is empty, so the sum is 8 / 2 + 0 = 4 places, one for each right item.
    const int places = static_cast<int>(cards.size()) / 2 + static_cast<int>(tiles.size()) / 2;
    DrawPlacesStrip(places, stripPending, stripX, stripY);
}

void CSchemat17::Start(DirtyRectProc callback) {
    if (modelTile)
        fadeThread = modelTile->StartTileFade(callback);
    else if (modelCard)
        fadeThread = modelCard->StartCardFade(callback);
}

void CSchemat17::Leave() {
    // Shows the model at once, for the case that it is still hidden because Start has not faded it
    // in.
    if (modelTile)
        modelTile->SetVisible(true);
    if (modelCard)
        modelCard->SetVisible(true);
}

// ---- Answers --------------------------------------------------------------------------------

bool CSchemat17::Choose(int index, bool) {
    // The result is true only for the answer that completes the exercise. A right answer before
    // that returns false, just as a wrong one does.
    const std::vector<CBoardItem*> items = Items();
    if (index < 0 || index >= static_cast<int>(items.size()))
        return false;
    CBoardItem* item = items[index];
    // An item already in the strip is inactive and counts as a wrong choice here. Once the
    // exercise is finished, such choices pass without a reaction.
    if (!(item->active && MatchesModel(index))) {
        if (finished)
            return false;
        RegretAnswer(item);
        return false;
    }
    PraiseAnswer();
    if (vehicle)
        vehicle->Draw();
    // A placed item stands in the strip without a frame.
    item->RemoveFrame();
    // Copied before the move, because moving the item changes boardRect and the fade needs both
    // the old and the new place.
    const TRect from = item->boardRect;
    if (auto* card = dynamic_cast<CKarta*>(item))
        card->MoveCard(stripX, stripY);
    else
        static_cast<CLitCyf*>(item)->MoveTile(stripX, stripY);
    MoveFade(from, item->boardRect);
    if (vehicle)
        vehicle->Draw();
    // From here on Help passes over the item and IsEntryActive reports false for it, so it cannot
    // be counted in found twice.
    item->active = false;
    // The next place starts one item width and a gap of 25 design units further right. With stripX
    // 40, a width of 120 and a gap that scales to 30 pixels, it becomes 190.
    stripX += item->Width() + DesignLength(25);
    ++found;
    if (!finished && found >= kRightItems) {
        CompleteExercise();
        return true;
    }
    return false;
}

void CSchemat17::Help() {
    if (finished)
        return;
    const std::vector<CBoardItem*> items = Items();
    // Starts at 4 because the builds put the right items there. With items 4 and 5 already placed,
    // item 6 gets the blue frame and the loop stops.
    for (int i = 4; i < static_cast<int>(items.size()); ++i) {
        if (items[i]->active && MatchesModel(i)) {
            items[i]->DrawFrame(ramkaBlue);
            break;
        }
    }
    CountHint();
}

void CSchemat17::Restart(TObject*) {
    StopAutoNext();
    // The item is erased while it still has its old position; after the move its old picture could
    // no longer be found from its rectangle.
    auto putBack = [](CBoardItem* item, const Pozycja& at, auto move) {
        item->active = true;
        item->RemoveFrame();
        item->Erase();
        move(at.x, at.y);
    };
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i)
        putBack(tiles[i], tilePositions[i], [&](int x, int y) { tiles[i]->MoveTile(x, y); });
    for (int i = 0; i < static_cast<int>(cards.size()); ++i)
        putBack(cards[i], cardPositions[i], [&](int x, int y) { cards[i]->MoveCard(x, y); });
    found = 0;
    // Makes the next DrawStrip work out the first place again; without it new answers would go on
    // from where the last one left stripX.
    stripPending = true;
    FinishRestart();
}

TPoint CSchemat17::FigureStart(CLudek* placed) {
    // Items already in the strip count as well, at the place where they now lie.
    std::vector<TRect> obstacles;
    for (const CBoardItem* item : Items())
        obstacles.push_back(item->boardRect);
    if (const CBoardItem* model = Model())
        obstacles.push_back(model->boardRect);
    // The vehicle's size counts unscaled here.
    return RandomVehicleCorner(placed, 1.0, obstacles, kFigureStartTries);
}

// ---- Vehicle tests ----------------------------------------------------------------------------

HitTestResult CSchemat17::HitTest(int dx, int dy) {
    // The model is not among Items(), so the vehicle cannot pick it up.
    return HitTestItems(Items(), dx, dy);
}

NearResult CSchemat17::HitTestHere() {
    return HitTestItemsHere(Items());
}

// ---- Scanning: position 0 is the model, then the items by left edge ----------------------------

CBoardItem* CSchemat17::EntryItem(int entry) const {
    if (entry == kModelTileEntry)
        return modelTile;
    if (entry == kModelCardEntry)
        return modelCard;
    // The upper bounds follow the list sizes: with eight tiles 2003 is tiles[3] and 2008 is
    // unknown. The entries of the empty list are unknown as well.
    if (entry >= kTileEntry && entry < kTileEntry + static_cast<int>(tiles.size()))
        return tiles[entry - kTileEntry];
    if (entry >= kCardEntry && entry < kCardEntry + static_cast<int>(cards.size()))
        return cards[entry - kCardEntry];
    return nullptr;
}

bool CSchemat17::IsEntryActive(int entry) const {
    // Turns away the two model entries and also the 0 that ScannedEntry gives when there is no
    // valid position.
    if (entry < kCardEntry)
        return false;
    const CBoardItem* item = EntryItem(entry);
    return item && item->active;
}

void CSchemat17::UnframeEntry(int entry) {
    if (CBoardItem* item = EntryItem(entry))
        item->RemoveFrame();
}

void CSchemat17::FrameEntry(int entry, std::int16_t colour) {
    if (CBoardItem* item = EntryItem(entry))
        item->DrawFrame(colour);
}

void CSchemat17::SayEntry(int entry) {
    CBoardItem* item = EntryItem(entry);
    // A dynamic_cast of a null pointer gives null, so an unknown entry stays silent.
    if (auto* card = dynamic_cast<CKarta*>(item))
        card->SayCard();
    else if (auto* tile = dynamic_cast<CLitCyf*>(item))
        tile->SayTile();
}

int CSchemat17::EntryLeft(int entry) const {
    const CBoardItem* item = EntryItem(entry);
    return item ? item->Left() : 0;
}

bool CSchemat17::ValidScanPosition() const {
    return scanPos >= 0 && scanPos < static_cast<int>(scanOrder.size());
}

int CSchemat17::ScannedEntry() const {
    return ValidScanPosition() ? scanOrder[scanPos] : 0;
}

bool CSchemat17::ScanStep() {
    // The order is built on the first step and reused while it is not empty, so the left edges are
    // read once, at that moment.
    if (scanOrder.empty() && scanScratch.empty()) {
        // Both checks come before the lists are touched, so that a failed build leaves
        // nothing behind and is tried again on the next step.
        if (tiles.empty() && cards.empty())
            throw CBlad(101, kScanInitError);
        if (!modelCard && !modelTile)
            throw CBlad(102, kScanInitError);
        if (!tiles.empty()) {
            for (int i = 0; i < static_cast<int>(tiles.size()); ++i)
                scanScratch.push_back(kTileEntry + i);
        } else {
            for (int i = 0; i < static_cast<int>(cards.size()); ++i)
                scanScratch.push_back(kCardEntry + i);
        }
        // The model has to go in before the sorted items: ActivateScanned takes position 0 to be
        // the model.
        scanOrder.push_back(modelCard ? kModelCardEntry : kModelTileEntry);
        AppendScratchByLeft([this](int entry) { return EntryLeft(entry); });
    }
    return StepModelScan([this](int entry) { return IsEntryActive(entry); },
                         [this](int entry) { UnframeEntry(entry); },
                         [this](int entry) { FrameEntry(entry, ramkaOrange); });
}

bool CSchemat17::ScanStop() {
    return StopModelScan([this](int entry) { return IsEntryActive(entry); },
                         [this](int entry) { UnframeEntry(entry); });
}

bool CSchemat17::PresentScanned() {
    if (!ValidScanPosition())
        return false;
    SayEntry(scanOrder[scanPos]);
    return true;
}

bool CSchemat17::ActivateScanned() {
    if (!ValidScanPosition())
        return false;
    const int entry = scanOrder[scanPos];
    // The model is never an answer. Activating it repeats its click action and reports that
    // nothing was completed.
    if (scanPos == 0) {
        CBoardItem* model = EntryItem(entry);
        if (model && model->OnClick)
            model->OnClick(model);
        return false;
    }
    if (!IsEntryActive(entry))
        return false;
    // Turns the entry back into a list index: 2005 and 1005 both give 5. Tiles are tested first,
    // since a tile entry is also above kCardEntry.
    return Choose(entry >= kTileEntry ? entry - kTileEntry : entry - kCardEntry, false);
}

TRect* CSchemat17::ScannedRect() {
    const int entry = ScannedEntry();
    // Null stands for no valid position, the model or an item already placed. Otherwise the
    // rectangle is newly allocated and no pointer to it is kept here, so the caller has to delete
    // it.
    if (!IsEntryActive(entry))
        return nullptr;
    const CBoardItem* item = EntryItem(entry);
    return new TRect(Bounds(item->Left(), item->Top(), item->Width(), item->Height()));
}
