// The pair exercises (word cards CSchemat1_2 and CSchemat6, digit tiles CSchemat1_8, number
// tiles CSchemat11) on the generated game folder, in both screen designs.

#include "CBlad.h"
#include "CButton.h"
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat11.h"
#include "CSchemat1_2.h"
#include "CSchemat1_8.h"
#include "CSchemat6.h"
#include "Gra.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "Random.h"
#include "TApplication.h"
#include "TBitmap.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The numeric order matters too: the pairing test adds the value to its seed, so CSchemat1_2 plays
// with seed 40 and CSchemat11 with 43. Reordering the entries changes which words and tiles that
// test draws.
enum class Kind { SameCards, PartnerCards, Digits, Numbers };
const Kind kAllKinds[] = {Kind::SameCards, Kind::PartnerCards, Kind::Digits, Kind::Numbers};

// The returned names must keep the eight-character prefix "CSchemat", because the set-up test
// skips it to get the instruction name: "CSchemat1_2" + 8 leaves "1_2", which gives "S1_2".
// Numbers falls to the default branch.
const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::SameCards:
        return "CSchemat1_2";
    case Kind::PartnerCards:
        return "CSchemat6";
    case Kind::Digits:
        return "CSchemat1_8";
    default:
        return "CSchemat11";
    }
}

bool HasCards(Kind kind) {
    return kind == Kind::SameCards || kind == Kind::PartnerCards;
}

// Gives a common view of cards and tiles, so that the tests can run the same steps on each
// exercise. Indexes 0 to 4 are the left column and 5 to 9 the right one. The exercise must be a
// CCardPairs or a CTilePairs; the second cast is not checked.
std::vector<CBoardItem*> ItemsOf(CPairGame* exercise) {
    if (auto* withCards = dynamic_cast<CCardPairs*>(exercise))
        return BoardItems(withCards->cards);
    return BoardItems(dynamic_cast<CTilePairs*>(exercise)->tiles);
}

// What two partners have in common, read off the item itself: a card's word, a tile's number.
std::string Key(const CBoardItem* item) {
    if (auto* card = dynamic_cast<const CKarta*>(item))
        return card->word.word.str();
    // Number words have values 40 to 49 and digits 50 to 59, so the last decimal digit is what
    // partners share: 43 and 53 both give "3". An item that is not a card must be a CLitCyf.
    return std::to_string(dynamic_cast<const CLitCyf*>(item)->value % 10);
}

// The item of the other column that has the key of item index.
int PartnerOf(const std::vector<CBoardItem*>& items, int index) {
    // Looks only in the opposite column: index 3 searches 5 to 9, index 7 searches 0 to 4. Keys
    // are distinct within a column, so the first match is the only one.
    const int first = index < 5 ? 5 : 0;
    for (int k = first; k < first + 5; ++k)
        if (Key(items[k]) == Key(items[index]))
            return k;
    // No partner found. A caller that uses the result as an index must rule this out first.
    return -1;
}

// Symbolic links to every file of the game folder in a scratch folder, except the omitted
// paths; the folders on the way to an omitted path are real, so that it can be left out.
void MirrorWithout(const fs::path& from, const fs::path& to, const fs::path& rel,
                   const std::function<bool(const fs::path&)>& omit,
                   const std::set<fs::path>& open) {
    // Recursive: rel is the path below both roots and is empty on the first call. The source root
    // should be absolute, because a relative link target is resolved from the folder that holds
    // the link, not from the current folder.
    fs::create_directories(to / rel);
    for (const auto& entry : fs::directory_iterator(from / rel)) {
        const fs::path child = rel / entry.path().filename();
        // Tested before the open set, so an omitted folder is dropped with all it contains.
        if (omit(child))
            continue;
        // Only folders named in open are entered; any other folder becomes a single link and its
        // contents are never offered to omit. To leave out Data/Res/Kar/Kon, the set must
        // therefore hold Data, Data/Res and Data/Res/Kar.
        if (open.count(child))
            MirrorWithout(from, to, child, omit, open);
        else
            fs::create_symlink(entry.path(), to / child);
    }
}

// The exercise screen with a "pomoc" button of the game form's own (the form deletes it).
class PairsTest : public ExerciseScreenTest {
protected:
    // The base set-up runs first because the button is built on game. The two bitmaps are members
    // of the fixture and get the size of the design under test before the button receives pointers
    // to them.
    void SetUp() override {
        ExerciseScreenTest::SetUp();
        for (TBitmap* b : {&panel, &panelBackground}) {
            b->SetPixelFormat(pf24bit);
            b->SetSize(GetParam().width, GetParam().height);
        }
        game->pomocButton = new CButton(game, &panel, &panelBackground, DesignX(1170), DesignY(291),
                                        "pomoc", nullptr, nullptr);
    }
    // Covers a test that ended before it removed its own mirror; a test that did clean up leaves
    // scratch empty. remove_all deletes the symbolic links themselves and does not follow them, so
    // the real game folder stays untouched.
    void TearDown() override {
        ExerciseScreenTest::TearDown();
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    // The caller owns the returned exercise. All the set-up happens in the constructor, including
    // the random draw and the loading of pictures, so seed the generator before calling this and
    // expect a CBlad when pictures are missing.
    CPairGame* Make(Kind kind, CWybor settings) {
        auto* s = screen.Canvas();
        auto* b = background.Canvas();
        auto* c = scene.Canvas();
        switch (kind) {
        case Kind::SameCards:
            return new CSchemat1_2(s, b, c, vehicle.get(), settings, game);
        case Kind::PartnerCards:
            return new CSchemat6(s, b, c, vehicle.get(), settings, game);
        case Kind::Digits:
            return new CSchemat1_8(s, b, c, vehicle.get(), settings, game);
        default:
            return new CSchemat11(s, b, c, vehicle.get(), settings, game);
        }
    }
    // Seeding comes before construction because the constructor draws the items; the same seed
    // then gives the same board. Mind the argument order: FirstShow takes background before
    // screen, while the constructors take the screen canvas first.
    std::unique_ptr<CPairGame> Shown(Kind kind, unsigned seed) {
        GameSrand(seed);
        std::unique_ptr<CPairGame> exercise(Make(kind, CWybor{}));
        exercise->FirstShow(&background, &screen, &scene);
        return exercise;
    }

    bool HelpOn() const { return game->pomocButton->Enabled(); }

    // Works in a copy of the game folder that lacks what omit names.
    void UseGameFolderWithout(const std::function<bool(const fs::path&)>& omit,
                              const std::set<fs::path>& open) {
        // The process id and the design width keep test processes that run side by side, and the
        // two designs, out of each other's folders. A leftover folder of the same name is removed
        // first, since creating a link fails where one already exists.
        scratch = fs::temp_directory_path() / ("pairs-test-" + std::to_string(getpid()) + "-" +
                                               std::to_string(GetParam().width));
        fs::remove_all(scratch);
        MirrorWithout(TRELVISTANO_GAME_DIR, scratch, "", omit, open);
        fs::current_path(scratch);
        SetPictureLibraryRootForTesting("Lib");
    }

    fs::path scratch;
    TBitmap panel, panelBackground;
};

// The word-flag mask of a series set: soft 0xF00, hissing 0xF0, hushing 0xF.
std::int32_t SeriesMask(int gloski) {
    // Each of the three low bits of gloski switches on one group of four flag bits: 5 (1 + 4)
    // gives 0xF0F, 7 gives 0xFFF and 0 gives an empty mask that no word can match.
    return (gloski & 1 ? 0xF00 : 0) | (gloski & 2 ? 0xF0 : 0) | (gloski & 4 ? 0xF : 0);
}

} // namespace

TEST_P(PairsTest, SetUpPlacesFiveDistinctPairsInTwoColumnsWithTheRightColumnShuffled) {
    const double s = layoutScale;
    // Column positions are design coordinates, scaled, shifted by the layout's corner and then
    // truncated. With a scale of 0.8 and a left edge of 0 the columns stand at 152 and 760. The
    // truncation must agree with the exercise's own, because the positions are compared exactly.
    const int leftX = static_cast<int>(layoutRect.left + 190 * s);
    const int rightX = static_cast<int>(layoutRect.left + 950 * s);
    const int firstTop = static_cast<int>(layoutRect.top + 138 * s);
    for (Kind kind : kAllKinds) {
        const bool cards = HasCards(kind);
        const double gap = kind == Kind::Digits ? 10 : 25;
        // Every series for the cards; the tiles do not depend on it.
        const std::vector<int> series =
            cards ? std::vector<int>{1, 2, 3, 4, 5, 6, 7} : std::vector<int>{1};
        std::set<std::string> firstRightPlace; // which left row's key stood at right place 0
        for (int gloski : series) {
            for (int round = 0; round < 30; ++round) {
                SCOPED_TRACE(testing::Message()
                             << KindName(kind) << " gloski " << gloski << " round " << round);
                // With 30 rounds per series the seeds never overlap: series 1 uses 100 to 129 and
                // series 7 uses 700 to 729, so every round has a seed of its own.
                GameSrand(100 * gloski + round);
                CWybor settings;
                settings.gloski = static_cast<std::int16_t>(gloski);
                // Switched on beforehand so that the check after construction proves the set-up
                // turned it off, rather than finding it off already.
                game->pomocButton->SetEnabled(true);
                std::unique_ptr<CPairGame> exercise(Make(kind, settings));
                EXPECT_FALSE(HelpOn()) << "the set-up switches pomoc off";
                EXPECT_EQ(exercise->instruction, AnsiString("S") + (KindName(kind) + 8));
                ASSERT_NE(exercise->picture, nullptr);
                EXPECT_EQ(exercise->selected, -1);
                EXPECT_EQ(exercise->pairsDone, 0);
                const std::vector<CBoardItem*> items = ItemsOf(exercise.get());
                ASSERT_EQ(items.size(), 10u);
                ASSERT_EQ(exercise->startPositions.size(), 10u);

                // The height of item 0 stands for all ten, so the row positions checked below hold
                // only if every item has the same height.
                const int height = items[0]->boardRect.Height();
                int top = firstTop;
                // Multisets keep repeated keys. A plain set would hide a word that was drawn twice
                // and let unequal columns compare as equal.
                std::multiset<std::string> leftKeys, rightKeys;
                for (int row = 0; row < 5; ++row) {
                    for (int index : {row, row + 5}) {
                        const CBoardItem* item = items[index];
                        EXPECT_EQ(item->boardRect.left, index < 5 ? leftX : rightX) << index;
                        EXPECT_EQ(item->boardRect.top, top) << index;
                        EXPECT_EQ(exercise->startPositions[index].x, item->boardRect.left);
                        EXPECT_EQ(exercise->startPositions[index].y, item->boardRect.top);
                        EXPECT_TRUE(item->active);
                        EXPECT_EQ(item->frame, ramkaNone);
                        (index < 5 ? leftKeys : rightKeys).insert(Key(item));
                    }
                    // Truncated at each row, so the lost fractions add up. With height 100, gap 10
                    // and scale 0.75 the step is 107.5: from 0 the tops run 107, 214, while
                    // multiplying by the row number would give 215 for the second.
                    top = static_cast<int>(height + gap * s + top);
                }
                EXPECT_EQ(std::set<std::string>(leftKeys.begin(), leftKeys.end()).size(), 5u)
                    << "no key twice in the left column";
                EXPECT_EQ(leftKeys, rightKeys) << "the right column holds the same five";
                for (int k = 0; k < 5; ++k)
                    if (Key(items[k]) == Key(items[5]))
                        firstRightPlace.insert(std::to_string(k));

                for (int index = 0; index < 10; ++index) {
                    if (cards) {
                        const auto* card = dynamic_cast<const CKarta*>(items[index]);
                        // One matching bit is enough: the word must contain a sound of at least
                        // one chosen series and may contain others as well.
                        EXPECT_NE(card->word.flags & SeriesMask(gloski), 0)
                            << card->word.word.str();
                        // Only the right column of CSchemat6 takes its pictures from the Kon
                        // folder; its left column and both columns of CSchemat1_2 use Nor. The
                        // doubled slashes are part of the stored string and are compared as they
                        // stand.
                        const bool partnerPicture = index >= 5 && kind == Kind::PartnerCards;
                        EXPECT_EQ(card->dir, AnsiString(partnerPicture ? "Data//Res//Kar//Kon//"
                                                                       : "Data//Res//Kar//Nor//"));
                    } else {
                        const auto* tile = dynamic_cast<const CLitCyf*>(items[index]);
                        // Digits on both sides of CSchemat1_8; number words on the left of
                        // CSchemat11, digits on its right.
                        const int low = kind == Kind::Numbers && index < 5 ? 40 : 50;
                        EXPECT_GE(tile->value, low) << index;
                        EXPECT_LE(tile->value, low + 9) << index;
                        EXPECT_EQ(tile->name, CSuperSchemat::CodeName(tile->value));
                    }
                }
                // An EXPECT failure does not end a test, so this stops after the first bad round
                // instead of repeating similar messages for up to 210 rounds. It also skips the
                // remaining exercises.
                if (HasFailure())
                    return;
            }
        }
        // Gathered over all rounds, 30 for the tiles and 210 for the cards. Each of the five left
        // rows must have matched the top right item at least once, which an unshuffled right
        // column could not achieve.
        EXPECT_EQ(firstRightPlace.size(), 5u)
            << KindName(kind) << ": any left row may come first on the right";
    }
}

TEST_P(PairsTest, HushingSeriesAloneDrawsHushingWordsOnly) {
    for (int round = 0; round < 40; ++round) {
        GameSrand(7000 + round);
        CWybor settings;
        settings.gloski = 4;
        std::unique_ptr<CPairGame> exercise(Make(Kind::SameCards, settings));
        for (const CBoardItem* item : ItemsOf(exercise.get())) {
            const auto* card = dynamic_cast<const CKarta*>(item);
            EXPECT_NE(card->word.flags & 0xF, 0) << card->word.word.str();
            // Stricter than the set-up test, which accepts any word with a matching sound. A word
            // with flags 0x101 has a hushing bit but also a soft one, so it passes the check above
            // and fails here.
            EXPECT_EQ(card->word.flags & 0xFF0, 0) << card->word.word.str();
        }
    }
}

TEST_P(PairsTest, SelectingPairingAndFinishingWithFramesMovesAndCounts) {
    // The space left between two paired items, in screen pixels. It is given per design rather
    // than worked out from the scale.
    const int gap = GetParam().width == 1024 ? 9 : 10;
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(KindName(kind));
        std::unique_ptr<CPairGame> exercise = Shown(kind, 40 + static_cast<int>(kind));
        const std::vector<CBoardItem*> items = ItemsOf(exercise.get());
        // Kept to show after the restart that the order was not drawn again. The item pointers are
        // also used across the restart, so the test relies on Restart resetting the same objects
        // instead of building new ones.
        std::vector<std::string> keysBefore;
        for (const CBoardItem* item : items)
            keysBefore.push_back(Key(item));
        auto frames = [&] {
            std::vector<int> f;
            for (const CBoardItem* item : items)
                f.push_back(item->frame);
            return f;
        };

        exercise->Help();
        EXPECT_EQ(exercise->stat.GetHints(), 0) << "no hint without a selection";
        EXPECT_EQ(frames(), std::vector<int>(10, ramkaNone));

        // Selecting and dropping the selection.
        EXPECT_FALSE(exercise->Choose(0, false));
        EXPECT_EQ(exercise->selected, 0);
        EXPECT_EQ(items[0]->frame, ramkaYellow);
        EXPECT_TRUE(HelpOn());
        // Choosing the selected item a second time drops the selection. It is not counted as a
        // wrong answer: the first mistake below brings the count to 1.
        EXPECT_FALSE(exercise->Choose(0, false));
        EXPECT_EQ(exercise->selected, -1);
        EXPECT_EQ(frames(), std::vector<int>(10, ramkaNone));
        EXPECT_FALSE(HelpOn());

        for (int pair = 0; pair < 5; ++pair) {
            SCOPED_TRACE(testing::Message() << "pair " << pair);
            const int left = pair;
            const int right = PartnerOf(items, left);
            // Stops before a missing partner, reported as -1, could be used as an index.
            ASSERT_GE(right, 5);
            // Odd pairs start in the right column.
            const int first = pair % 2 ? right : left;
            const int second = pair % 2 ? left : right;
            EXPECT_FALSE(exercise->Choose(first, false));
            // Done for the first pair only, so the counts of one wrong answer and one hint must
            // still stand when the exercise is finished. The keys within a column differ, so any
            // right-hand item other than the partner is wrong.
            if (pair == 0) {
                // A wrong item in the other column: red, counted, the selection stays.
                const int wrong = right == 5 ? 6 : 5;
                EXPECT_FALSE(exercise->Choose(wrong, false));
                EXPECT_EQ(items[wrong]->frame, ramkaRed);
                EXPECT_TRUE(items[wrong]->active);
                EXPECT_EQ(exercise->stat.GetWrong(), 1);
                EXPECT_EQ(exercise->selected, first);
                EXPECT_EQ(items[first]->frame, ramkaYellow);
                EXPECT_TRUE(HelpOn());
                exercise->Help();
                EXPECT_EQ(items[second]->frame, ramkaBlue) << "the hint marks the partner";
                EXPECT_EQ(exercise->stat.GetHints(), 1);
            }
            // A copy taken before the second choice, because that choice moves the right-column
            // item. The left item is compared with it to prove that it stayed, even when it was
            // the one chosen second.
            const TRect partnerRect = items[left]->boardRect;
            const bool done = exercise->Choose(second, false);
            EXPECT_EQ(done, pair == 4);
            // pairsDone counts items, not pairs: it goes up by two each time and reaches 10 at the
            // end, while the correct answers go up by one and reach 5. Choose returns true only
            // for the choice that completes the last pair.
            EXPECT_EQ(exercise->pairsDone, 2 * (pair + 1));
            EXPECT_EQ(exercise->stat.GetCorrect(), pair + 1);
            EXPECT_EQ(exercise->selected, -1);
            EXPECT_FALSE(HelpOn());
            // Only the newest pair is framed, green; red and blue marks and older greens go.
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(items[i]->frame, i == left || i == right ? ramkaGreen : ramkaNone) << i;
            EXPECT_FALSE(items[left]->active);
            EXPECT_FALSE(items[right]->active);
            // The right-column item stands left of its partner, top edges level.
            EXPECT_EQ(items[left]->boardRect, partnerRect) << "the left item stays";
            // The moved item ends a fixed gap before the left edge of its partner. With the
            // partner at 190 and a gap of 10, its right edge lands on 180.
            EXPECT_EQ(items[right]->boardRect.right, partnerRect.left - gap);
            EXPECT_EQ(items[right]->boardRect.top, partnerRect.top);
            EXPECT_EQ(items[right]->boardRect.Width(), partnerRect.Width());
        }
        EXPECT_TRUE(exercise->finished);
        EXPECT_FALSE(exercise->Choose(0, false)) << "a paired item is not chosen again";
        EXPECT_EQ(exercise->selected, -1);
        EXPECT_EQ(exercise->stat.GetWrong(), 1);
        exercise->Help();
        EXPECT_EQ(exercise->stat.GetHints(), 1);

        // Restart: every item back, active and bare, in the order drawn at set-up.
        game->pomocButton->SetEnabled(true);
        exercise->Restart(nullptr);
        EXPECT_FALSE(exercise->finished);
        EXPECT_EQ(exercise->pairsDone, 0);
        // The finished attempt stays in the statistics and a second one is opened. None counts as
        // unfinished, because all five pairs were made before the restart.
        EXPECT_EQ(exercise->stat.attempts.size(), 2u);
        EXPECT_EQ(exercise->stat.unfinished, 0);
        EXPECT_FALSE(HelpOn());
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(items[i]->boardRect.left, exercise->startPositions[i].x) << i;
            EXPECT_EQ(items[i]->boardRect.top, exercise->startPositions[i].y) << i;
            EXPECT_TRUE(items[i]->active) << i;
            EXPECT_EQ(items[i]->frame, ramkaNone) << i;
            EXPECT_EQ(Key(items[i]), keysBefore[i]) << i;
        }
        // The restart also puts the vehicle back at its starting point.
        const TPoint start = exercise->FigureStart(vehicle.get());
        EXPECT_EQ(vehicle->rect.left, start.x);
        EXPECT_EQ(vehicle->rect.top, start.y);
        // The new attempt plays as the first.
        EXPECT_FALSE(exercise->Choose(PartnerOf(items, 2), false));
        EXPECT_FALSE(exercise->Choose(2, false));
        EXPECT_EQ(exercise->pairsDone, 2);
        // One, not six: the count belongs to the current attempt, so the five correct answers of
        // the first are not carried over.
        EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    }
}

TEST_P(PairsTest, ANumberTileAndItsDigitArePartnersFromEitherSide) {
    std::unique_ptr<CPairGame> exercise = Shown(Kind::Numbers, 77);
    auto* numbers = dynamic_cast<CSchemat11*>(exercise.get());
    const std::vector<CLitCyf*>& tiles = numbers->tiles;
    // Checks all 25 combinations. A difference of exactly 10 and an equal last digit must mean the
    // same thing, so 43 pairs with 53 and with no other tile on the board. PartnerOf depends on
    // this for tiles.
    for (int left = 0; left < 5; ++left)
        for (int right = 5; right < 10; ++right)
            EXPECT_EQ(tiles[right]->value - tiles[left]->value == 10,
                      Key(tiles[left]) == Key(tiles[right]));
    // From the digit side: the hint finds the number word, which then pairs.
    const int digit = 7;
    EXPECT_FALSE(exercise->Choose(digit, false));
    EXPECT_EQ(numbers->selectedValue, tiles[digit]->value);
    exercise->Help();
    // Stays -1 if the hint marked nothing in the left column, and the assertion below then stops
    // the test before the index is used.
    int hinted = -1;
    for (int i = 0; i < 5; ++i)
        if (tiles[i]->frame == ramkaBlue)
            hinted = i;
    ASSERT_GE(hinted, 0);
    EXPECT_EQ(tiles[hinted]->value, tiles[digit]->value - 10);
    EXPECT_FALSE(exercise->Choose(hinted, false));
    EXPECT_EQ(exercise->pairsDone, 2);
    EXPECT_FALSE(tiles[digit]->active);
}

TEST_P(PairsTest, LeavingKeepsTheSelectionAndPomocServesTheNextScreen) {
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(KindName(kind));
        std::unique_ptr<CPairGame> exercise = Shown(kind, 5);
        const std::vector<CBoardItem*> items = ItemsOf(exercise.get());
        // Without a selection: on while away, off when back.
        exercise->SetEnabled(false);
        EXPECT_TRUE(HelpOn());
        EXPECT_FALSE(items[3]->Enabled());
        EXPECT_FALSE(exercise->picture->Enabled());
        // Coming back sets the button from the selection instead of restoring its last state:
        // nothing is selected here, so it goes off although it was on while the exercise was away.
        exercise->SetEnabled(true);
        EXPECT_FALSE(HelpOn());
        EXPECT_TRUE(items[3]->Enabled());
        EXPECT_TRUE(exercise->picture->Enabled());
        // With a selection: on both ways, and the selection is still there.
        exercise->Choose(3, false);
        exercise->SetEnabled(false);
        EXPECT_TRUE(HelpOn());
        exercise->SetEnabled(true);
        EXPECT_TRUE(HelpOn());
        EXPECT_EQ(exercise->selected, 3);
        EXPECT_EQ(items[3]->frame, ramkaYellow);
    }
}

TEST_P(PairsTest, VehicleStartsMidwayBetweenTheColumnsAndIsStoppedByPairedItems) {
    const double s = layoutScale;
    const int leftX = static_cast<int>(layoutRect.left + 190 * s);
    const int rightX = static_cast<int>(layoutRect.left + 950 * s);
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(KindName(kind));
        std::unique_ptr<CPairGame> exercise = Shown(kind, 9);
        const TPoint start = exercise->FigureStart(vehicle.get());
        // Halfway between the left edges of the two columns, not the middle of the empty space.
        // With columns at 190 and 950 the start is 570. The value is used as the vehicle's left
        // edge.
        EXPECT_EQ(start.x, leftX + (rightX - leftX) / 2);
        EXPECT_EQ(start.y, layoutRect.top + designHeight / 2);

        const std::vector<CBoardItem*> items = ItemsOf(exercise.get());
        // The vehicle half over the left edge of item 1.
        const TRect& target = items[1]->boardRect;
        const int w = vehicle->width, h = vehicle->height;
        // Centred vertically on the item with half its width outside. For a vehicle 80 wide and an
        // item at 190 it spans 150 to 230.
        const int x = target.left - w / 2, y = target.top + (target.Height() - h) / 2;
        vehicle->rect = Rect(x, y, x + w, y + h);
        // The arguments are an offset from the vehicle's present place, so zero tests where it
        // stands. State 1 means an active item, -1 one that is out of play and 0 no contact.
        const HitTestResult before = exercise->HitTest(0, 0);
        EXPECT_EQ(before.index, 1);
        EXPECT_EQ(before.state, 1);
        EXPECT_EQ(vehicle->rect.left, x) << "the test does not move the vehicle";
        EXPECT_FALSE(exercise->Choose(1, false));
        EXPECT_FALSE(exercise->Choose(PartnerOf(items, 1), false));
        ASSERT_FALSE(items[1]->active);
        // Set again so that both tests are made from exactly the same place, whatever the pairing
        // did to the vehicle. Item 1 is in the left column and does not move when paired.
        vehicle->rect = Rect(x, y, x + w, y + h);
        const HitTestResult after = exercise->HitTest(0, 0);
        EXPECT_EQ(after.index, 1);
        EXPECT_EQ(after.state, -1);
        // Four vehicle widths to the left must also clear the partner, which now stands just left
        // of item 1.
        EXPECT_EQ(exercise->HitTest(-4 * w, 0).state, 0) << "nothing further left";
    }
}

TEST_P(PairsTest, BlockLocksAnActiveItemAndUnblockNeverRevivesAPairedOne) {
    for (Kind kind : {Kind::SameCards, Kind::Digits}) {
        SCOPED_TRACE(KindName(kind));
        std::unique_ptr<CPairGame> exercise = Shown(kind, 13);
        const std::vector<CBoardItem*> items = ItemsOf(exercise.get());
        // Block returns true only when it has actually switched an active item off. A second call,
        // an index outside 0 to 9 or a paired item gives false.
        EXPECT_TRUE(exercise->Block(2));
        EXPECT_FALSE(items[2]->active);
        EXPECT_FALSE(exercise->Block(2)) << "already locked";
        exercise->Unblock(2);
        EXPECT_TRUE(items[2]->active);
        EXPECT_FALSE(exercise->Block(-1));
        EXPECT_FALSE(exercise->Block(10));
        exercise->Unblock(-1);

        // The vehicle selects item 0 and is locked against it; the partner is taken before
        // the lock runs out.
        EXPECT_FALSE(exercise->Choose(0, false));
        // Locking the selected item keeps the selection, so its partner can still complete the
        // pair although the item itself is inactive.
        EXPECT_TRUE(exercise->Block(0));
        EXPECT_FALSE(exercise->Choose(PartnerOf(items, 0), false));
        EXPECT_EQ(exercise->pairsDone, 2);
        // A locked item and a paired one both have active set to false, so Unblock needs more than
        // that flag to decide. Reviving item 0 here would put a finished item back into play.
        exercise->Unblock(0);
        EXPECT_FALSE(items[0]->active) << "a paired item stays out of play";
        EXPECT_FALSE(exercise->Block(0));

        // A lock on the selected item: choosing it again drops the selection and frees it.
        const int other = PartnerOf(items, 1);
        EXPECT_FALSE(exercise->Choose(1, false));
        EXPECT_TRUE(exercise->Block(1));
        EXPECT_FALSE(exercise->Choose(1, false));
        EXPECT_TRUE(items[1]->active);
        EXPECT_EQ(exercise->selected, -1);
        // Dropping the selection affects only the chosen item; its partner was never locked and
        // stays available.
        EXPECT_TRUE(items[other]->active);
    }
}

TEST_P(PairsTest, ScanRunsThroughThePictureAndTheActiveItemsInIndexOrder) {
    for (Kind kind : {Kind::PartnerCards, Kind::Numbers}) {
        SCOPED_TRACE(KindName(kind));
        std::unique_ptr<CPairGame> exercise = Shown(kind, 21);
        const std::vector<CBoardItem*> items = ItemsOf(exercise.get());
        // Pair item 2 first: it and its partner drop out of the scan.
        const int partner = PartnerOf(items, 2);
        exercise->Choose(2, false);
        exercise->Choose(partner, false);

        // Entry -1 stands for the picture and comes first. If item 2 is paired with item 6, the
        // scan runs -1, 0, 1, 3, 4, 5, 7, 8, 9.
        std::vector<int> expected{-1};
        for (int i = 0; i < 10; ++i)
            if (i != 2 && i != partner)
                expected.push_back(i);
        const int lastActive = expected.back();
        std::vector<int> visited;
        for (std::size_t step = 0; step < expected.size(); ++step) {
            // ScanStep must come before scanPos is used as an index, since scanPos is -1 while no
            // scan runs. It returns true on the last active item itself, not on the later step
            // that wraps to the picture; if item 9 is paired, the cycle ends on 8.
            const bool cycleEnd = exercise->ScanStep();
            const int entry = exercise->scanOrder[exercise->scanPos];
            visited.push_back(entry);
            EXPECT_EQ(cycleEnd, entry == lastActive) << "entry " << entry;
            if (entry >= 0) {
                EXPECT_EQ(items[entry]->frame, ramkaOrange);
                // The caller owns the returned rectangle and must delete it. The result is null
                // for the picture and when no scan is running.
                std::unique_ptr<TRect> rect(exercise->ScannedRect());
                ASSERT_NE(rect, nullptr);
                EXPECT_EQ(*rect, Bounds(items[entry]->Left(), items[entry]->Top(),
                                        items[entry]->Width(), items[entry]->Height()));
            } else {
                EXPECT_EQ(exercise->ScannedRect(), nullptr);
                EXPECT_FALSE(exercise->ActivateScanned()) << "the picture only speaks";
                EXPECT_FALSE(exercise->PresentScanned());
            }
        }
        EXPECT_EQ(visited, expected);
        EXPECT_EQ(items[2]->frame, ramkaGreen) << "the scan leaves a paired item framed";
        EXPECT_EQ(items[partner]->frame, ramkaGreen);

        // Choosing the highlighted item selects it; moving on leaves it yellow.
        exercise->ScanStep(); // the picture
        exercise->ScanStep(); // item 0
        EXPECT_FALSE(exercise->ActivateScanned());
        EXPECT_EQ(exercise->selected, 0);
        exercise->ScanStep();
        EXPECT_EQ(items[0]->frame, ramkaYellow);
        EXPECT_EQ(items[1]->frame, ramkaOrange);
        // Returns true only if a scan was running, so the second call gives false. Stopping clears
        // the orange frame.
        EXPECT_TRUE(exercise->ScanStop());
        EXPECT_EQ(items[1]->frame, ramkaNone);
        EXPECT_EQ(exercise->scanPos, -1);
        EXPECT_FALSE(exercise->ScanStop());
        EXPECT_EQ(exercise->ScannedRect(), nullptr);
    }
}

TEST_P(PairsTest, AMissingPictureFailsTheSetUpAndLeavesPomocAsItWas) {
    // One broken game folder: omit names what is left out, and open must list every folder on the
    // way to it, or the mirror links that folder whole and nothing is missing.
    struct Case {
        Kind kind;
        std::function<bool(const fs::path&)> omit;
        std::set<fs::path> open;
    };
    // CSchemat6 without its partner pictures; CSchemat11 without digit tiles.
    const Case cases[] = {
        {Kind::PartnerCards,
         [](const fs::path& p) { return p == fs::path("Data/Res/Kar/Kon"); },
         {"Data", "Data/Res", "Data/Res/Kar"}},
        {Kind::Numbers,
         [](const fs::path& p) {
             // Matches names that start with d and a digit and go on for at least one more
             // character, so "d5x" is left out while "d5" and "dx5" stay.
             const std::string name = p.filename().string();
             return p.parent_path() == fs::path("Lib/MIV") && name.size() > 2 && name[0] == 'd' &&
                    name[1] >= '0' && name[1] <= '9';
         },
         {"Lib", "Lib/MIV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        UseGameFolderWithout(c.omit, c.open);
        // Both starting states are tried, because with only one of them a set-up that always
        // switched the button on, or always off, could pass.
        for (bool helpBefore : {true, false}) {
            game->pomocButton->SetEnabled(helpBefore);
            GameSrand(3);
            try {
                std::unique_ptr<CPairGame> exercise(Make(c.kind, CWybor{}));
                ADD_FAILURE() << "the set-up should fail";
            } catch (const CBlad& error) {
                EXPECT_EQ(error.code, 1);
            }
            // A successful set-up switches the button off, so this shows that a failed one leaves
            // no such trace.
            EXPECT_EQ(HelpOn(), helpBefore);
        }
        // The folder is whole again for the other class: the same set-up succeeds.
        fs::current_path(TRELVISTANO_GAME_DIR);
        SetPictureLibraryRootForTesting("Lib");
        GameSrand(3);
        std::unique_ptr<CPairGame> exercise(Make(c.kind, CWybor{}));
        EXPECT_EQ(ItemsOf(exercise.get()).size(), 10u);
        // Removed only after the current folder has been set back to the game folder. Clearing the
        // path then tells TearDown that nothing is left to delete.
        fs::remove_all(scratch);
        scratch.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, PairsTest, BothDesigns(), DesignName);
