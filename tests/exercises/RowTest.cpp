/*
 * Checks an exercise in which a row of four word cards lacks its fifth, which the player picks
 * from a column of five. Each test seeds the random generator, builds the exercise through Make on
 * the fixture's canvases and vehicle, and reads the exercise's own fields afterwards. The tests
 * work by card index: 0 to 3 are the row, 4 to 8 the column, and target is the one column card
 * that belongs in the empty place. Tests that play or scan call FirstShow before anything else,
 * since the screen buffer compared with the background is filled by then.
 */
#include "CGraf.h"
#include "CKarta.h"
#include "CLudek.h"
#include "CSchemat2_1.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "TBitmap.h"
#include "WordGroupDraw.h"
#include "WordTable.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Stem(int word) {
    return wordTable.at(word).word.str();
}

// The word numbers of the runs of a list that gloski selects.
std::set<int> SelectedRuns(const DynamicArray<int>& words, int gloski, int hushing, int hissing,
                           int soft) {
    // The list holds three runs one after another, hushing, hissing and soft, and the lengths
    // passed in say where each one ends.
    std::set<int> selected;
    // The flag stands in the loop condition, so an unwanted run is passed over without reading the
    // list. An int such as gloski & 4 turns into true when the bit is set.
    auto take = [&](bool wanted, int first, int length) {
        for (int i = first; wanted && i < first + length; ++i)
            selected.insert(words.at(i));
    };
    // With gloski 5 and run lengths 3, 2 and 4, this takes entries 0 to 2, leaves out 3 and 4, and
    // takes 5 to 8. A run's start counts the runs before it even when they are not selected.
    take(gloski & 4, 0, hushing);
    take(gloski & 2, hushing, hissing);
    take(gloski & 1, hushing + hissing, soft);
    return selected;
}

// The pixels of area in which two bitmaps of one size differ.
int DifferingPixels(const TBitmap& a, const TBitmap& b, const TRect& area) {
    // The comparison reads three bytes per pixel, so both bitmaps must be 24-bit, and area must
    // lie inside both because nothing is clipped here.
    int differing = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const auto* p = static_cast<const std::uint8_t*>(a.ScanLine(y));
        const auto* q = static_cast<const std::uint8_t*>(b.ScanLine(y));
        // A pixel adds one however many of its three bytes differ.
        for (int x = area.left; x < area.right; ++x)
            differing += !std::equal(p + 3 * x, p + 3 * x + 3, q + 3 * x);
    }
    return differing;
}

class RowTest : public ExerciseScreenTest {
protected:
    void SetUp() override {
        // The base set-up goes first; the course tables are then filled because the exercise draws
        // its words from the groups, and the tests look them up in game->groups.
        ExerciseScreenTest::SetUp();
        game->FillCourseTables();
    }

    // The words and the target's place are drawn during construction, so a test that needs a
    // repeatable exercise calls GameSrand before this.
    std::unique_ptr<CSchemat2_1> Make(std::int16_t poziom, std::int16_t gloski) {
        CWybor settings;
        settings.poziom = poziom;
        settings.gloski = gloski;
        return std::make_unique<CSchemat2_1>(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                             vehicle.get(), settings, game);
    }

    // The vehicle placed so that a point its mask covers lies on the middle of the card's left
    // edge: it touches the card.
    void PutVehicleOn(const CKarta* card) {
        // With the vehicle's corner at the origin, the hot spot's coordinates serve as its offset
        // from that corner, which the sums below rely on.
        vehicle->rect = Rect(0, 0, vehicle->width, vehicle->height);
        const TPoint hot = vehicle->HotSpot();
        ASSERT_TRUE(vehicle->CoversPoint(hot.x, hot.y));
        // With a card whose left edge is 300, top 100 and height 80, and a hot spot at (40, 30),
        // the vehicle goes to (260, 110), and its covered point falls on (300, 140).
        const int x = card->boardRect.left - hot.x;
        const int y = card->boardRect.top + card->boardRect.Height() / 2 - hot.y;
        vehicle->rect = Rect(x, y, x + vehicle->width, y + vehicle->height);
    }

    // The empty place's frame shows on the screen buffer, around a place that shows the
    // background: the target is not there.
    void ExpectEmptyPlaceMarked(const CSchemat2_1& exercise) {
        // The empty place has no card of its own to measure, so card 0 lends its size; this relies
        // on the cards being equally large.
        const CKarta* anyCard = exercise.cards[0];
        const TRect place =
            Bounds(exercise.answerX, exercise.answerY, anyCard->Width(), anyCard->Height());
        // The frame is looked for in the band between a rectangle 8 pixels inside the place and
        // one 10 pixels outside it. The margins are plain pixels and do not grow with layoutScale.
        const TRect inner = Rect(place.left + 8, place.top + 8, place.right - 8, place.bottom - 8);
        const TRect outer =
            Rect(place.left - 10, place.top - 10, place.right + 10, place.bottom + 10);
        // Taken together, the two checks put the differences found in the outer rectangle outside
        // the inner one, where the frame belongs.
        EXPECT_GT(DifferingPixels(screen, background, outer), 0) << "no yellow frame";
        EXPECT_EQ(DifferingPixels(screen, background, inner), 0) << "the place is not empty";
    }
};

} // namespace

TEST_P(RowTest, EverySetUpLaysOutARowOfTheGroupAndAColumnWithTheTarget) {
    const double s = layoutScale;
    struct Cell {
        std::int16_t gloski, poziom;
    };
    const std::vector<Cell> cells{{1, 2}, {2, 2}, {4, 2}, {7, 2}, {2, 4}, {5, 4}, {7, 4}};
    std::set<int> targetPlaces;
    for (const Cell& cell : cells) {
        for (int round = 0; round < 10; ++round) {
            // The seeds do not collide between cells: gloski 2 with poziom 4 in round 3 gives 1000
            // + 200 + 3 = 1203, and ten rounds fit within the step of 50.
            GameSrand(500 * cell.gloski + 50 * cell.poziom + round);
            SCOPED_TRACE(testing::Message() << "gloski " << cell.gloski << " poziom " << cell.poziom
                                            << " round " << round);
            const auto exercise = Make(cell.poziom, cell.gloski);
            EXPECT_EQ(exercise->instruction, AnsiString("S2_1"));
            ASSERT_NE(exercise->picture, nullptr);
            EXPECT_NE(CGraf::FrameBitmap, nullptr) << "the picture is scanned with its frame";
            ASSERT_EQ(exercise->cards.size(), 9u);
            // A fatal check, because target is used as an index into cards further down; the group
            // number is guarded the same way before it indexes groups.
            ASSERT_TRUE(exercise->target >= 4 && exercise->target <= 8) << exercise->target;
            targetPlaces.insert(exercise->target);
            ASSERT_TRUE(exercise->wordGroup >= 0 && exercise->wordGroup < 20);
            const CGrupa& group = game->groups[exercise->wordGroup];
            EXPECT_TRUE(GroupServes(group, cell.gloski, cell.poziom)) << exercise->wordGroup;
            if (cell.gloski == 1) {
                EXPECT_EQ(exercise->wordGroup, 6) << "the one group of the soft series";
            }

            // The target: the group's model word (the category word at level III).
            const CKarta* target = exercise->cards[exercise->target];
            EXPECT_TRUE(target->active);
            EXPECT_EQ(target->boardRect.left, exercise->targetStartX);
            EXPECT_EQ(target->boardRect.top, exercise->targetStartY);
            // The target is looked up in the group's whole list and not in the selected runs, so a
            // model word from a run that gloski leaves out is accepted.
            const std::set<int> all(group.groupWords.begin(), group.groupWords.end());
            EXPECT_TRUE(all.count(target->id)) << Stem(target->id);
            if (cell.poziom == 4 && cell.gloski == 5) {
                EXPECT_EQ(Stem(target->id), "drzewo") << "the category word of the fruit trees";
            }

            // The row: four more group words of the selected runs, inactive, side by side.
            const std::set<int> members =
                SelectedRuns(group.groupWords, cell.gloski, group.groupHushing, group.groupHissing,
                             group.groupSoft);
            const std::set<int> others =
                SelectedRuns(group.otherWords, cell.gloski, group.otherHushing, group.otherHissing,
                             group.otherSoft);
            // The target's id goes in first, so a row or column card that repeats the target fails
            // just like two equal cards. The second member of insert's result is false for an id
            // already there.
            std::set<int> shown{target->id};
            // Scaled offsets are cut to whole pixels before they are added: at a scale of 1.5, 63
            // units become 94 pixels, not 94.5.
            int x = layoutRect.left + static_cast<int>(63 * s);
            const int rowTop = layoutRect.top + static_cast<int>(376 * s);
            for (int i = 0; i < 4; ++i) {
                const CKarta* card = exercise->cards[i];
                EXPECT_FALSE(card->active) << i;
                EXPECT_TRUE(members.count(card->id)) << "row card " << i << " " << Stem(card->id);
                EXPECT_TRUE(shown.insert(card->id).second) << "row card " << i << " repeats";
                EXPECT_EQ(card->boardRect.left, x) << i;
                EXPECT_EQ(card->boardRect.top, rowTop) << i;
                x += card->Width() + static_cast<int>(10 * s);
            }
            // After four cards x has moved one gap past the last of them. With cards 100 wide at
            // scale 1, the row starts 63 from the left edge and the empty place 63 + 4 * 110 =
            // 503.
            EXPECT_EQ(exercise->answerX, x);
            EXPECT_EQ(exercise->answerY, rowTop);

            // The column: the other words and the target, stacked from the top.
            int y = layoutRect.top + static_cast<int>(125 * s);
            for (int i = 4; i < 9; ++i) {
                const CKarta* card = exercise->cards[i];
                EXPECT_TRUE(card->active) << i;
                EXPECT_EQ(card->boardRect.left, layoutRect.left + static_cast<int>(813 * s)) << i;
                EXPECT_EQ(card->boardRect.top, y) << i;
                // The step down comes before the target is passed over, because the target takes
                // up a slot in the column like the others. Its id is already in shown, so
                // inserting it again would report a false repeat.
                y += card->Height() + static_cast<int>(10 * s);
                if (i == exercise->target)
                    continue;
                EXPECT_TRUE(others.count(card->id)) << "column card " << i << " " << Stem(card->id);
                EXPECT_TRUE(shown.insert(card->id).second) << "column card " << i << " repeats";
            }
            // Ends the test at the first bad set-up, so that one cause is not reported for up to
            // 70 of them.
            if (HasFailure())
                return;
        }
    }
    EXPECT_EQ(targetPlaces, (std::set<int>{4, 5, 6, 7, 8})) << "every column place is drawn";
}

// A wrong card counts and stays; the row is never judged; the hint marks the target; the target
// glides into the empty place and finishes; then nothing counts; Restart puts the target back
// in its column place and marks the empty place again.
TEST_P(RowTest, TheTargetCompletesTheRowAndRestartTakesItBack) {
    GameSrand(41);
    auto exercise = Make(2, 7);
    exercise->FirstShow(&background, &screen, &scene);
    CKarta* target = exercise->cards[exercise->target];
    EXPECT_EQ(target->frame, ramkaNone) << "the target keeps no yellow frame of its own";
    ExpectEmptyPlaceMarked(*exercise);
    const TPoint start{exercise->cards[8]->boardRect.right + static_cast<int>(20 * layoutScale),
                       exercise->cards[8]->boardRect.top};
    EXPECT_EQ(exercise->FigureStart(vehicle.get()), start);

    // Picks a column card that is not the target: 5 when the target is at 4, otherwise 4.
    const int wrong = exercise->target == 4 ? 5 : 4;
    EXPECT_FALSE(exercise->Choose(wrong, false));
    EXPECT_EQ(exercise->stat.GetWrong(), 1);
    EXPECT_EQ(exercise->cards[wrong]->frame, ramkaRed);
    EXPECT_TRUE(exercise->cards[wrong]->active);
    // The two ends of the row and the first index outside on either side.
    for (int notJudged : {0, 3, -1, 9})
        EXPECT_FALSE(exercise->Choose(notJudged, false)) << notJudged;
    EXPECT_EQ(exercise->stat.GetWrong(), 1) << "the row and indexes outside count nothing";

    exercise->Help();
    EXPECT_EQ(target->frame, ramkaBlue);
    EXPECT_EQ(exercise->stat.GetHints(), 1);

    EXPECT_TRUE(exercise->Choose(exercise->target, false));
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_FALSE(target->active);
    EXPECT_EQ(target->frame, ramkaGreen);
    EXPECT_EQ(target->boardRect.left, exercise->answerX);
    EXPECT_EQ(target->boardRect.top, exercise->answerY);

    EXPECT_FALSE(exercise->Choose(wrong, false));
    EXPECT_FALSE(exercise->Choose(exercise->target, false));
    EXPECT_EQ(exercise->stat.GetWrong(), 1) << "once finished nothing counts";
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    exercise->Help();
    EXPECT_EQ(exercise->stat.GetHints(), 1);

    // Shown again when finished: the place is framed around the placed target, whose own frame
    // colour is cleared.
    exercise->Draw();
    EXPECT_EQ(target->frame, ramkaNone);
    EXPECT_EQ(target->boardRect.left, exercise->answerX);

    exercise->Restart(nullptr);
    EXPECT_FALSE(exercise->finished);
    // Restart opens a second attempt; unfinished stays 0 because the first one was played to its
    // end.
    EXPECT_EQ(exercise->stat.attempts.size(), 2u);
    EXPECT_EQ(exercise->stat.unfinished, 0);
    EXPECT_TRUE(target->active);
    EXPECT_EQ(target->boardRect.left, exercise->targetStartX);
    EXPECT_EQ(target->boardRect.top, exercise->targetStartY);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(exercise->cards[i]->frame, ramkaNone) << i;
    ExpectEmptyPlaceMarked(*exercise);
    // The start was read before the play began, so this also shows that Restart brings the vehicle
    // back to the same point.
    EXPECT_EQ(vehicle->rect.left, start.x);
    EXPECT_EQ(vehicle->rect.top, start.y);
    EXPECT_EQ(vehicle->rect.Width(), vehicle->width);
}

TEST_P(RowTest, TheRowBlocksTheVehicleAndTheColumnMayBeChosen) {
    GameSrand(43);
    auto exercise = Make(2, 6);
    exercise->FirstShow(&background, &screen, &scene);
    // A row card and both ends of the column. A state of -1 marks a card that only blocks the way,
    // 1 a card that may be chosen.
    for (int i : {0, 4, 8}) {
        PutVehicleOn(exercise->cards[i]);
        const TRect before = vehicle->rect;
        // A step of zero tests the vehicle where it stands, and the test must leave its rectangle
        // alone.
        const HitTestResult hit = exercise->HitTest(0, 0);
        EXPECT_EQ(hit.index, i);
        EXPECT_EQ(hit.state, i < 4 ? -1 : 1) << i;
        EXPECT_EQ(vehicle->rect, before);
    }
}

// The scan: the picture at position 0, then the cards in index order; the row is passed over,
// so a cycle visits the picture and the column from the top and ends at its bottom card.
TEST_P(RowTest, ScanningVisitsThePictureThenTheColumnFromTheTop) {
    GameSrand(47);
    auto exercise = Make(2, 7);
    exercise->FirstShow(&background, &screen, &scene);
    EXPECT_FALSE(exercise->ScanStep());
    // An entry is a card index and -1 stands for the picture, so card n sits at position n + 1.
    EXPECT_EQ(exercise->scanOrder, (DynamicArray<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(exercise->scanPos, 0);
    EXPECT_EQ(exercise->ScannedRect(), nullptr);
    EXPECT_FALSE(exercise->PresentScanned()) << "the picture presents nothing";
    EXPECT_FALSE(exercise->ActivateScanned()) << "the picture says the instruction";

    // The first step here goes from position 0 straight to 5, card 4, since the inactive row fills
    // positions 1 to 4. ScanStep returns true on reaching the last card of the cycle.
    for (int card = 4; card <= 8; ++card) {
        EXPECT_EQ(exercise->ScanStep(), card == 8) << card;
        EXPECT_EQ(exercise->scanPos, card + 1) << "the row is passed over";
        EXPECT_EQ(exercise->cards[card]->frame, ramkaOrange) << card;
        if (card > 4) {
            EXPECT_EQ(exercise->cards[card - 1]->frame, ramkaNone);
        }
        // ScannedRect hands over a rectangle that the caller must delete, or null when the
        // highlight is on no card to choose.
        std::unique_ptr<TRect> rect(exercise->ScannedRect());
        ASSERT_NE(rect, nullptr);
        const CKarta* c = exercise->cards[card];
        EXPECT_EQ(*rect, Bounds(c->Left(), c->Top(), c->Width(), c->Height()));
    }
    EXPECT_FALSE(exercise->ScanStep());
    EXPECT_EQ(exercise->scanPos, 0) << "the highlight wraps to the picture";

    // Selecting a wrong column card judges it.
    const int wrong = exercise->target == 4 ? 5 : 4;
    while (exercise->scanPos != wrong + 1)
        exercise->ScanStep();
    // The result is false because a wrong choice does not finish the exercise; the judgement shows
    // in the count.
    EXPECT_FALSE(exercise->ActivateScanned());
    EXPECT_EQ(exercise->stat.GetWrong(), 1);

    // True tells that a scan was running. A second stop finds none, and with scanPos at -1 there
    // is nothing to activate.
    EXPECT_TRUE(exercise->ScanStop());
    EXPECT_EQ(exercise->scanPos, -1);
    EXPECT_FALSE(exercise->ScanStop());
    EXPECT_FALSE(exercise->ActivateScanned());
    EXPECT_EQ(exercise->ScannedRect(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, RowTest, BothDesigns(), DesignName);
