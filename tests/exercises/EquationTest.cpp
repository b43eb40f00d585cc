// The equations with a missing term (CSchemat3 in number words, CSchemat4_4 in digits) on the
// generated game folder, in both screen designs.

#include "CBlad.h"
#include "CGraf.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat3.h"
#include "CSchemat4_4.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "Random.h"
#include "TBitmap.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A class with the level code the factory makes it with, and the tile that code covers.
struct Variant {
    // Shown in the trace message only; the class to build is picked by the flag below, not by this
    // text.
    const char* name;
    bool numberWords; // CSchemat3
    // Goes into the settings as poziom and is expected back unchanged as the exercise's
    // hiddenTermSelector.
    std::int16_t level;
    // Index into the exercise's tiles, where 2, 3 and 4 are the terms a, b and c. So 4 hides the
    // result and 3 the second operand.
    int covered;
};
// Some tests pick an entry by its index, so the order matters. Level 8 appears twice because it
// covers c in CSchemat3 but b in CSchemat4_4.
const Variant kVariants[] = {
    {"CSchemat3", true, 8, 4},
    {"CSchemat4_4 level III", false, 4, 4},
    {"CSchemat4_4 level IV", false, 8, 3},
};

// Indexed by the number itself, so each word must stay at its own value.
const char* const kNumberWords[] = {"zero", "jeden", "dwa",    "trzy",  "cztery",
                                    "piec", "szesc", "siedem", "osiem", "dziewiec"};

// What a tile of number n (0..9) is called and carries in the variant.
AnsiString NumberName(const Variant& v, int n) {
    // For n = 7 this gives "siedem" in the word variant and "d7" in the digit variant. The array
    // has no bounds check, so n must already be known to lie in 0..9.
    return v.numberWords ? AnsiString(kNumberWords[n]) : AnsiString("d") + IntToStr(n);
}
// Word tiles carry the number itself and digit tiles 50 more, so 7 is 7 or 57. Subtracting
// NumberValue(v, 0) turns a tile value back into the number.
int NumberValue(const Variant& v, int n) {
    return v.numberWords ? n : 50 + n;
}

class EquationTest : public ExerciseScreenTest {
protected:
    // The base class goes first because it restores the previous working folder, so the scratch
    // folder is no longer the current one when it is deleted. The library root is set back because
    // one test points it into that folder.
    void TearDown() override {
        ExerciseScreenTest::TearDown();
        SetPictureLibraryRootForTesting("Lib");
        // Empty unless the test called Scratch(), in which case there is a folder to delete.
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    // Seeds the game's generator just before construction, so a seed repeats the same equation.
    // The exercise is built but not shown, and the caller owns the returned pointer.
    CMissingTerm* Make(const Variant& v, unsigned seed) {
        GameSrand(seed);
        CWybor settings;
        settings.poziom = v.level;
        if (v.numberWords)
            return new CSchemat3(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                 vehicle.get(), settings, game);
        return new CSchemat4_4(screen.Canvas(), background.Canvas(), scene.Canvas(), vehicle.get(),
                               settings, game);
    }
    // Makes the exercise and shows it, for tests that look at strip positions or pixels. FirstShow
    // takes the background before the screen, while the constructors take the screen first.
    std::unique_ptr<CMissingTerm> Shown(const Variant& v, unsigned seed) {
        std::unique_ptr<CMissingTerm> exercise(Make(v, seed));
        exercise->FirstShow(&background, &screen, &scene);
        return exercise;
    }
    // The number tile that carries the answer.
    static int AnswerTile(const CMissingTerm& exercise) {
        // Starts at 5 because the covered strip tile, at index 3 or 4, carries the same value and
        // would otherwise be found first.
        for (int i = 5; i < 15; ++i)
            if (exercise.tiles[i]->value == exercise.AnswerValue())
                return i;
        // No number tile matches; callers compare the index with an assertion before using it to
        // reach into tiles.
        return -1;
    }
    // A folder to work in, removed after the test.
    fs::path Scratch() {
        // The process id and the screen width keep the two designs apart when they run at the same
        // time in separate processes.
        scratch = fs::temp_directory_path() / ("equation-test-" + std::to_string(getpid()) + "-" +
                                               std::to_string(GetParam().width));
        // Clears what an aborted run with the same process id may have left, so each use begins
        // with an empty folder.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        return scratch;
    }

    fs::path scratch;
};

} // namespace

// A plain TEST, since drawing the terms needs no screen, form or game folder. Every draw is
// checked against the rules, and the counters then check how often the rare cases turn up.
TEST(EquationTerms, StayOneDigitAndRedrawAZeroOnlyOnce) {
    GameSrand(2024);
    const int draws = 20000;
    int plus = 0, aZero = 0, nineAndZero = 0, zeroMinusZero = 0, aMinusA = 0;
    for (int i = 0; i < draws; ++i) {
        const CMissingTerm::Terms t = CMissingTerm::DrawTerms();
        SCOPED_TRACE(testing::Message()
                     << t.a << (t.sign == -2 ? " + " : " - ") << t.b << " = " << t.c);
        // The sign uses the values of the operator tile: -2 is plus and -3 is minus.
        ASSERT_TRUE(t.sign == -2 || t.sign == -3);
        ASSERT_GE(t.a, 0);
        ASSERT_LE(t.a, 9);
        ASSERT_GE(t.b, 0);
        // With a = 3 a sum allows b up to 5, because c may reach 8 at most; only a = 9 leads to a
        // sum of 9.
        if (t.sign == -2) {
            ++plus;
            ASSERT_EQ(t.c, t.a + t.b);
            // Below 9 - a: a sum of 9 is only ever 9 + 0.
            if (t.a == 9)
                ASSERT_EQ(t.b, 0);
            else
                ASSERT_LE(t.c, 8);
            // The assertion above has already fixed b at 0 here, so testing a alone is enough to
            // count 9 + 0.
            nineAndZero += t.a == 9;
        } else {
            // Keeps the difference from going below zero.
            ASSERT_LE(t.b, t.a);
            ASSERT_EQ(t.c, t.a - t.b);
            // With b between 0 and a, a zero a forces b to be zero too, so this counts 0 - 0.
            zeroMinusZero += t.a == 0;
            // Leaves out 0 - 0, which has its own counter.
            aMinusA += t.a > 0 && t.b == t.a;
        }
        aZero += t.a == 0;
    }
    // Plus should come up about half the time: between 9000 and 11000 of the 20000 draws,
    // exclusive.
    EXPECT_GT(plus, draws * 45 / 100);
    EXPECT_LT(plus, draws * 55 / 100);
    // A zero drawn once more stands: one time in a hundred, not never and not one in ten.
    EXPECT_GT(aZero, draws * 5 / 1000);
    // About 200 zeros are expected in 20000 draws and the limits are 100 and 400. A single draw
    // from ten digits without the repeat would give about 2000 and fail.
    EXPECT_LT(aZero, draws * 2 / 100);
    // These three cases are rare but allowed, so each must occur at least once; otherwise the
    // checks above would never have met them.
    EXPECT_GT(nineAndZero, 0);
    EXPECT_GT(zeroMinusZero, 0);
    EXPECT_GT(aMinusA, 0);
}

// Checks the state right after construction, before anything is shown, for twelve seeds of each
// variant. The strip tiles have no positions checked here; those are tested after FirstShow.
TEST_P(EquationTest, SetUpMakesTheEquationTheColumnsAndTheCoveredTerm) {
    const double s = layoutScale;
    const int L = layoutRect.left, T = layoutRect.top;
    for (const Variant& v : kVariants) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << v.name << " seed " << seed);
            std::unique_ptr<CMissingTerm> exercise(Make(v, seed));
            // Indices 0 and 1 are the equals sign and the operator, 2 to 4 the terms a, b and c,
            // and 5 to 14 the numbers 0 to 9.
            ASSERT_EQ(exercise->tiles.size(), 15u);
            // One more than the tiles: the last entry, index 15, is the place of the question
            // tile, which is kept outside the tiles list.
            ASSERT_EQ(exercise->startPositions.size(), 16u);
            ASSERT_NE(exercise->picture, nullptr);
            ASSERT_NE(exercise->questionTile, nullptr);
            EXPECT_EQ(exercise->instruction, AnsiString(v.numberWords ? "S3" : "S4_4"));
            EXPECT_EQ(exercise->hiddenTermSelector, v.level);
            EXPECT_EQ(exercise->coveredIndex, v.covered);

            const auto& t = exercise->tiles;
            // Signs and the question tile have negative values, so they can never equal a number
            // value of either variant.
            EXPECT_EQ(t[0]->value, -1);
            EXPECT_EQ(t[0]->name, AnsiString("rowny"));
            const bool plus = t[1]->value == -2;
            ASSERT_TRUE(plus || t[1]->value == -3);
            EXPECT_EQ(t[1]->name, AnsiString(plus ? "plus" : "minus"));
            const int base = NumberValue(v, 0);
            const int a = t[2]->value - base, b = t[3]->value - base, c = t[4]->value - base;
            // Must come before the names are compared, because NumberName would read outside the
            // word array for a term beyond 0..9.
            for (int term : {a, b, c})
                ASSERT_TRUE(term >= 0 && term <= 9) << term;
            EXPECT_EQ(c, plus ? a + b : a - b);
            EXPECT_EQ(t[2]->name, NumberName(v, a));
            EXPECT_EQ(t[3]->name, NumberName(v, b));
            EXPECT_EQ(t[4]->name, NumberName(v, c));
            for (int i = 0; i < 5; ++i)
                EXPECT_FALSE(t[i]->active) << "strip tile " << i;
            // The answer is compared in tile values, not plain numbers: a hidden 7 is 57 in the
            // digit variants.
            EXPECT_EQ(exercise->AnswerValue(), t[v.covered]->value);

            // Two columns of five, each tile the equals tile's width and 25 units below the last.
            const int step = t[0]->Width();
            for (int n = 0; n < 10; ++n) {
                const CLitCyf* tile = t[5 + n];
                EXPECT_EQ(tile->value, NumberValue(v, n));
                EXPECT_EQ(tile->name, NumberName(v, n));
                EXPECT_TRUE(tile->active);
                EXPECT_EQ(tile->boardRect.left, static_cast<int>(L + (n < 5 ? 190 : 950) * s)) << n;
                // Each top is worked out from the tile above, already cut to a whole pixel, so
                // rounding adds up as it does in the exercise. Number 5 starts the second column
                // at the top again; number 6 is measured from t[10].
                const int top = n % 5 == 0
                                    ? static_cast<int>(T + 138 * s)
                                    : static_cast<int>(t[4 + n]->boardRect.top + step + 25 * s);
                EXPECT_EQ(tile->boardRect.top, top) << n;
                // Restart puts the tiles back on these positions, so they must match the columns
                // from the beginning.
                EXPECT_EQ(exercise->startPositions[5 + n].x, tile->boardRect.left);
                EXPECT_EQ(exercise->startPositions[5 + n].y, tile->boardRect.top);
            }
            const CLitCyf* question = exercise->questionTile;
            EXPECT_EQ(question->value, -4);
            EXPECT_EQ(question->name, AnsiString("niewiadoma"));
            EXPECT_FALSE(question->active);
            EXPECT_TRUE(question->Visible());
            EXPECT_EQ(question->frame, ramkaYellow);
            // Stops at the first seed that fails, so one layout error is not reported again for
            // every remaining seed and variant.
            if (HasFailure())
                return;
        }
    }
}

// Works out the strip's geometry from the picture files of the current design and compares the
// shown exercise with it.
TEST_P(EquationTest, TheStripCarriesTheEquationWithTheQuestionTileOnTheCoveredTerm) {
    const double s = layoutScale;
    TBitmap left, middle;
    left.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
    middle.LoadFromFile(AnsiString("Data\\Res\\srodek") + SizeSuffix() + "_W.xbi");
    const int x = static_cast<int>(layoutRect.left + 265 * s);
    // The strip stands on the bottom edge of the design area, so its top depends on the height of
    // the left piece.
    const int y = layoutRect.top + designHeight - left.Height();
    // The equation begins after the left end piece; each of its five parts then takes one middle
    // piece.
    const int firstSegment = x + left.Width();
    const int top = static_cast<int>(y + 15 * s);
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        std::unique_ptr<CMissingTerm> exercise = Shown(v, 5);
        // Left to right: a, operator, b, equals sign, c.
        const int bySegment[5] = {2, 1, 3, 0, 4};
        // Tile order differs from reading order: the equals sign is tile 0 but stands in segment
        // 3, so its left edge is firstSegment plus three middle widths plus the scaled margin.
        for (int k = 0; k < 5; ++k) {
            const CLitCyf* tile = exercise->tiles[bySegment[k]];
            EXPECT_EQ(tile->boardRect.left,
                      static_cast<int>(firstSegment + k * middle.Width() + 5 * s))
                << k;
            EXPECT_EQ(tile->boardRect.top, top) << k;
            EXPECT_EQ(exercise->startPositions[bySegment[k]].x, tile->boardRect.left);
            EXPECT_EQ(exercise->startPositions[bySegment[k]].y, top);
        }
        const TRect& covered = exercise->tiles[v.covered]->boardRect;
        EXPECT_EQ(exercise->questionTile->boardRect, covered);
        // Index 15 is the question tile's entry, and it must follow the covered term.
        EXPECT_EQ(exercise->startPositions[15].x, covered.left);
        EXPECT_EQ(exercise->startPositions[15].y, covered.top);
        EXPECT_TRUE(ShowsPicture(screen, covered, exercise->questionTile->Picture()));
        // The other terms stay in view.
        for (int i : {2, 3, 4}) {
            // The covered term is skipped because the question tile is drawn over its picture.
            if (i != v.covered) {
                EXPECT_TRUE(ShowsPicture(screen, exercise->tiles[i]->boardRect,
                                         exercise->tiles[i]->Picture()))
                    << i;
            }
        }
    }
}

// Follows one exercise through a wrong choice, a hint, the right choice, leaving and returning,
// and a new attempt. The steps build on each other, so the counters checked later depend on the
// earlier calls.
TEST_P(EquationTest, TheRightNumberCoversTheTermAndANewAttemptUncoversIt) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        std::unique_ptr<CMissingTerm> exercise = Shown(v, 8);
        const auto& tiles = exercise->tiles;
        const int answer = AnswerTile(*exercise);
        // Number tiles lie in order from index 5, so an answer value of 57 in a digit variant
        // means 5 + 57 - 50 = tile 12. This also catches a missing answer tile.
        ASSERT_EQ(answer, 5 + exercise->AnswerValue() - NumberValue(v, 0));
        // Tile 5 serves as the wrong number unless it is the answer, when tile 6 takes its place.
        const int wrong = answer == 5 ? 6 : 5;
        const TRect covered = tiles[v.covered]->boardRect;

        EXPECT_FALSE(exercise->Choose(wrong, false));
        EXPECT_EQ(exercise->stat.GetWrong(), 1);
        EXPECT_EQ(tiles[wrong]->frame, ramkaRed);
        EXPECT_TRUE(tiles[wrong]->active) << "a wrong number may be chosen again";
        // The covered tile carries the answer value but is not a number tile.
        EXPECT_FALSE(exercise->Choose(v.covered, false));
        // Both counters stay as they were, so choosing a strip tile is ignored rather than judged
        // as right or wrong.
        EXPECT_EQ(exercise->stat.GetWrong(), 1);
        EXPECT_EQ(exercise->stat.GetCorrect(), 0);
        EXPECT_EQ(tiles[v.covered]->frame, ramkaNone);

        // A hint only frames the answer and is counted; the exercise stays open, as the choice
        // that follows shows.
        exercise->Help();
        EXPECT_EQ(tiles[answer]->frame, ramkaBlue);
        EXPECT_EQ(exercise->stat.GetHints(), 1);

        EXPECT_TRUE(exercise->Choose(answer, false));
        EXPECT_TRUE(exercise->finished);
        EXPECT_EQ(exercise->stat.GetCorrect(), 1);
        EXPECT_EQ(tiles[answer]->frame, ramkaGreen);
        // The chosen tile itself moves from its column onto the covered term's place and can't be
        // chosen again.
        EXPECT_EQ(tiles[answer]->boardRect, covered);
        EXPECT_FALSE(tiles[answer]->active);
        // The variants clear the place differently: with number words the question tile stays
        // visible but disabled, with digits it is hidden.
        if (v.numberWords) {
            EXPECT_TRUE(exercise->questionTile->Visible());
            EXPECT_FALSE(exercise->questionTile->Enabled());
        } else {
            EXPECT_FALSE(exercise->questionTile->Visible());
        }

        // Once solved nothing more is judged or hinted.
        EXPECT_FALSE(exercise->Choose(wrong, false));
        EXPECT_FALSE(exercise->Choose(answer, false));
        exercise->Help();
        EXPECT_EQ(exercise->stat.GetWrong(), 1);
        EXPECT_EQ(exercise->stat.GetCorrect(), 1);
        EXPECT_EQ(exercise->stat.GetHints(), 1);
        EXPECT_EQ(tiles[wrong]->frame, ramkaRed);
        EXPECT_EQ(tiles[answer]->frame, ramkaGreen);

        // Left and shown again: the answered number lies on the covered place, in view.
        exercise->SuspendScheme(vehicle.get());
        // Resuming enables the question tile again, even in the word variant where solving had
        // disabled it. The answer's picture must still be the one seen on the covered place.
        exercise->ResumeScheme(&background, &screen, &scene, vehicle.get());
        EXPECT_TRUE(exercise->questionTile->Enabled());
        EXPECT_TRUE(ShowsPicture(screen, covered, tiles[answer]->Picture()));
        EXPECT_FALSE(ShowsPicture(screen, covered, exercise->questionTile->Picture()));

        exercise->Restart(nullptr);
        EXPECT_FALSE(exercise->finished);
        // The solved attempt is kept and a second one is opened; since the first was finished,
        // nothing is counted as unfinished.
        EXPECT_EQ(exercise->stat.attempts.size(), 2u);
        EXPECT_EQ(exercise->stat.unfinished, 0);
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(tiles[i]->boardRect.left, exercise->startPositions[i].x) << i;
            EXPECT_EQ(tiles[i]->boardRect.top, exercise->startPositions[i].y) << i;
            EXPECT_EQ(tiles[i]->frame, ramkaNone) << i;
            // Only the number tiles become active again, including the answered one; the five
            // strip tiles stay inactive.
            EXPECT_EQ(tiles[i]->active, i >= 5) << i;
        }
        EXPECT_TRUE(exercise->questionTile->Visible());
        EXPECT_TRUE(exercise->questionTile->Enabled());
        EXPECT_EQ(exercise->questionTile->boardRect, covered);
        EXPECT_TRUE(ShowsPicture(screen, covered, exercise->questionTile->Picture()));
        EXPECT_TRUE(ShowsPicture(screen, tiles[answer]->boardRect, tiles[answer]->Picture()))
            << "the answered number is back in its column";
    }
}

// Walks one full scan cycle, chooses the answer through the scan, then walks on to see that the
// answered tile is left out.
TEST_P(EquationTest, ScanTakesThePictureAndTheNumbersAndEndsTheCycleOnTheLastActive) {
    std::unique_ptr<CMissingTerm> exercise = Shown(kVariants[1], 30);
    const auto& tiles = exercise->tiles;
    const int answer = AnswerTile(*exercise);
    // Tile 14 carries the number 9 and is expected to end both cycles. If it were the answer it
    // would become inactive and the second cycle would end earlier.
    ASSERT_NE(answer, 14) << "the seed should leave 9 unanswered";
    const int wrong = answer == 5 ? 6 : 5;
    // Leaves a red frame behind, so the test can see that the passing highlight removes it.
    exercise->Choose(wrong, false);

    // The picture, then the number tiles; the strip's tiles are never highlighted.
    std::vector<int> visited;
    // Eleven steps make one cycle: the picture and the ten number tiles.
    for (int step = 0; step < 11; ++step) {
        // ScanStep reports true on the step that lands on the last active tile, not on the step
        // after it.
        const bool cycleEnd = exercise->ScanStep();
        const int entry = exercise->scanOrder[exercise->scanPos];
        visited.push_back(entry);
        EXPECT_EQ(cycleEnd, entry == 14) << entry;
        // A negative entry stands for the picture; it has no rectangle and can't be chosen, so the
        // tile checks below must be skipped.
        if (entry < 0) {
            EXPECT_EQ(exercise->ScannedRect(), nullptr);
            EXPECT_FALSE(exercise->ActivateScanned()) << "the picture only speaks";
            EXPECT_FALSE(exercise->PresentScanned());
            continue;
        }
        EXPECT_EQ(tiles[entry]->frame, ramkaOrange);
        // ScannedRect hands over a rectangle the caller must delete, hence the unique_ptr.
        std::unique_ptr<TRect> rect(exercise->ScannedRect());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(*rect, Bounds(tiles[entry]->Left(), tiles[entry]->Top(), tiles[entry]->Width(),
                                tiles[entry]->Height()));
        // Entry 5 follows the picture, which has no tile frame to clear, so the check starts with
        // the next tile.
        if (entry > 5) {
            EXPECT_EQ(tiles[entry - 1]->frame, ramkaNone) << "highlight left behind";
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{-1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(tiles[wrong]->frame, ramkaNone) << "the highlight took the red frame away";
    std::vector<int> order{-1};
    for (int i = 0; i < 15; ++i)
        order.push_back(i);
    // The order holds the strip tiles 0 to 4 as well; they are passed over while stepping because
    // they are inactive, not because they are left out of the list.
    EXPECT_EQ(std::vector<int>(exercise->scanOrder.begin(), exercise->scanOrder.end()), order);

    EXPECT_TRUE(exercise->PresentScanned()) << "the highlighted number says itself";
    // On to the answer and choose it.
    while (exercise->scanOrder[exercise->scanPos] != answer)
        exercise->ScanStep();
    // Activating the highlighted tile has the effect of choosing it, so the exercise is solved
    // from here on.
    EXPECT_TRUE(exercise->ActivateScanned());
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->ScannedRect(), nullptr) << "the answered tile is no choice any more";
    // The next cycle passes over the answered tile, which keeps its green frame.
    std::vector<int> after;
    bool cycleEnd = false;
    while (!cycleEnd) {
        cycleEnd = exercise->ScanStep();
        after.push_back(exercise->scanOrder[exercise->scanPos]);
        // Ends the test with a failure if the cycle never reports its end, instead of looping for
        // ever.
        ASSERT_LT(after.size(), 20u);
    }
    EXPECT_EQ(after.back(), 14);
    EXPECT_EQ(std::count(after.begin(), after.end(), answer), 0);
    EXPECT_EQ(tiles[answer]->frame, ramkaGreen);

    // The first stop removes the highlight and resets the position to -1. A second stop returns
    // false because no scan is running, and activating then does nothing.
    EXPECT_TRUE(exercise->ScanStop());
    EXPECT_EQ(tiles[14]->frame, ramkaNone);
    EXPECT_EQ(exercise->scanPos, -1);
    EXPECT_FALSE(exercise->ScanStop());
    EXPECT_FALSE(exercise->ActivateScanned());
}

TEST_P(EquationTest, TheStripStopsTheVehicleAndOnlyNumbersAreTouched) {
    std::unique_ptr<CMissingTerm> exercise = Shown(kVariants[0], 12);
    const auto& tiles = exercise->tiles;
    const int w = vehicle->width, h = vehicle->height;
    // The vehicle half over the top edge of a tile, in its middle (nothing lies just above).
    auto over = [&](const CLitCyf* tile) {
        // Centres the vehicle on the tile and lets its lower half reach over the tile's top edge.
        PutVehicle(*vehicle, tile->boardRect.left + (tile->Width() - w) / 2,
                   tile->boardRect.top - h / 2);
    };
    struct Case {
        int tile;
        int state;
    };
    // State -1 is expected on strip tiles, which block the vehicle, and 1 on number tiles, which
    // it can touch.
    for (const Case c : {Case{0, -1}, Case{2, -1}, Case{4, -1}, Case{5, 1}, Case{12, 1}}) {
        SCOPED_TRACE(c.tile);
        over(tiles[c.tile]);
        const TRect before = vehicle->rect;
        // The two arguments shift the tested position from where the vehicle stands; zero tests
        // the present place.
        const HitTestResult hit = exercise->HitTest(0, 0);
        EXPECT_EQ(hit.index, c.tile);
        EXPECT_EQ(hit.state, c.state);
        EXPECT_EQ(vehicle->rect, before) << "the test does not move the vehicle";
        const NearResult near = exercise->HitTestHere();
        // HitTestHere reports touchable tiles only: over a strip tile it finds nothing and gives
        // index -1, although HitTest names the tile.
        EXPECT_EQ(near.found, c.state == 1);
        EXPECT_EQ(near.index, c.state == 1 ? c.tile : -1);
    }
    // Four vehicle widths to the left of a number there is nothing.
    over(tiles[7]);
    EXPECT_EQ(exercise->HitTest(-4 * w, 0).state, 0);
    // Without the shift the same vehicle position does hit the tile, so the zero above comes from
    // the shift alone.
    EXPECT_EQ(exercise->HitTest(0, 0).state, 1);

    // The start corner lies in the play area, clear of every tile.
    const double s = layoutScale;
    // The start corner is drawn at random, so several seeds are tried.
    for (unsigned seed = 0; seed < 20; ++seed) {
        GameSrand(seed);
        const TPoint p = exercise->FigureStart(vehicle.get());
        SCOPED_TRACE(testing::Message() << "seed " << seed << " at " << p.x << "," << p.y);
        EXPECT_GT(p.x, exercise->playArea.left);
        EXPECT_LT(p.x, exercise->playArea.right - w * s);
        EXPECT_GT(p.y, exercise->playArea.top);
        EXPECT_LT(p.y, exercise->playArea.bottom - h * s);
        for (const CLitCyf* tile : tiles) {
            const TRect& r = tile->boardRect;
            // Widening the tile by the vehicle's size turns the overlap test into a test of one
            // corner. With a tile from 200 to 300 and a vehicle 50 wide, any x from 150 to 300
            // counts as touching, edges included.
            EXPECT_FALSE(r.left - w <= p.x && p.x <= r.right && r.top - h <= p.y &&
                         p.y <= r.bottom);
        }
    }
}

// Takes away first the question tile's picture and then the strip's pieces, and expects the same
// error from both.
TEST_P(EquationTest, MissingPicturesFailWithTheResourceErrorAndLeaveNothingBehind) {
    // Picture libraries without the question tile, the last tile the set-up makes.
    const fs::path lib = Scratch() / "Lib";
    for (const char* name : {"KSEN", "MIV", "VRD"}) {
        fs::create_directories(lib / name);
        // Links every file except those whose name begins with niewiadoma; rfind with position 0
        // can match only at the start of the name.
        for (const auto& entry :
             fs::directory_iterator(fs::path(TRELVISTANO_GAME_DIR) / "Lib" / name))
            if (entry.path().filename().string().rfind("niewiadoma", 0) != 0)
                fs::create_symlink(entry.path(), lib / name / entry.path().filename());
    }
    SetPictureLibraryRootForTesting(lib.string());
    // Tiles and the picture belong to the game form until they are deleted.
    const int componentsBefore = game->ComponentCount();
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        try {
            // The constructor throws before the unique_ptr receives anything, so the tiles already
            // made can only be deleted by the set-up itself.
            std::unique_ptr<CMissingTerm> exercise(Make(v, 4));
            ADD_FAILURE() << "the set-up should fail";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 1);
            EXPECT_EQ(error.text, AnsiString(kBrakZasobow));
        }
        EXPECT_EQ(game->ComponentCount(), componentsBefore) << "every tile made was deleted";
    }

    // With the libraries whole the set-up succeeds; without the strip's pieces the strip fails.
    SetPictureLibraryRootForTesting("Lib");
    // Built while the game folder is still current, because the library root "Lib" is a relative
    // path.
    std::unique_ptr<CMissingTerm> exercise(Make(kVariants[2], 4));
    // The scratch folder holds only Lib, so the strip's pieces, looked up by relative path, are
    // not found when DrawStrip runs.
    fs::current_path(scratch);
    try {
        exercise->DrawStrip();
        ADD_FAILURE() << "the strip should fail";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.text, AnsiString(kBrakZasobow));
    }
    // Returns to the game folder before the exercise is destroyed and the scratch folder is
    // deleted.
    fs::current_path(TRELVISTANO_GAME_DIR);
}

// Runs every TEST_P above once per design, with names ending in w1024 and w1280; the plain TEST
// runs once.
INSTANTIATE_TEST_SUITE_P(BothDesigns, EquationTest, BothDesigns(), DesignName);
