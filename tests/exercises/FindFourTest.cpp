/*
 * Builds the digit, word and letter forms of the find-four exercise and drives them through their
 * common base CFindFourLike, once per screen design. The nine tiles have fixed roles by index: 0
 * is the hidden model, 1 to 4 are wrong, 5 to 8 copy the model. One test checks set-up against a
 * table of series, one plays an attempt from first display to restart, and one covers the
 * vehicle's start point. Set-up draws at random, so GameSrand has to run before Make for a
 * repeatable result, and FirstShow has to run before the strip places can be checked. The
 * exercises share the fixture's buffers, vehicle and game form.
 */
#include "CGraf.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat12.h"
#include "CSchemat15.h"
#include "CSchemat3_4a.h"
#include "Gra.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "Random.h"
#include "TApplication.h"
#include "TBitmap.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The numeric value is added to 20 for a seed in the playing test, so reordering the kinds changes
// what is drawn there.
enum class Kind { Digits, Words, Letters };

const char* KindName(Kind kind) {
    return kind == Kind::Digits ? "digits" : kind == Kind::Words ? "words" : "letters";
}

// Makes one exercise of the kind on the fixture's buffers.
using Maker = std::function<CFindFourLike*(CWybor)>;

// The exercise screen, with the classes under test made on it.
class FindFourTest : public ExerciseScreenTest {
protected:
    // The caller owns the result; the tests put it straight into a unique_ptr. A kind that is
    // neither Digits nor Words falls through to the letters class, so a new kind needs its own
    // branch before the last return.
    CFindFourLike* Make(Kind kind, CWybor settings) {
        if (kind == Kind::Digits)
            return new CSchemat3_4a(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                    vehicle.get(), settings, game);
        if (kind == Kind::Words)
            return new CSchemat12(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                  vehicle.get(), settings, game);
        return new CSchemat15(screen.Canvas(), background.Canvas(), scene.Canvas(),
                              vehicle.get(), settings, game);
    }
};

// The model codes a series can give, and the codes other tiles may have.
struct Series {
    Kind kind;
    // The codes combine like bits 1, 2 and 4, and the models of a combined code are the union of
    // its parts. Digits with 5 = 1 + 4 give {55, 57, 58} and {53, 54} together.
    std::int16_t gloski;
    std::set<int> models;
    // Only tiles 1 to 4 are checked against this set; the model and its copies are checked against
    // models.
    std::set<int> others;
};

const std::vector<Series>& AllSeries() {
    const std::set<int> digits{50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    // 44 is not in this set although it is a model of word series 4 and 5, so a wrong tile showing
    // 44 fails the test.
    const std::set<int> words{42, 43, 45, 46, 47, 48, 49};
    // Sibilant letters without the soft spellings 5..8: soft 1..4, hissing 9..12, hushing 13..16.
    const std::set<int> soft{1, 2, 3, 4}, hissing{9, 10, 11, 12}, hushing{13, 14, 15, 16};
    // The first set is taken by value, so the insertion extends a copy and the named sets stay as
    // they are. Codes present in both sets appear once.
    auto both = [](std::set<int> a, const std::set<int>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // Built on the first call and kept until the program ends, which is why a reference to it can
    // be returned.
    static const std::vector<Series> series{
        {Kind::Letters, 1, soft, soft},
        {Kind::Letters, 2, hissing, hissing},
        {Kind::Letters, 3, both(soft, hissing), both(soft, hissing)},
        {Kind::Letters, 4, hushing, hushing},
        {Kind::Letters, 5, both(soft, hushing), both(soft, hushing)},
        {Kind::Letters, 6, both(hissing, hushing), both(hissing, hushing)},
        {Kind::Letters, 7, both(soft, both(hissing, hushing)), both(soft, both(hissing, hushing))},
        {Kind::Digits, 1, {55, 57, 58}, digits},
        {Kind::Digits, 2, {50}, digits},
        {Kind::Digits, 3, {50, 55, 57, 58}, digits},
        {Kind::Digits, 4, {53, 54}, digits},
        {Kind::Digits, 5, {53, 54, 55, 57, 58}, digits},
        {Kind::Digits, 6, {50, 53, 54}, digits},
        {Kind::Digits, 7, {50, 53, 54, 55, 57, 58}, digits},
        {Kind::Words, 1, {45, 47, 48}, words},
        {Kind::Words, 4, {43, 44}, words},
        {Kind::Words, 5, {43, 44, 45, 47, 48}, words},
    };
    return series;
}

} // namespace

// Looks at the state right after construction, before anything is displayed. Each series is built
// at least 50 times, because both the values and the places are drawn.
TEST_P(FindFourTest, EverySetUpSucceedsWithTheModelHiddenAndFourCopiesPlacedApart) {
    const double s = layoutScale;
    const int vw = vehicle->width, vh = vehicle->height;
    // The spacing checks below are measured in vehicle sizes, so with a width of 0 they would
    // demand hardly any distance.
    ASSERT_GT(vw, 0);
    for (const Series& series : AllSeries()) {
        std::set<int> modelsSeen;
        // Enough rounds that every listed model comes up.
        const int rounds = std::max<int>(50, 10 * static_cast<int>(series.models.size()));
        for (int round = 0; round < rounds; ++round) {
            // Rounds number 120 at most (12 letter models times 10), well under 1000, so two codes
            // of one kind never share a seed: code 3 of the letters uses 3000 to 3079.
            GameSrand(1000 * series.gloski + round);
            SCOPED_TRACE(testing::Message() << KindName(series.kind) << " gloski " << series.gloski
                                            << " round " << round);
            CWybor settings;
            settings.gloski = series.gloski;
            std::unique_ptr<CFindFourLike> exercise(Make(series.kind, settings));
            // Asserted, not expected, because the code below indexes both lists up to 8 and
            // dereferences the picture.
            ASSERT_EQ(exercise->tiles.size(), 9u);
            ASSERT_EQ(exercise->positions.size(), 9u);
            ASSERT_NE(exercise->picture, nullptr);
            const bool letters = series.kind == Kind::Letters;
            EXPECT_EQ(exercise->instruction,
                      AnsiString(series.kind == Kind::Digits ? "S3_4a"
                                 : letters                   ? "S15"
                                                             : "S12"));

            const CLitCyf* model = exercise->tiles[0];
            EXPECT_TRUE(series.models.count(model->value)) << model->value;
            modelsSeen.insert(model->value);
            // The letter model is the red picture of its letter; its value stays the plain code.
            EXPECT_EQ(model->name,
                      CSuperSchemat::CodeName(model->value) + (letters ? "_red" : ""));
            EXPECT_FALSE(model->active);
            EXPECT_FALSE(model->Visible()) << "the model waits for its fade";
            // The offset is truncated to whole pixels before it is added to the picture's edge. At
            // a scale of 0.8, 16 units are 12.8 and count as 12.
            EXPECT_EQ(model->boardRect.left,
                      exercise->picture->screenRect.left + static_cast<int>(16 * s));
            EXPECT_EQ(model->boardRect.top,
                      exercise->picture->screenRect.top + static_cast<int>(16 * s));

            int right = 0;
            for (int i = 1; i < 9; ++i) {
                const CLitCyf* tile = exercise->tiles[i];
                EXPECT_TRUE(tile->active) << i;
                EXPECT_EQ(tile->name, CSuperSchemat::CodeName(tile->value)) << i;
                // A wrong tile must differ from the model in sound as well as in code, since
                // another code can stand for the same sound.
                if (i >= 5)
                    EXPECT_EQ(tile->value, model->value) << "tile " << i << " copies the model";
                else
                    EXPECT_TRUE(series.others.count(tile->value) && tile->value != model->value &&
                                !CSuperSchemat::SameSound(tile->value, model->value))
                        << "tile " << i << " value " << tile->value;
                // The comparison adds 0 or 1, so the total after the loop counts the right tiles
                // by value, whatever their index.
                right += tile->value == model->value;
                const TRect& r = tile->boardRect;
                EXPECT_EQ(exercise->positions[i].x, r.left);
                EXPECT_EQ(exercise->positions[i].y, r.top);
                EXPECT_GT(r.left, exercise->playArea.left);
                // Room kept free to the right of and below a tile's top left corner, in design
                // units; letters need 10 less.
                const double margin = letters ? 100 : 110;
                EXPECT_LT(r.left, exercise->playArea.right - margin * s);
                EXPECT_GT(r.top, exercise->playArea.top);
                EXPECT_LT(r.top, exercise->playArea.bottom - margin * s);
                // In its quarter: 1 top right, 2 bottom left, 3 bottom right, 0 top left.
                const bool rightHalf = r.left >= layoutRect.left + designWidth / 2;
                const bool bottomHalf = r.top >= layoutRect.top + designHeight / 2;
                // The remainder puts one wrong tile and one copy in every quarter: 1 and 5 top
                // right, 2 and 6 bottom left, 3 and 7 bottom right, 4 and 8 top left.
                EXPECT_EQ(rightHalf, i % 4 == 1 || i % 4 == 3) << i;
                EXPECT_EQ(bottomHalf, i % 4 == 2 || i % 4 == 3) << i;
                // Apart from every earlier tile, the model included, by the placement rule;
                // letters keep only one vehicle size on an earlier tile's right and below it.
                const double after = letters ? 1.0 : 1.1;
                for (int k = 0; k < i; ++k) {
                    const TRect& e = exercise->tiles[k]->boardRect;
                    // The range of left edges that count as too near, widened by one pixel at each
                    // end. For an earlier tile from 300 to 400 and a vehicle 50 wide it runs from
                    // 300 - 100 - 55 - 1 = 144 to 400 + 55 + 1 = 456, or 451 for letters. The
                    // earlier tile's own width is used for the new tile's. Being near on one axis
                    // alone is allowed.
                    const bool nearX = e.left - e.Width() - 1.1 * vw - 1 < r.left &&
                                       r.left < e.right + after * vw + 1;
                    const bool nearY = e.top - e.Height() - 1.1 * vh - 1 < r.top &&
                                       r.top < e.bottom + after * vh + 1;
                    EXPECT_FALSE(nearX && nearY) << "tile " << i << " too near tile " << k;
                }
            }
            EXPECT_EQ(right, 4) << "exactly four tiles are right";
            // Ends the whole test at the first bad round, so one fault is not reported again for
            // every later round and series.
            if (HasFailure())
                return;
        }
        EXPECT_EQ(modelsSeen, series.models) << "every listed model is drawn";
    }
}

// Plays one attempt per kind with default settings. Choose returns true only for the choice that
// completes the four, so the other calls expect false whether the tile was right or wrong.
TEST_P(FindFourTest, RightTilesGoToTheStripWrongOnesCountAndTheFourthFinishes) {
    const double s = layoutScale;
    for (Kind kind : {Kind::Digits, Kind::Words, Kind::Letters}) {
        SCOPED_TRACE(KindName(kind));
        GameSrand(20 + static_cast<int>(kind));
        std::unique_ptr<CFindFourLike> exercise(Make(kind, CWybor{}));
        exercise->FirstShow(&background, &screen, &scene);
        ASSERT_FALSE(exercise->stripPending) << "the first display places the strip";
        TBitmap leftEnd;
        leftEnd.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
        // The two scaled distances are truncated separately before the sum, so joining them into
        // one cast could move the expected place by a pixel.
        const int firstX = layoutRect.left + static_cast<int>(375 * s) + leftEnd.Width() +
                           static_cast<int>(5 * s);
        const int stripY =
            layoutRect.top + designHeight - leftEnd.Height() + static_cast<int>(15 * s);
        EXPECT_EQ(exercise->stripX, firstX);
        EXPECT_EQ(exercise->stripY, stripY);
        int nextX = firstX;

        EXPECT_FALSE(exercise->Choose(1, false));
        EXPECT_EQ(exercise->stat.GetWrong(), 1);
        EXPECT_EQ(exercise->stat.GetCorrect(), 0);
        EXPECT_EQ(exercise->tiles[1]->frame, ramkaRed);
        EXPECT_TRUE(exercise->tiles[1]->active) << "a wrong tile stays choosable";
        // The model carries the right value itself, so a comparison by value alone would accept
        // it. It is counted as a wrong choice.
        EXPECT_FALSE(exercise->Choose(0, false)) << "the hidden model is never right";
        EXPECT_EQ(exercise->stat.GetCorrect(), 0);
        EXPECT_EQ(exercise->stat.GetWrong(), 2);

        // The hint goes to the lowest copy not yet found, here tile 5, and is counted apart from
        // right and wrong choices.
        exercise->Help();
        EXPECT_EQ(exercise->tiles[5]->frame, ramkaBlue);
        EXPECT_EQ(exercise->stat.GetHints(), 1);

        // Choosing in index order lets nextX follow the strip: every placed tile moves it on by
        // its own width and a gap. found runs from 1 at tile 5 to 4 at tile 8, where the attempt
        // ends.
        for (int i = 5; i <= 8; ++i) {
            const bool done = exercise->Choose(i, false);
            EXPECT_EQ(done, i == 8) << "tile " << i;
            const CLitCyf* tile = exercise->tiles[i];
            EXPECT_FALSE(tile->active);
            // Digits and words keep a green frame in the strip; a letter stands there bare.
            EXPECT_EQ(tile->frame, kind == Kind::Letters ? ramkaNone : ramkaGreen);
            EXPECT_EQ(tile->boardRect.left, nextX) << "tile " << i << " in the next strip place";
            EXPECT_EQ(tile->boardRect.top, stripY);
            nextX += tile->Width() + static_cast<int>(25 * s);
            EXPECT_EQ(exercise->found, i - 4);
        }
        EXPECT_TRUE(exercise->finished);
        EXPECT_EQ(exercise->stat.GetCorrect(), 4);
        EXPECT_FALSE(exercise->Choose(8, false)) << "a placed tile cannot be chosen again";
        EXPECT_FALSE(exercise->Choose(2, false));
        EXPECT_EQ(exercise->stat.GetWrong(), 2) << "once finished a wrong tile counts nothing";
        EXPECT_EQ(exercise->stat.GetCorrect(), 4);

        // Closes the finished attempt and opens a second one in the statistics, then puts every
        // tile back at the place recorded during set-up.
        exercise->Restart(nullptr);
        EXPECT_FALSE(exercise->finished);
        EXPECT_EQ(exercise->found, 0);
        EXPECT_EQ(exercise->stat.attempts.size(), 2u);
        EXPECT_EQ(exercise->stat.unfinished, 0) << "the closed attempt was finished";
        for (int i = 0; i < 9; ++i) {
            const CLitCyf* tile = exercise->tiles[i];
            EXPECT_EQ(tile->boardRect.left, exercise->positions[i].x) << i;
            EXPECT_EQ(tile->boardRect.top, exercise->positions[i].y) << i;
            EXPECT_EQ(tile->frame, ramkaNone) << i;
            EXPECT_EQ(tile->active, i > 0) << i;
        }
        EXPECT_EQ(exercise->stripX, firstX) << "the strip starts again at its first place";
    }
}

// FigureStart draws points until one fits, so a play area without room needs a way out of the
// loop: the corner one pixel inside the top left.
TEST_P(FindFourTest, VehicleStartFallsBackInsideAPlayAreaWithNoRoom) {
    GameSrand(3);
    std::unique_ptr<CFindFourLike> exercise(Make(Kind::Digits, CWybor{}));
    const TPoint normal = exercise->FigureStart(vehicle.get());
    EXPECT_GT(normal.x, exercise->playArea.left);
    EXPECT_GT(normal.y, exercise->playArea.top);
    // Narrower than the vehicle: no drawn point is accepted, and the draws end.
    const TRect& p = exercise->playArea;
    // p refers to the very rectangle being assigned. Rect builds the new value from the old
    // corners first, and from then on p shows the shrunken area.
    exercise->playArea = Rect(p.left, p.top, p.left + vehicle->width / 2, p.top + vehicle->height / 2);
    const TPoint fallback = exercise->FigureStart(vehicle.get());
    EXPECT_EQ(fallback.x, exercise->playArea.left + 1);
    EXPECT_EQ(fallback.y, exercise->playArea.top + 1);
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, FindFourTest, BothDesigns(), DesignName);
