// The equation with its operator covered (CSchemat4) on the generated game folder, in both
// screen designs.

#include "CBlad.h"
#include "CGraf.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat4.h"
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
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Picture names of the number tiles, indexed by value: 3 is "trzy". The result of an equation can
// be anything from 0 to 9, so all ten entries are needed and their order must not change.
const char* const kNumberWords[] = {"zero", "jeden", "dwa",    "trzy",  "cztery",
                                    "piec", "szesc", "siedem", "osiem", "dziewiec"};

// Tile codes of the two operators. Being negative they cannot be taken for a number tile's 0 to 9;
// the equals sign uses -1 and the question tile -6.
constexpr int kPlus = -4, kMinus = -5;

// Make only builds an exercise, Shown also displays it, and ShownWith searches for a seed that
// gives the wanted operator. Scratch and TearDown belong together: the first makes a folder, the
// second removes it and undoes a changed picture root.
class HiddenOperatorTest : public ExerciseScreenTest {
protected:
    // The picture root outlives the test that changed it, so it is set back here, where it also
    // happens after a failed assertion. Otherwise later tests would look for pictures in a folder
    // that is gone. remove_all deletes the links in the scratch folder and leaves the files they
    // point to.
    void TearDown() override {
        ExerciseScreenTest::TearDown();
        SetPictureLibraryRootForTesting("Lib");
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    // Seeding comes first because the constructor draws the equation, so one seed gives one
    // equation. The level arrives in the exercise as taskSelector. The caller owns the result.
    CSchemat4* Make(unsigned seed, std::int16_t level = 8) {
        GameSrand(seed);
        CWybor settings;
        settings.poziom = level;
        return new CSchemat4(screen.Canvas(), background.Canvas(), scene.Canvas(), vehicle.get(),
                             settings, game);
    }
    std::unique_ptr<CSchemat4> Shown(unsigned seed) {
        std::unique_ptr<CSchemat4> exercise(Make(seed));
        exercise->FirstShow(&background, &screen, &scene);
        return exercise;
    }
    // A shown exercise whose covered operator is sign (the first seed from 1 on that gives it).
    std::unique_ptr<CSchemat4> ShownWith(int sign) {
        // The operator is known once the exercise is built, so only a match gets displayed. A
        // rejected exercise is deleted at the end of its round, before the next one is made.
        for (unsigned seed = 1; seed <= 100; ++seed) {
            std::unique_ptr<CSchemat4> exercise(Make(seed));
            if (exercise->tiles[1]->value == sign) {
                exercise->FirstShow(&background, &screen, &scene);
                return exercise;
            }
        }
        // This records a failure but does not end the test, so callers have to check for null
        // before they use the result.
        ADD_FAILURE() << "no seed up to 100 gives the operator " << sign;
        return nullptr;
    }
    // A folder to work in, removed after the test.
    fs::path Scratch() {
        // The process number keeps test runs going on at the same time apart, and the design width
        // does the same for the two forms of a test.
        scratch = fs::temp_directory_path() / ("hidden-operator-test-" + std::to_string(getpid()) +
                                               "-" + std::to_string(GetParam().width));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        return scratch;
    }

    // Empty until Scratch is called; TearDown takes that to mean there is nothing to remove.
    fs::path scratch;
};

} // namespace

// DrawOperation is static and needs no screen, so this test runs once, without the fixture. The
// two operators have mirrored limits: 5 + b allows b from 1 to 3, and 5 - b allows b from 1 to 4.
TEST(HiddenOperatorTerms, NoTermIsZeroAndBothOperatorsAreAlike) {
    GameSrand(77);
    const int draws = 20000;
    int plus = 0, eightPlusOne = 0, oneMinusOne = 0;
    for (int i = 0; i < draws; ++i) {
        const CSchemat4::Operation op = CSchemat4::DrawOperation();
        SCOPED_TRACE(testing::Message()
                     << op.a << (op.sign == kPlus ? " + " : " - ") << op.b << " = " << op.c);
        ASSERT_TRUE(op.sign == kPlus || op.sign == kMinus);
        ASSERT_GE(op.b, 1);
        if (op.sign == kPlus) {
            ++plus;
            ASSERT_GE(op.a, 1);
            ASSERT_LE(op.a, 8);
            ASSERT_EQ(op.c, op.a + op.b);
            // A sum of 9 is only ever 8 + 1.
            if (op.a == 8)
                ASSERT_EQ(op.b, 1);
            else
                ASSERT_LE(op.c, 8);
            eightPlusOne += op.a == 8;
        } else {
            ASSERT_GE(op.a, 1);
            ASSERT_LE(op.a, 9);
            ASSERT_EQ(op.c, op.a - op.b);
            // A difference of 0 is only ever 1 - 1; otherwise b stays below a.
            if (op.a == 1)
                ASSERT_EQ(op.b, 1);
            else
                ASSERT_LT(op.b, op.a);
            oneMinusOne += op.a == 1;
        }
    }
    // The band is 9000 to 11000 out of 20000. An even draw strays from 10000 by about 70 as a
    // rule, so the limits leave ample room, and the fixed seed makes the count repeatable.
    EXPECT_GT(plus, draws * 45 / 100);
    EXPECT_LT(plus, draws * 55 / 100);
    // Shows that the two exceptions, 8 + 1 and 1 - 1, were really drawn, so that their branches
    // above have been tried.
    EXPECT_GT(eightPlusOne, 0);
    EXPECT_GT(oneMinusOne, 0);
}

// The tile indexes fixed here are used by all later tests: 0 equals sign, 1 operator, 2 to 4 the
// numbers a, b and c, 5 plus, 6 minus. The question tile is held outside the list but has the
// eighth start place.
TEST_P(HiddenOperatorTest, SetUpMakesTheEquationTheChoicesAndTheQuestionTileOnTheOperator) {
    const double s = layoutScale;
    const int L = layoutRect.left, T = layoutRect.top;
    // Here the whole sum is truncated, and the minus sign is later placed from this truncated
    // value. With a left edge of 0 and a scale of 0.75, 243.75 becomes 243, and 243 + 217.5 gives
    // 460; 615 * 0.75 in one step would give 461.
    const int choiceLeft = static_cast<int>(L + 325 * s), choiceTop = static_cast<int>(T + 189 * s);
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::unique_ptr<CSchemat4> exercise(Make(seed));
        ASSERT_EQ(exercise->tiles.size(), 7u);
        ASSERT_EQ(exercise->startPositions.size(), 8u);
        ASSERT_NE(exercise->picture, nullptr);
        ASSERT_NE(exercise->questionTile, nullptr);
        EXPECT_EQ(exercise->instruction, AnsiString("S4a"));
        EXPECT_EQ(exercise->taskSelector, 8);

        const auto& t = exercise->tiles;
        EXPECT_EQ(t[0]->value, -1);
        EXPECT_EQ(t[0]->name, AnsiString("rowny"));
        const int sign = t[1]->value;
        ASSERT_TRUE(sign == kPlus || sign == kMinus) << sign;
        EXPECT_EQ(t[1]->name, AnsiString(sign == kPlus ? "plus" : "minus"));
        const int a = t[2]->value, b = t[3]->value, c = t[4]->value;
        // Asserted because the values index kNumberWords below. b ends at 8 since its largest case
        // is 9 - 8, while a sum reaches only 7 there, in 1 + 7.
        ASSERT_TRUE(a >= 1 && a <= 9 && b >= 1 && b <= 8 && c >= 0 && c <= 9)
            << a << " " << b << " " << c;
        EXPECT_EQ(c, sign == kPlus ? a + b : a - b);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(t[2 + k]->name, AnsiString(kNumberWords[t[2 + k]->value])) << k;
        // The five equation tiles are inactive from the start, which leaves the two signs as the
        // only choices.
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(t[i]->active) << "strip tile " << i;
        EXPECT_EQ(exercise->AnswerValue(), sign);

        // The choices side by side, 290 design units apart, with their start places.
        const struct {
            int index, value, left;
            const char* name;
        } choices[] = {{5, kPlus, choiceLeft, "plus"},
                       {6, kMinus, static_cast<int>(choiceLeft + 290 * s), "minus"}};
        // Inside this loop c is a row of the table and hides the number c of the equation.
        for (const auto& c : choices) {
            const CLitCyf* tile = t[c.index];
            EXPECT_EQ(tile->value, c.value);
            EXPECT_EQ(tile->name, AnsiString(c.name));
            EXPECT_TRUE(tile->active);
            EXPECT_EQ(tile->boardRect.left, c.left);
            EXPECT_EQ(tile->boardRect.top, choiceTop);
            EXPECT_EQ(exercise->startPositions[c.index].x, c.left);
            EXPECT_EQ(exercise->startPositions[c.index].y, choiceTop);
        }

        const CLitCyf* question = exercise->questionTile;
        EXPECT_EQ(question->value, -6);
        EXPECT_EQ(question->name, AnsiString("niewiadoma"));
        EXPECT_FALSE(question->active);
        EXPECT_TRUE(question->Visible());
        EXPECT_EQ(question->frame, ramkaYellow);
        // The question tile has exactly the operator's rectangle, so no part of the answer shows
        // beside it.
        EXPECT_EQ(question->boardRect, t[1]->boardRect);

        // The vehicle starts at one point, whatever the equation.
        const int equationTop = static_cast<int>(T + designHeight - t[0]->Height() - 10 * s);
        EXPECT_EQ(exercise->equationTop, equationTop);
        // 145 is half of the 290 units between the signs. The height is halfway from the top of
        // the signs to the top of the equation: 200 and 500 would give 350.
        const TPoint start{static_cast<int>(choiceLeft + 145 * s),
                           choiceTop + (equationTop - choiceTop) / 2};
        EXPECT_EQ(exercise->FigureStart(vehicle.get()), start);
        if (HasFailure())
            return;
    }
}

// The level is kept as given, but the tiles and the instruction come out the same as for level 8.
TEST_P(HiddenOperatorTest, AnyOtherLevelCodeStillBuildsTheTask) {
    std::unique_ptr<CSchemat4> exercise(Make(3, 4));
    EXPECT_EQ(exercise->taskSelector, 4);
    ASSERT_EQ(exercise->tiles.size(), 7u);
    EXPECT_EQ(exercise->instruction, AnsiString("S4a"));
    exercise->FirstShow(&background, &screen, &scene);
    EXPECT_EQ(exercise->questionTile->boardRect, exercise->tiles[1]->boardRect);
}

// Works out the strip from the sizes of its own pictures and compares both the recorded places and
// the pixels on the screen.
TEST_P(HiddenOperatorTest, TheStripCarriesTheEquationWithTheOperatorCovered) {
    const double s = layoutScale;
    TBitmap left, middle;
    left.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
    middle.LoadFromFile(AnsiString("Data\\Res\\srodek") + SizeSuffix() + "_W.xbi");
    const int x = static_cast<int>(layoutRect.left + 265 * s);
    const int y = layoutRect.top + designHeight - left.Height();
    const int firstSegment = x + left.Width();
    const int top = static_cast<int>(y + 15 * s);

    std::unique_ptr<CSchemat4> exercise = Shown(9);
    const auto& tiles = exercise->tiles;
    // Left to right: a, operator, b, equals sign, c.
    const int bySegment[5] = {2, 1, 3, 0, 4};
    for (int k = 0; k < 5; ++k) {
        const CLitCyf* tile = tiles[bySegment[k]];
        // Each middle segment carries one tile, set in by 5 units. Everything is added up before
        // the single truncation.
        EXPECT_EQ(tile->boardRect.left, static_cast<int>(firstSegment + k * middle.Width() + 5 * s))
            << k;
        EXPECT_EQ(tile->boardRect.top, top) << k;
        EXPECT_EQ(exercise->startPositions[bySegment[k]].x, tile->boardRect.left);
        EXPECT_EQ(exercise->startPositions[bySegment[k]].y, top);
    }
    const TRect& covered = tiles[1]->boardRect;
    EXPECT_EQ(exercise->questionTile->boardRect, covered);
    EXPECT_EQ(exercise->startPositions[7].x, covered.left);
    EXPECT_EQ(exercise->startPositions[7].y, covered.top);
    EXPECT_TRUE(ShowsPicture(screen, covered, exercise->questionTile->Picture()));
    // Tile 1 is left out because the question tile is drawn over it.
    for (int i : {0, 2, 3, 4, 5, 6})
        EXPECT_TRUE(ShowsPicture(screen, tiles[i]->boardRect, tiles[i]->Picture())) << i;
}

// Runs for both operators, so a hint that pointed to a fixed sign would fail one of the two
// rounds.
TEST_P(HiddenOperatorTest, HelpFramesTheRightSignForEitherOperator) {
    for (int sign : {kPlus, kMinus}) {
        SCOPED_TRACE(sign == kPlus ? "plus" : "minus");
        std::unique_ptr<CSchemat4> exercise = ShownWith(sign);
        ASSERT_NE(exercise, nullptr);
        // The signs are tiles 5 and 6, whose indexes add up to 11, so 11 - 5 gives 6 and the
        // reverse.
        const int right = sign == kPlus ? 5 : 6, wrong = 11 - right;
        EXPECT_FALSE(exercise->Choose(wrong, false));
        EXPECT_EQ(exercise->tiles[wrong]->frame, ramkaRed);
        EXPECT_TRUE(exercise->tiles[wrong]->active) << "a wrong sign may be chosen again";
        EXPECT_EQ(exercise->stat.GetWrong(), 1);
        exercise->Help();
        EXPECT_EQ(exercise->tiles[right]->frame, ramkaBlue);
        EXPECT_EQ(exercise->tiles[wrong]->frame, ramkaRed);
        EXPECT_EQ(exercise->stat.GetHints(), 1);
        EXPECT_FALSE(exercise->finished);
    }
}

// Follows one exercise through refused choices, a wrong and a right answer, leaving and returning,
// and a restart. The steps build on each other: the counts expected late in the test include the
// wrong choice made early on.
TEST_P(HiddenOperatorTest, TheRightSignCoversTheOperatorAndANewAttemptUncoversIt) {
    std::unique_ptr<CSchemat4> exercise = ShownWith(kMinus);
    ASSERT_NE(exercise, nullptr);
    const auto& tiles = exercise->tiles;
    const int right = 6, wrong = 5;
    // A copy, unlike the tiles reference, so it stays the same whatever happens to the tiles and
    // can be compared after the restart.
    const TRect covered = tiles[1]->boardRect;
    const TPoint start = exercise->FigureStart(vehicle.get());

    // The covered operator carries the answer value but is no choice; nor is the equals sign.
    for (int index : {1, 0, 7, -1}) {
        // 7 is one past the last tile and -1 lies before the first. All four indexes are refused
        // without being counted as wrong answers.
        EXPECT_FALSE(exercise->Choose(index, false)) << index;
    }
    EXPECT_EQ(exercise->stat.GetWrong(), 0);
    EXPECT_EQ(exercise->stat.GetCorrect(), 0);
    EXPECT_EQ(tiles[1]->frame, ramkaNone);

    EXPECT_FALSE(exercise->Choose(wrong, false));
    EXPECT_TRUE(exercise->Choose(right, false));
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_EQ(tiles[right]->frame, ramkaGreen);
    // The answered sign takes over the operator's exact place, and the question tile is hidden so
    // that it does not cover the answer.
    EXPECT_EQ(tiles[right]->boardRect, covered);
    EXPECT_FALSE(tiles[right]->active);
    EXPECT_FALSE(exercise->questionTile->Visible());

    // The remaining sign can still be touched, but nothing more is judged or hinted.
    PutVehicle(*vehicle,
               tiles[wrong]->boardRect.left + (tiles[wrong]->Width() - vehicle->width) / 2,
               tiles[wrong]->boardRect.top - vehicle->height / 2);
    // The remaining sign is still active, so touching it reports a choice as before. It is Choose
    // that ignores it once the exercise is finished, which is why the wrong count stays at 1.
    EXPECT_EQ(exercise->HitTest(0, 0).index, wrong);
    EXPECT_EQ(exercise->HitTest(0, 0).state, 1);
    EXPECT_FALSE(exercise->Choose(wrong, false));
    EXPECT_FALSE(exercise->Choose(right, false));
    exercise->Help();
    EXPECT_EQ(exercise->stat.GetWrong(), 1);
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_EQ(exercise->stat.GetHints(), 0);
    EXPECT_EQ(tiles[wrong]->frame, ramkaRed);

    // Left and shown again: the answered sign lies on the operator's place, in view.
    exercise->SuspendScheme(vehicle.get());
    // The return has to draw the answered state. Checking pixels catches a question tile painted
    // back over the answer, which the rectangles would not show.
    exercise->ResumeScheme(&background, &screen, &scene, vehicle.get());
    EXPECT_TRUE(ShowsPicture(screen, covered, tiles[right]->Picture()));
    EXPECT_FALSE(ShowsPicture(screen, covered, exercise->questionTile->Picture()));

    exercise->Restart(nullptr);
    EXPECT_FALSE(exercise->finished);
    EXPECT_EQ(exercise->stat.attempts.size(), 2u);
    // Covers the equation tiles as well as the signs: all return to their start places without a
    // frame, and only 5 and 6 become active again.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tiles[i]->boardRect.left, exercise->startPositions[i].x) << i;
        EXPECT_EQ(tiles[i]->boardRect.top, exercise->startPositions[i].y) << i;
        EXPECT_EQ(tiles[i]->frame, ramkaNone) << i;
        EXPECT_EQ(tiles[i]->active, i >= 5) << i;
    }
    EXPECT_TRUE(exercise->questionTile->Visible());
    EXPECT_EQ(exercise->questionTile->boardRect, covered);
    EXPECT_TRUE(ShowsPicture(screen, covered, exercise->questionTile->Picture()));
    EXPECT_TRUE(ShowsPicture(screen, tiles[right]->boardRect, tiles[right]->Picture()))
        << "the chosen sign is back above the strip";
    // PutVehicle moved the vehicle away earlier, so this shows that Restart itself brings it back
    // to the start point.
    EXPECT_EQ(vehicle->rect,
              Rect(start.x, start.y, start.x + vehicle->width, start.y + vehicle->height));
}

// ScanStep moves the highlight one entry on and returns true when it reaches the last.
// ActivateScanned then chooses the highlighted sign and returns true only if that finishes the
// exercise.
TEST_P(HiddenOperatorTest, ScanVisitsThePictureAndTheSignsAndEndsEveryCycleOnMinus) {
    std::unique_ptr<CSchemat4> exercise = ShownWith(kPlus);
    ASSERT_NE(exercise, nullptr);
    const auto& tiles = exercise->tiles;
    // Gives tile 6 a red frame before scanning starts, so the orange expected below also proves
    // that the highlight replaces an older frame.
    EXPECT_FALSE(exercise->Choose(6, false));
    ASSERT_EQ(tiles[6]->frame, ramkaRed);

    // Entries are tile indexes, except that -1 stands for the picture. That differs from scanPos,
    // which is a position in this list and is -1 when no scan is running.
    const std::vector<int> cycle{-1, 5, 6};
    for (int round = 0; round < 2; ++round) {
        for (int entry : cycle) {
            SCOPED_TRACE(testing::Message() << "round " << round << " entry " << entry);
            EXPECT_EQ(exercise->ScanStep(), entry == 6);
            ASSERT_EQ(exercise->scanOrder[exercise->scanPos], entry);
            if (entry < 0) {
                EXPECT_EQ(exercise->ScannedRect(), nullptr);
                EXPECT_FALSE(exercise->PresentScanned());
                EXPECT_FALSE(exercise->ActivateScanned()) << "the picture only speaks";
                continue;
            }
            EXPECT_EQ(tiles[entry]->frame, ramkaOrange);
            // ScannedRect returns a rectangle the caller has to delete, hence the unique_ptr. For
            // the picture, or a sign no longer active, it returns null.
            std::unique_ptr<TRect> rect(exercise->ScannedRect());
            ASSERT_NE(rect, nullptr);
            EXPECT_EQ(*rect, Bounds(tiles[entry]->Left(), tiles[entry]->Top(),
                                    tiles[entry]->Width(), tiles[entry]->Height()));
            // Each presentation says the tile and waits; once is enough.
            if (round == 0 && entry == 5) {
                EXPECT_TRUE(exercise->PresentScanned());
            }
        }
        if (round == 0) {
            EXPECT_EQ(tiles[5]->frame, ramkaNone) << "highlight left behind";
        }
    }
    EXPECT_EQ(std::vector<int>(exercise->scanOrder.begin(), exercise->scanOrder.end()), cycle);

    // A wrong choice by scan keeps its red frame until the highlight moves on.
    EXPECT_FALSE(exercise->ActivateScanned());
    EXPECT_EQ(tiles[6]->frame, ramkaRed);
    EXPECT_EQ(exercise->stat.GetWrong(), 2);
    // The step after the last entry wraps round to the picture, so it returns false, and leaving
    // tile 6 clears its frame even though that was red.
    EXPECT_FALSE(exercise->ScanStep());
    EXPECT_EQ(tiles[6]->frame, ramkaNone);

    EXPECT_FALSE(exercise->ScanStep());
    ASSERT_EQ(exercise->scanOrder[exercise->scanPos], 5);
    EXPECT_TRUE(exercise->ActivateScanned());
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->ScannedRect(), nullptr) << "the answered sign is no choice any more";

    // An answered sign stays in the scan order, so the step from 5 still leads to 6 and ends the
    // cycle there. Leaving tile 5 must not clear its green frame.
    EXPECT_TRUE(exercise->ScanStep());
    EXPECT_EQ(exercise->scanOrder[exercise->scanPos], 6);
    EXPECT_EQ(tiles[5]->frame, ramkaGreen) << "the answered sign keeps its frame";
    // Returns true because a scan was running; it removes the highlight and resets the position.
    // The second call finds nothing to stop and returns false.
    EXPECT_TRUE(exercise->ScanStop());
    EXPECT_EQ(tiles[6]->frame, ramkaNone);
    EXPECT_EQ(exercise->scanPos, -1);
    EXPECT_FALSE(exercise->ScanStop());
    EXPECT_FALSE(exercise->ActivateScanned());
}

TEST_P(HiddenOperatorTest, TheStripStopsTheVehicleAndOnlyTheSignsAreChoices) {
    std::unique_ptr<CSchemat4> exercise = Shown(21);
    const auto& tiles = exercise->tiles;
    const int w = vehicle->width, h = vehicle->height;
    // The vehicle half over the top edge of a tile, in its middle.
    auto over = [&](const CLitCyf* tile) {
        // Centred across the tile and reaching half its own height above it. For a tile at 100
        // that is 80 wide and a vehicle 40 wide, the left edge is 100 + (80 - 40) / 2 = 120.
        PutVehicle(*vehicle, tile->boardRect.left + (tile->Width() - w) / 2,
                   tile->boardRect.top - h / 2);
    };
    struct Case {
        int tile;
        // What HitTest reports for the touched tile: 1 is a choice, -1 an obstacle, and 0,
        // expected at the start point below, means nothing was touched.
        int state;
    };
    // The operator's place answers as the covered operator: the question tile is never hit.
    for (const Case c : {Case{0, -1}, Case{1, -1}, Case{4, -1}, Case{5, 1}, Case{6, 1}}) {
        SCOPED_TRACE(c.tile);
        over(tiles[c.tile]);
        const TRect before = vehicle->rect;
        const HitTestResult hit = exercise->HitTest(0, 0);
        EXPECT_EQ(hit.index, c.tile);
        EXPECT_EQ(hit.state, c.state);
        EXPECT_EQ(vehicle->rect, before) << "the test does not move the vehicle";
        const NearResult near = exercise->HitTestHere();
        // HitTestHere reports choices only: over an obstacle it finds nothing and gives index -1,
        // although HitTest names the tile.
        EXPECT_EQ(near.found, c.state == 1);
        EXPECT_EQ(near.index, c.state == 1 ? c.tile : -1);
    }
    // The start point lies between the signs and the strip, touching nothing.
    const TPoint start = exercise->FigureStart(vehicle.get());
    PutVehicle(*vehicle, start.x, start.y);
    EXPECT_EQ(exercise->HitTest(0, 0).state, 0);
    EXPECT_FALSE(exercise->HitTestHere().found);
}

TEST_P(HiddenOperatorTest, MissingPicturesFailWithTheResourceErrorAndLeaveNothingBehind) {
    // Picture libraries without the question tile, the last tile the set-up makes.
    const fs::path lib = Scratch() / "Lib";
    // Mirrors the three libraries with links, leaving out files whose names begin with
    // "niewiadoma". All the other tiles can therefore be made before the set-up fails.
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
        // The constructor throws, so the unique_ptr never receives an object and the destructor of
        // CSchemat4 does not run. The set-up itself has to delete what it has already made.
        std::unique_ptr<CSchemat4> exercise(Make(4));
        ADD_FAILURE() << "the set-up should fail";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.text, AnsiString(kBrakZasobow));
    }
    EXPECT_EQ(game->ComponentCount(), componentsBefore) << "every tile made was deleted";

    // With the libraries whole the set-up succeeds; without the strip's pieces the strip fails.
    SetPictureLibraryRootForTesting("Lib");
    // Built while the working folder is still the game folder, because this set-up has to succeed;
    // only drawing the strip is meant to fail.
    std::unique_ptr<CSchemat4> exercise(Make(4));
    // The strip's pieces are loaded by a path relative to the working folder, so moving to the
    // scratch folder, which has no Data, hides them.
    fs::current_path(scratch);
    try {
        exercise->DrawStrip();
        ADD_FAILURE() << "the strip should fail";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.text, AnsiString(kBrakZasobow));
    }
    // Goes back before TearDown, which deletes the scratch folder and sets the picture root to the
    // relative path "Lib".
    fs::current_path(TRELVISTANO_GAME_DIR);
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, HiddenOperatorTest, BothDesigns(), DesignName);
