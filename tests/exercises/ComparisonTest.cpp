// The comparison of two numbers with its relation covered (CSchemat5) on the generated game
// folder, in both screen designs.

#include "CBlad.h"
#include "CGraf.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat5.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "Random.h"
#include "TBitmap.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// These codes are also the tiles' values. They have to stay consecutive from -1 down, because the
// draw test turns them into array indices with -relation - 1.
constexpr int kEqual = -1, kGreater = -2, kLess = -3;

// Each relation with its picture and the choice tile that answers it.
struct Relation {
    // Compared with the value of the covered tile and of the choice tile; name is the picture name
    // that goes with it, and choice indexes both tiles and startPositions.
    int value;
    const char* name;
    int choice;
};
// The order is that of the choice row from left to right: the set-up test uses the array position
// k as the column, so reordering the entries would shift the expected places.
const Relation kRelations[] = {
    {kEqual, "rowny", CSchemat5::kEqualChoice},
    {kLess, "mniejszy", CSchemat5::kLessChoice},
    {kGreater, "wiekszy", CSchemat5::kGreaterChoice},
};

// Make gives an exercise that is set up but not drawn, while Shown and ShownWith also run
// FirstShow. A test that compares pixels on the screen needs one of the latter two.
class ComparisonTest : public ExerciseScreenTest {
protected:
    // Runs after a failed ASSERT too, so a test that switched the picture root cannot pass it on
    // to the next one. The scratch folder is removed last, once the root no longer points into it.
    void TearDown() override {
        ExerciseScreenTest::TearDown();
        SetPictureLibraryRootForTesting("Lib");
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    // The seed is set before the constructor because the constructor draws the comparison, so one
    // seed gives one comparison. The caller owns the returned object; the tests put it straight
    // into a unique_ptr.
    CSchemat5* Make(unsigned seed, std::int16_t level = 8) {
        GameSrand(seed);
        CWybor settings;
        settings.poziom = level;
        return new CSchemat5(screen.Canvas(), background.Canvas(), scene.Canvas(), vehicle.get(),
                             settings, game);
    }
    std::unique_ptr<CSchemat5> Shown(unsigned seed) {
        std::unique_ptr<CSchemat5> exercise(Make(seed));
        exercise->FirstShow(&background, &screen, &scene);
        return exercise;
    }
    // A shown exercise whose covered relation is the given one (the first seed from 1 on).
    std::unique_ptr<CSchemat5> ShownWith(int relation) {
        // The relation can be read right after construction, so seeds that miss are dropped
        // without being drawn. The draw test expects each relation in over 30 percent of draws,
        // which makes a hundred misses in a row practically impossible.
        for (unsigned seed = 1; seed <= 100; ++seed) {
            std::unique_ptr<CSchemat5> exercise(Make(seed));
            if (exercise->tiles[CSchemat5::kCoveredRelation]->value == relation) {
                exercise->FirstShow(&background, &screen, &scene);
                return exercise;
            }
        }
        // ADD_FAILURE records the failure but does not leave the function, so callers check for
        // null before they use the result.
        ADD_FAILURE() << "no seed up to 100 gives the relation " << relation;
        return nullptr;
    }
    // The vehicle half over the top edge of a tile, in its middle.
    void Over(const CLitCyf* tile) {
        // With a tile 100 wide and a vehicle 60 by 40, the vehicle goes 20 right of the tile's
        // left edge and 20 above its top, so its lower half overlaps the tile.
        PutVehicle(*vehicle, tile->boardRect.left + (tile->Width() - vehicle->width) / 2,
                   tile->boardRect.top - vehicle->height / 2);
    }
    // A folder to work in, removed after the test.
    fs::path Scratch() {
        // The process id and the design width keep parallel test runs and the two designs out of
        // each other's folder. The path is stored in the member so that TearDown can find it.
        scratch = fs::temp_directory_path() / ("comparison-test-" + std::to_string(getpid()) + "-" +
                                               std::to_string(GetParam().width));
        // Clears what an earlier process with the same id may have left, so the test starts from
        // an empty folder.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        return scratch;
    }

    // Stays empty unless Scratch() is called, which is how TearDown knows whether there is
    // anything to remove.
    fs::path scratch;
};

} // namespace

// A plain TEST without the fixture: DrawComparison is static and needs no screen, so running it
// once per design would add nothing.
TEST(ComparisonDraws, EveryPairOfEachRelationOccursAndNoneBreaksIt) {
    // A fixed seed makes the counts below repeatable, so the limits cannot fail by chance from one
    // run to the next.
    GameSrand(515);
    const int draws = 30000;
    std::set<std::pair<int, int>> seen[3]; // by relation: equal, greater, less
    int count[3] = {};
    for (int i = 0; i < draws; ++i) {
        const CSchemat5::Comparison c = CSchemat5::DrawComparison();
        SCOPED_TRACE(testing::Message() << c.x << " ? " << c.y << " relation " << c.relation);
        // Has to be an ASSERT and has to come before the counting: an unknown relation would index
        // outside the two three-element arrays.
        ASSERT_TRUE(c.relation == kEqual || c.relation == kGreater || c.relation == kLess);
        ASSERT_GE(c.x, 0);
        ASSERT_LE(c.x, 9);
        ASSERT_GE(c.y, 0);
        ASSERT_LE(c.y, 9);
        if (c.relation == kEqual)
            ASSERT_EQ(c.x, c.y);
        else if (c.relation == kGreater)
            ASSERT_GT(c.x, c.y);
        else
            ASSERT_LT(c.x, c.y);
        // Equal (-1) goes to slot 0, greater (-2) to slot 1 and less (-3) to slot 2.
        ++count[-c.relation - 1];
        seen[-c.relation - 1].insert({c.x, c.y});
    }
    for (int r = 0; r < 3; ++r) {
        // An even split would be 10000 each; the limits accept counts strictly between 9000 and
        // 11100.
        EXPECT_GT(count[r], draws * 30 / 100) << r;
        EXPECT_LT(count[r], draws * 37 / 100) << r;
    }
    // Ten equal pairs, and the 45 pairs on either side of them: the ends (0 = 0, 9 = 9,
    // 8 < 9, 0 < 1, 9 > 8, 1 > 0) included.
    EXPECT_EQ(seen[0].size(), 10u);
    // Of the 100 ordered digit pairs 10 are equal, and the other 90 split evenly into 45 with the
    // left number larger and 45 with it smaller.
    EXPECT_EQ(seen[1].size(), 45u);
    EXPECT_EQ(seen[2].size(), 45u);
}

TEST(ComparisonNames, NumberWordsDigitsAndTheThreeRelations) {
    // Values 0 to 9 name number words, 10 to 19 the digit pictures (14 gives "d4"), and -1 to -4
    // the signs and the question tile. 20 and -5 lie just past the two ends of that range.
    const std::pair<int, const char*> cases[] = {
        {0, "zero"}, {5, "piec"},   {9, "dziewiec"}, {10, "d0"},       {14, "d4"},
        {19, "d9"},  {-1, "rowny"}, {-2, "wiekszy"}, {-3, "mniejszy"}, {-4, "niewiadoma"},
        {20, ""},    {-5, ""},      {50, ""},
    };
    for (const auto& [value, name] : cases)
        EXPECT_EQ(CSchemat5::RelationTileName(value), AnsiString(name)) << value;
}

// Checks the exercise as the constructor leaves it, without FirstShow, so places and values must
// be complete before anything is drawn.
TEST_P(ComparisonTest, SetUpMakesTheNumbersTheChoicesAndTheQuestionTileOnTheRelation) {
    const double s = layoutScale;
    const int L = layoutRect.left, T = layoutRect.top;
    // The cast drops the fraction after the offset is added. With L = 0 and s = 0.5 the row starts
    // at 210; the checks compare whole pixels, so the rounding must match the exercise's own.
    const int choiceLeft = static_cast<int>(L + 420 * s), choiceTop = static_cast<int>(T + 189 * s);
    TPoint firstStart{};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::unique_ptr<CSchemat5> exercise(Make(seed));
        // Tile 0 is the covered relation, 1 and 2 are the left and right numbers, and 3 to 5 the
        // choices. The question tile is kept apart from them.
        ASSERT_EQ(exercise->tiles.size(), 6u);
        // One more than the tiles: the last slot, index 6, holds the place of the question tile.
        ASSERT_EQ(exercise->startPositions.size(), 7u);
        ASSERT_NE(exercise->picture, nullptr);
        ASSERT_NE(exercise->questionTile, nullptr);
        EXPECT_EQ(exercise->instruction, AnsiString("S5"));
        EXPECT_EQ(exercise->taskSelector, 8);

        const auto& t = exercise->tiles;
        const int relation = t[0]->value;
        // A number tile holds its digit plus 10, so the value 17 stands for 7 and shows the
        // picture "d7".
        const int x = t[1]->value - 10, y = t[2]->value - 10;
        ASSERT_TRUE(x >= 0 && x <= 9 && y >= 0 && y <= 9) << x << " " << y;
        switch (relation) {
        case kEqual:
            EXPECT_EQ(x, y);
            break;
        case kGreater:
            EXPECT_GT(x, y);
            break;
        case kLess:
            EXPECT_LT(x, y);
            break;
        default:
            FAIL() << "relation " << relation;
        }
        EXPECT_EQ(t[0]->name, CSchemat5::RelationTileName(relation));
        EXPECT_EQ(t[1]->name, AnsiString("d") + IntToStr(x));
        EXPECT_EQ(t[2]->name, AnsiString("d") + IntToStr(y));
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(t[i]->active) << "strip tile " << i;
        EXPECT_EQ(exercise->AnswerValue(), relation);

        // The choices side by side, 150 design units apart, with their start places.
        for (int k = 0; k < 3; ++k) {
            const Relation& r = kRelations[k];
            const CLitCyf* tile = t[r.choice];
            // Each place is worked out from the already truncated choiceLeft, not from the tile
            // before it, so rounding does not add up along the row. At s = 0.5 the third sign lies
            // 150 pixels right of the first.
            const int left = static_cast<int>(choiceLeft + 150 * k * s);
            EXPECT_EQ(tile->value, r.value) << r.name;
            EXPECT_EQ(tile->name, AnsiString(r.name));
            EXPECT_TRUE(tile->active) << r.name;
            EXPECT_EQ(tile->boardRect.left, left) << r.name;
            EXPECT_EQ(tile->boardRect.top, choiceTop) << r.name;
            EXPECT_EQ(exercise->startPositions[r.choice].x, left) << r.name;
            EXPECT_EQ(exercise->startPositions[r.choice].y, choiceTop) << r.name;
        }

        const CLitCyf* question = exercise->questionTile;
        EXPECT_EQ(question->value, -4);
        EXPECT_EQ(question->name, AnsiString("niewiadoma"));
        EXPECT_FALSE(question->active);
        EXPECT_TRUE(question->Visible());
        EXPECT_EQ(question->frame, ramkaYellow);
        // The question tile hides the relation by lying exactly on it, so the two rectangles have
        // to match to the pixel.
        EXPECT_EQ(question->boardRect, t[0]->boardRect);

        // The vehicle starts at one point, whatever the comparison.
        const int equationTop = static_cast<int>(T + designHeight - t[0]->Height() - 10 * s);
        EXPECT_EQ(exercise->equationTop, equationTop);
        EXPECT_EQ(exercise->equationLeft, static_cast<int>(choiceLeft + 150 * s));
        // The height is halfway between the choice row and the equation: with tops at 200 and 500
        // the vehicle starts at 350.
        const TPoint start{static_cast<int>(choiceLeft + 145 * s),
                           choiceTop + (equationTop - choiceTop) / 2};
        EXPECT_EQ(exercise->FigureStart(vehicle.get()), start);
        if (seed == 1)
            firstStart = start;
        EXPECT_EQ(start, firstStart);
        // EXPECT lets the loop go on, so this stops at the first bad seed instead of repeating one
        // fault for all twelve.
        if (HasFailure())
            return;
    }
}

// The level passed in ends up in taskSelector unchanged, yet the six tiles and the covered
// relation come out as with the default level.
TEST_P(ComparisonTest, AnyOtherLevelCodeStillBuildsTheComparison) {
    std::unique_ptr<CSchemat5> exercise(Make(3, 4));
    EXPECT_EQ(exercise->taskSelector, 4);
    ASSERT_EQ(exercise->tiles.size(), 6u);
    for (const CLitCyf* tile : exercise->tiles)
        ASSERT_NE(tile, nullptr);
    exercise->FirstShow(&background, &screen, &scene);
    EXPECT_EQ(exercise->questionTile->boardRect, exercise->tiles[0]->boardRect);
}

TEST_P(ComparisonTest, TheStripShowsBothNumbersWithTheRelationCovered) {
    const double s = layoutScale;
    TBitmap left, middle;
    // The expected places depend on the widths of the strip's own pieces, so these are loaded here
    // in the size of the current design. The path is relative, so the game folder must be the
    // current one.
    left.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
    middle.LoadFromFile(AnsiString("Data\\Res\\srodek") + SizeSuffix() + "_W.xbi");
    const int x = static_cast<int>(layoutRect.left + 365 * s);
    const int y = layoutRect.top + designHeight - left.Height();
    // The digits and the relation sit on middle pieces, which begin where the left piece ends.
    // With x = 365, a left piece 20 wide, middle pieces 100 wide and s = 1, the tiles start at
    // 390, 490 and 590.
    const int firstSegment = x + left.Width();
    const int top = static_cast<int>(y + 15 * s);

    // "Equal" shows one digit picture on both sides.
    std::unique_ptr<CSchemat5> exercise = ShownWith(kEqual);
    ASSERT_NE(exercise, nullptr);
    const auto& tiles = exercise->tiles;
    EXPECT_EQ(tiles[1]->name, tiles[2]->name);
    // Left to right: left number, relation, right number.
    const int bySegment[3] = {1, 0, 2};
    for (int k = 0; k < 3; ++k) {
        const CLitCyf* tile = tiles[bySegment[k]];
        EXPECT_EQ(tile->boardRect.left, static_cast<int>(firstSegment + k * middle.Width() + 5 * s))
            << k;
        EXPECT_EQ(tile->boardRect.top, top) << k;
        EXPECT_EQ(exercise->startPositions[bySegment[k]].x, tile->boardRect.left);
        EXPECT_EQ(exercise->startPositions[bySegment[k]].y, top);
    }
    const TRect& covered = tiles[0]->boardRect;
    EXPECT_EQ(exercise->questionTile->boardRect, covered);
    EXPECT_EQ(exercise->startPositions[6].x, covered.left);
    EXPECT_EQ(exercise->startPositions[6].y, covered.top);
    // Both tiles share this rectangle, so the pixels decide which one lies on top: it must be the
    // question tile.
    EXPECT_TRUE(ShowsPicture(screen, covered, exercise->questionTile->Picture()));
    for (int i : {1, 2, 3, 4, 5})
        EXPECT_TRUE(ShowsPicture(screen, tiles[i]->boardRect, tiles[i]->Picture())) << i;
}

TEST_P(ComparisonTest, EachRelationIsAnsweredByItsOwnSign) {
    for (const Relation& r : kRelations) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<CSchemat5> exercise = ShownWith(r.value);
        ASSERT_NE(exercise, nullptr);
        const auto& tiles = exercise->tiles;

        // The covered relation carries the answer value but is no choice; nor are the numbers.
        for (int index : {0, 1, 2, 6, -1})
            EXPECT_FALSE(exercise->Choose(index, false)) << index;
        // A refused index is ignored, not judged as a wrong answer. That includes -1 and 6, which
        // are no positions in the six tiles.
        EXPECT_EQ(exercise->stat.GetWrong(), 0);
        EXPECT_EQ(exercise->stat.GetCorrect(), 0);
        EXPECT_EQ(tiles[0]->frame, ramkaNone);

        // Both other signs are regretted and may be chosen again.
        int wrongs = 0;
        // For "mniejszy" (choice 4) the loop tries 3 and then 5, and the wrong count goes to 1 and
        // then 2.
        for (int choice = 3; choice <= 5; ++choice) {
            if (choice == r.choice)
                continue;
            EXPECT_FALSE(exercise->Choose(choice, false)) << choice;
            EXPECT_EQ(exercise->stat.GetWrong(), ++wrongs);
            EXPECT_EQ(tiles[choice]->frame, ramkaRed) << choice;
            EXPECT_TRUE(tiles[choice]->active) << choice;
        }
        EXPECT_FALSE(exercise->finished);

        // Help marks the right sign in blue and counts a hint, but it does not answer: the
        // question tile stays and no correct answer is added.
        exercise->Help();
        EXPECT_EQ(tiles[r.choice]->frame, ramkaBlue);
        EXPECT_EQ(exercise->stat.GetHints(), 1);
        EXPECT_EQ(exercise->stat.GetCorrect(), 0);
        EXPECT_TRUE(exercise->questionTile->Visible());
    }
}

TEST_P(ComparisonTest, TheRightSignCoversTheRelationThenNothingCountsUntilANewAttempt) {
    std::unique_ptr<CSchemat5> exercise = ShownWith(kLess);
    ASSERT_NE(exercise, nullptr);
    const auto& tiles = exercise->tiles;
    const int right = CSchemat5::kLessChoice;
    // A copy, not a reference, so the later checks compare against the place as it was before the
    // sign was chosen.
    const TRect covered = tiles[0]->boardRect;
    const TPoint start = exercise->FigureStart(vehicle.get());
    ASSERT_TRUE(exercise->Choose(right, false));
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_EQ(tiles[right]->boardRect, covered) << "the sign glides onto the relation's place";
    EXPECT_FALSE(tiles[right]->active);
    EXPECT_FALSE(exercise->questionTile->Visible());
    EXPECT_FALSE(exercise->questionTile->Enabled());
    EXPECT_TRUE(ShowsPicture(screen, covered, tiles[right]->Picture()));

    // The two other signs can still be touched, but nothing more is judged or hinted.
    for (int other : {CSchemat5::kEqualChoice, CSchemat5::kGreaterChoice}) {
        // The hit test still reports these signs with state 1 because they stay active; it is
        // Choose that refuses them once the exercise is finished.
        Over(tiles[other]);
        EXPECT_EQ(exercise->HitTest(0, 0).index, other);
        EXPECT_EQ(exercise->HitTest(0, 0).state, 1);
        EXPECT_FALSE(exercise->Choose(other, false));
        EXPECT_EQ(tiles[other]->frame, ramkaNone) << other;
    }
    EXPECT_FALSE(exercise->Choose(right, false));
    exercise->Help();
    EXPECT_EQ(exercise->stat.GetWrong(), 0);
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_EQ(exercise->stat.GetHints(), 0);
    // Help after the answer neither counts a hint nor turns the green frame blue.
    EXPECT_EQ(tiles[right]->frame, ramkaGreen);

    // Left and shown again: the answered sign lies on the relation's place, in view.
    exercise->SuspendScheme(vehicle.get());
    // Everything is drawn again here, so a question tile that is hidden but still painted would
    // show up; the second pixel check rules that out.
    exercise->ResumeScheme(&background, &screen, &scene, vehicle.get());
    EXPECT_TRUE(ShowsPicture(screen, covered, tiles[right]->Picture()));
    EXPECT_FALSE(ShowsPicture(screen, covered, exercise->questionTile->Picture()));

    exercise->Restart(nullptr);
    EXPECT_FALSE(exercise->finished);
    // Restart opens a second attempt and keeps the first in the list, so the correct count read at
    // the end belongs to the new attempt alone.
    EXPECT_EQ(exercise->stat.attempts.size(), 2u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tiles[i]->boardRect.left, exercise->startPositions[i].x) << i;
        EXPECT_EQ(tiles[i]->boardRect.top, exercise->startPositions[i].y) << i;
        EXPECT_EQ(tiles[i]->frame, ramkaNone) << i;
        // The chosen sign was made inactive by the answer and must be active again, while the
        // strip tiles 0 to 2 stay inactive as at set-up.
        EXPECT_EQ(tiles[i]->active, i >= 3) << i;
    }
    EXPECT_TRUE(exercise->questionTile->Visible());
    EXPECT_TRUE(exercise->questionTile->Enabled());
    EXPECT_EQ(exercise->questionTile->boardRect, covered);
    EXPECT_TRUE(ShowsPicture(screen, covered, exercise->questionTile->Picture()));
    EXPECT_TRUE(ShowsPicture(screen, tiles[right]->boardRect, tiles[right]->Picture()))
        << "the chosen sign is back in the choice row";
    // The start point was taken before the answer, so this shows that Restart puts the vehicle
    // back on that same point.
    EXPECT_EQ(vehicle->rect,
              Rect(start.x, start.y, start.x + vehicle->width, start.y + vehicle->height));
    // And it can be answered again.
    EXPECT_TRUE(exercise->Choose(right, false));
    EXPECT_EQ(exercise->stat.GetCorrect(), 1) << "counted in the new attempt";
}

TEST_P(ComparisonTest, ScanVisitsThePictureAndTheThreeSigns) {
    std::unique_ptr<CSchemat5> exercise = ShownWith(kGreater);
    ASSERT_NE(exercise, nullptr);
    const auto& tiles = exercise->tiles;
    // Leaves a red frame on the first sign, so the scan below has to replace it with orange and
    // clear it to none when it moves on.
    EXPECT_FALSE(exercise->Choose(3, false));
    ASSERT_EQ(tiles[3]->frame, ramkaRed);

    // While unfinished every cycle ends on "wiekszy".
    const std::vector<int> cycle{-1, 3, 4, 5};
    for (int round = 0; round < 2; ++round) {
        for (int entry : cycle) {
            SCOPED_TRACE(testing::Message() << "round " << round << " entry " << entry);
            // ScanStep reports true on the last entry of a cycle, here tile 5, and the next step
            // begins again at the picture.
            EXPECT_EQ(exercise->ScanStep(), entry == 5);
            ASSERT_EQ(exercise->scanOrder[exercise->scanPos], entry);
            if (entry < 0) {
                EXPECT_EQ(exercise->ScannedRect(), nullptr);
                EXPECT_FALSE(exercise->PresentScanned());
                EXPECT_FALSE(exercise->ActivateScanned()) << "the picture only speaks";
                continue;
            }
            EXPECT_EQ(tiles[entry]->frame, ramkaOrange);
            // The first sign follows the picture, which has no frame to check.
            if (entry > 3) {
                EXPECT_EQ(tiles[entry - 1]->frame, ramkaNone) << "highlight left behind";
            }
            // The caller owns the returned rectangle, hence the unique_ptr; for the picture the
            // result is null.
            std::unique_ptr<TRect> rect(exercise->ScannedRect());
            ASSERT_NE(rect, nullptr);
            EXPECT_EQ(*rect, Bounds(tiles[entry]->Left(), tiles[entry]->Top(),
                                    tiles[entry]->Width(), tiles[entry]->Height()));
        }
    }
    EXPECT_EQ(std::vector<int>(exercise->scanOrder.begin(), exercise->scanOrder.end()), cycle);
    // Relies on the loop having stopped on entry 5; the activation that follows answers with that
    // same sign.
    EXPECT_TRUE(exercise->PresentScanned()) << "the highlighted sign says itself";

    // Chosen by scan: the highlighted "wiekszy" answers.
    EXPECT_TRUE(exercise->ActivateScanned());
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->ScannedRect(), nullptr) << "the answered sign is no choice any more";
    // The next cycle passes over it and ends on "mniejszy"; the answer keeps its green frame.
    EXPECT_FALSE(exercise->ScanStep());
    // The steps after the answer visit the picture, tile 3 and tile 4. The third one already
    // reports the end of the cycle because tile 5 has dropped out.
    EXPECT_FALSE(exercise->ScanStep());
    EXPECT_TRUE(exercise->ScanStep());
    EXPECT_EQ(exercise->scanOrder[exercise->scanPos], 4);
    EXPECT_EQ(tiles[5]->frame, ramkaGreen);
    // Stopping clears the highlight from the current sign and sets the position to -1. The second
    // call returns false because no scan is left to stop.
    EXPECT_TRUE(exercise->ScanStop());
    EXPECT_EQ(tiles[4]->frame, ramkaNone);
    EXPECT_EQ(exercise->scanPos, -1);
    EXPECT_FALSE(exercise->ScanStop());
    EXPECT_FALSE(exercise->ActivateScanned());
}

TEST_P(ComparisonTest, TheStripStopsTheVehicleAndOnlyTheSignsAreChoices) {
    // Any seed would do here, since the places and states of the tiles do not depend on the
    // relation drawn.
    std::unique_ptr<CSchemat5> exercise = Shown(21);
    const auto& tiles = exercise->tiles;
    struct Case {
        int tile;
        int state;
    };
    // The question tile's place answers as the covered relation, which stops the vehicle.
    for (const Case c :
         {Case{0, -1}, Case{1, -1}, Case{2, -1}, Case{3, 1}, Case{4, 1}, Case{5, 1}}) {
        SCOPED_TRACE(c.tile);
        Over(tiles[c.tile]);
        const TRect before = vehicle->rect;
        const HitTestResult hit = exercise->HitTest(0, 0);
        EXPECT_EQ(hit.index, c.tile);
        EXPECT_EQ(hit.state, c.state);
        EXPECT_EQ(vehicle->rect, before) << "the test does not move the vehicle";
        // HitTestHere reports choices alone: over a strip tile it gives found = false and index
        // -1, although HitTest names the tile with state -1.
        const NearResult near = exercise->HitTestHere();
        EXPECT_EQ(near.found, c.state == 1);
        EXPECT_EQ(near.index, c.state == 1 ? c.tile : -1);
    }
    // Well above the choice row there is nothing.
    Over(tiles[4]);
    // The arguments shift the tested place, not the vehicle. From half a height above the tile's
    // top it moves to between 4.5 and 3.5 vehicle heights above it.
    EXPECT_EQ(exercise->HitTest(0, -4 * vehicle->height).state, 0);
    // The fixed start lies clear of every tile.
    const TPoint p = exercise->FigureStart(vehicle.get());
    PutVehicle(*vehicle, p.x, p.y);
    EXPECT_EQ(exercise->HitTest(0, 0).state, 0);
}

TEST_P(ComparisonTest, MissingPicturesFailWithTheResourceErrorAndLeaveNothingBehind) {
    // Picture libraries without the question tile, the last tile the set-up makes.
    const fs::path lib = Scratch() / "Lib";
    // Links to the real pictures stand in for copies and leave the game folder untouched. The
    // rfind call with position 0 is a prefix test, so each file whose name starts with
    // "niewiadoma" is left out.
    for (const char* name : {"KSEN", "MIV", "VRD"}) {
        fs::create_directories(lib / name);
        for (const auto& entry :
             fs::directory_iterator(fs::path(TRELVISTANO_GAME_DIR) / "Lib" / name))
            if (entry.path().filename().string().rfind("niewiadoma", 0) != 0)
                fs::create_symlink(entry.path(), lib / name / entry.path().filename());
    }
    SetPictureLibraryRootForTesting(lib.string());
    // Tiles and the picture belong to the game form until they are deleted.
    const int componentsBefore = game->ComponentCount();
    try {
        std::unique_ptr<CSchemat5> exercise(Make(4));
        ADD_FAILURE() << "the set-up should fail";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.text, AnsiString(kBrakZasobow));
    }
    EXPECT_EQ(game->ComponentCount(), componentsBefore) << "every tile made was deleted";

    // With the libraries whole the set-up succeeds; without the strip's pieces the strip fails.
    SetPictureLibraryRootForTesting("Lib");
    // Must come before the change of folder: the root "Lib" is relative, so from the scratch
    // folder the set-up itself would fail instead of the strip.
    std::unique_ptr<CSchemat5> exercise(Make(4));
    fs::current_path(scratch);
    try {
        exercise->DrawStrip();
        ADD_FAILURE() << "the strip should fail";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.text, AnsiString(kBrakZasobow));
    }
    // Needed before the test ends, because TearDown deletes the scratch folder and later tests
    // open their files by relative paths.
    fs::current_path(TRELVISTANO_GAME_DIR);
}

// Runs each TEST_P above once per screen design; the two plain TESTs are not affected.
INSTANTIATE_TEST_SUITE_P(BothDesigns, ComparisonTest, BothDesigns(), DesignName);
