#include "CBlad.h"
#include "CGraf.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "COrderTiles.h"
#include "CSchemat1.h"
#include "CSchemat2.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "Random.h"
#include "TBitmap.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Twin { Numbers, Letters };

// One way the factory can make an exercise: the class and its two flags.
struct Setting {
    Twin twin;
    bool random;
    bool ascending;
};

std::string Describe(const Setting& s) {
    return std::string(s.twin == Twin::Numbers ? "numbers" : "letters") +
           (s.random ? " random" : " consecutive") + (s.ascending ? " ascending" : " descending");
}

const std::vector<Setting>& AllSettings() {
    static const std::vector<Setting> all = {
        {Twin::Numbers, false, true}, {Twin::Numbers, false, false}, {Twin::Numbers, true, true},
        {Twin::Numbers, true, false}, {Twin::Letters, false, true},  {Twin::Letters, false, false},
        {Twin::Letters, true, true},  {Twin::Letters, true, false},
    };
    return all;
}

// The picture a tile of the value shows: the number words, and the alphabet without q, v, x.
std::string PictureOf(Twin twin, int value) {
    static const std::vector<std::string> words = {"zero", "jeden", "dwa",    "trzy",  "cztery",
                                                   "piec", "szesc", "siedem", "osiem", "dziewiec"};
    static const std::string letters = "abcdefghijklmnoprstuwyz";
    if (twin == Twin::Numbers)
        return words.at(value);
    return std::string(1, letters.at(value));
}

// The tile indexes in the order the child must take them after the first one.
std::vector<int> AnswerOrder(bool ascending) {
    return ascending ? std::vector<int>{1, 2, 3, 4, 5} : std::vector<int>{4, 3, 2, 1, 0};
}

// Symbolic links to every file of the game folder in a scratch folder, except the omitted
// paths; the folders in open are real, so that something inside them can be left out.
void MirrorWithout(const fs::path& from, const fs::path& to, const fs::path& rel,
                   const std::function<bool(const fs::path&)>& omit,
                   const std::set<fs::path>& open) {
    fs::create_directories(to / rel);
    for (const auto& entry : fs::directory_iterator(from / rel)) {
        const fs::path child = rel / entry.path().filename();
        if (omit(child))
            continue;
        if (open.count(child))
            MirrorWithout(from, to, child, omit, open);
        else
            fs::create_symlink(entry.path(), to / child);
    }
}

class OrderingTest : public ExerciseScreenTest {
protected:
    void TearDown() override {
        if (!scratch.empty()) {
            fs::current_path(TRELVISTANO_GAME_DIR);
            SetPictureLibraryRootForTesting("Lib");
            fs::remove_all(scratch);
        }
        ExerciseScreenTest::TearDown();
    }

    std::unique_ptr<COrderTiles> Make(const Setting& s) {
        CWybor settings;
        if (s.twin == Twin::Numbers)
            return std::make_unique<CSchemat1>(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                               vehicle.get(), s.random, s.ascending, settings,
                                               game);
        return std::make_unique<CSchemat2>(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                           vehicle.get(), s.random, s.ascending, settings, game);
    }

    // Made from the seed and shown for the first time.
    std::unique_ptr<COrderTiles> Shown(const Setting& s, int seed) {
        GameSrand(seed);
        auto exercise = Make(s);
        exercise->FirstShow(&background, &screen, &scene);
        return exercise;
    }

    // The strip's first place: 25 design units after the left end, which starts at design
    // x 200 and stands on the layout's bottom edge, and 15 below its top.
    TPoint FirstPlace() const {
        const double s = layoutScale;
        TBitmap leftEnd;
        leftEnd.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
        return {layoutRect.left + static_cast<int>(200 * s) + leftEnd.Width() +
                    static_cast<int>(25 * s),
                layoutRect.top + designHeight - leftEnd.Height() + static_cast<int>(15 * s)};
    }

    // The left edge of strip place n (0 the first), all tiles being of one width.
    int PlaceX(int n, int tileWidth) const {
        return FirstPlace().x + n * (tileWidth + static_cast<int>(25 * layoutScale));
    }

    // The vehicle placed so that a point its mask covers lies on the middle of the tile's left
    // edge: it touches the tile.
    void PutVehicleOn(const CLitCyf* tile) {
        vehicle->rect = Rect(0, 0, vehicle->width, vehicle->height);
        const TPoint hot = vehicle->HotSpot();
        ASSERT_TRUE(vehicle->CoversPoint(hot.x, hot.y));
        const int x = tile->boardRect.left - hot.x;
        const int y = tile->boardRect.top + tile->boardRect.Height() / 2 - hot.y;
        vehicle->rect = Rect(x, y, x + vehicle->width, y + vehicle->height);
    }

    // Works in a copy of the game folder that lacks what omit names.
    void UseGameFolderWithout(const std::function<bool(const fs::path&)>& omit,
                              const std::set<fs::path>& open) {
        scratch = fs::temp_directory_path() / ("ordering-test-" + std::to_string(getpid()) + "-" +
                                               std::to_string(GetParam().width));
        fs::remove_all(scratch);
        MirrorWithout(TRELVISTANO_GAME_DIR, scratch, "", omit, open);
        fs::current_path(scratch);
        SetPictureLibraryRootForTesting("Lib");
    }

    fs::path scratch;
};

} // namespace

TEST_P(OrderingTest, EverySetUpOrdersSixValuesAndScattersTheTilesAboveTheStrip) {
    const double s = layoutScale;
    const int vw = vehicle->width, vh = vehicle->height;
    ASSERT_GT(vw, 0);
    for (const Setting& setting : AllSettings()) {
        const bool numbers = setting.twin == Twin::Numbers;
        const int valueCount = numbers ? 10 : 23;
        std::set<int> valuesSeen, firstValuesSeen;
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(Describe(setting) + " round " + std::to_string(round));
            GameSrand(500 + round);
            const auto exercise = Make(setting);
            ASSERT_EQ(exercise->tiles.size(), 6u);
            ASSERT_EQ(exercise->values.size(), 6u);
            ASSERT_EQ(exercise->startPositions.size(), 6u);
            ASSERT_NE(exercise->picture, nullptr);
            EXPECT_EQ(exercise->instruction.str(),
                      std::string(numbers ? "S1" : "S2") + (setting.ascending ? "a" : "b"));
            EXPECT_TRUE(exercise->firstDraw);
            EXPECT_EQ(exercise->expected, setting.ascending ? 1 : 4);

            // Distinct values in ascending order, each tile carrying its own value and picture.
            for (int i = 0; i < 6; ++i) {
                const CLitCyf* tile = exercise->tiles[i];
                const int value = exercise->values[i];
                EXPECT_EQ(tile->value, value) << i;
                ASSERT_GE(value, 0);
                ASSERT_LT(value, valueCount);
                EXPECT_EQ(tile->name.str(), PictureOf(setting.twin, value)) << i;
                if (i > 0) {
                    EXPECT_LT(exercise->values[i - 1], value) << i;
                }
                if (!setting.random) {
                    EXPECT_EQ(value, exercise->values[0] + i) << "consecutive values";
                }
                valuesSeen.insert(value);
                // The first tile of the order is placed already; the others wait to be chosen.
                EXPECT_EQ(tile->active, i != (setting.ascending ? 0 : 5)) << i;
            }
            if (!setting.random) {
                // Never 0 nor the letter a; the last value is at most 9 or z.
                EXPECT_GE(exercise->values[0], 1);
                EXPECT_LE(exercise->values[0], numbers ? 4 : 17);
                firstValuesSeen.insert(exercise->values[0]);
            }

            // Start places: inside the play area less 110 design units, each tile in its
            // quarter, above the strip, clear by 1.3 vehicle sizes of every earlier tile.
            const CLitCyf* first = exercise->tiles[0];
            const double stripTop =
                numbers
                    ? layoutRect.top + designHeight - first->Height()
                    : static_cast<int>(layoutRect.top + designHeight - 10 * s - first->Height()) -
                          first->Width() - 5 * s;
            for (int i = 0; i < 6; ++i) {
                const TRect& r = exercise->tiles[i]->boardRect;
                EXPECT_EQ(exercise->startPositions[i].x, r.left) << i;
                EXPECT_EQ(exercise->startPositions[i].y, r.top) << i;
                EXPECT_GT(r.left, exercise->playArea.left) << i;
                EXPECT_LT(r.left, exercise->playArea.right - 110 * s) << i;
                EXPECT_GT(r.top, exercise->playArea.top) << i;
                EXPECT_LT(r.top, exercise->playArea.bottom - 110 * s) << i;
                EXPECT_LT(r.top, numbers ? stripTop - 110 * s : stripTop) << i;
                const bool rightHalf = r.left >= layoutRect.left + designWidth / 2;
                const bool bottomHalf = r.top >= layoutRect.top + designHeight / 2;
                EXPECT_EQ(rightHalf, i % 4 == 1 || i % 4 == 3) << i;
                EXPECT_EQ(bottomHalf, i % 4 >= 2) << i;
                for (int k = 0; k < i; ++k) {
                    const TRect& e = exercise->tiles[k]->boardRect;
                    const bool nearX = e.left - e.Width() - 1.3 * vw - 1 < r.left &&
                                       r.left < e.right + 1.3 * vw + 1;
                    const bool nearY = e.top - e.Height() - 1.3 * vh - 1 < r.top &&
                                       r.top < e.bottom + 1.3 * vh + 1;
                    EXPECT_FALSE(nearX && nearY) << "tile " << i << " too near tile " << k;
                }
            }
            if (HasFailure())
                return;
        }
        if (setting.random) {
            std::set<int> all;
            for (int v = 0; v < valueCount; ++v)
                all.insert(v);
            EXPECT_EQ(valuesSeen, all) << Describe(setting) << ": every value can be drawn";
        } else if (numbers) {
            EXPECT_EQ(firstValuesSeen, (std::set<int>{1, 2, 3, 4})) << Describe(setting);
        }
    }
}

// The first display puts the first tile of the order onto the strip's first place and leaves
// the others where they started; showing the exercise again moves nothing.
TEST_P(OrderingTest, TheFirstDisplayPlacesTheFirstTileAndAResumeMovesNothing) {
    const TPoint first = FirstPlace();
    for (const Setting& setting :
         {Setting{Twin::Numbers, false, true}, Setting{Twin::Numbers, true, false},
          Setting{Twin::Letters, false, false}, Setting{Twin::Letters, true, true}}) {
        SCOPED_TRACE(Describe(setting));
        const auto exercise = Shown(setting, 7);
        const int onStrip = setting.ascending ? 0 : 5;
        CLitCyf* placed = exercise->tiles[onStrip];
        EXPECT_FALSE(exercise->firstDraw);
        EXPECT_EQ(placed->boardRect.left, first.x);
        EXPECT_EQ(placed->boardRect.top, first.y);
        EXPECT_EQ(exercise->stripY, first.y);
        EXPECT_EQ(exercise->nextX, PlaceX(1, placed->Width()));
        // It is drawn there, on the strip.
        const int cx = placed->boardRect.left + placed->Width() / 2;
        const int cy = placed->boardRect.top + placed->Height() / 2;
        EXPECT_EQ(screen.Canvas()->GetPixel(cx, cy),
                  const_cast<TBitmap*>(placed->Picture())
                      ->Canvas()
                      ->GetPixel(placed->Width() / 2, placed->Height() / 2));
        for (int i = 0; i < 6; ++i) {
            if (i == onStrip)
                continue;
            EXPECT_EQ(exercise->tiles[i]->boardRect.left, exercise->startPositions[i].x) << i;
            EXPECT_EQ(exercise->tiles[i]->boardRect.top, exercise->startPositions[i].y) << i;
        }

        std::vector<TRect> before;
        for (const CLitCyf* tile : exercise->tiles)
            before.push_back(tile->boardRect);
        const int nextX = exercise->nextX;
        exercise->SuspendScheme(vehicle.get());
        exercise->ResumeScheme(&background, &screen, &scene, vehicle.get());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(exercise->tiles[i]->boardRect, before[i]) << i;
        EXPECT_EQ(exercise->nextX, nextX);
    }
}

// Tiles out of turn count as wrong every time and keep their red frame until the next right
// answer; a hint marks the tile that comes next; each right tile glides into the next place;
// the fifth right answer finishes. Once finished nothing counts.
TEST_P(OrderingTest, TheTilesAreTakenInOrderUntilAllSixStandOnTheStrip) {
    const TPoint first = FirstPlace();
    for (const Setting& setting :
         {Setting{Twin::Numbers, false, true}, Setting{Twin::Letters, true, false}}) {
        SCOPED_TRACE(Describe(setting));
        const auto exercise = Shown(setting, 11);
        const std::vector<int> order = AnswerOrder(setting.ascending);
        const int width = exercise->tiles[0]->Width();

        // Out of turn: the tile after the next one.
        CLitCyf* early = exercise->tiles[order[1]];
        EXPECT_FALSE(exercise->Choose(order[1], false));
        EXPECT_EQ(early->frame, ramkaRed);
        EXPECT_TRUE(early->active);
        EXPECT_FALSE(exercise->Block(order[1])) << "a wrong tile is not locked";
        EXPECT_FALSE(exercise->Choose(order[1], false));
        EXPECT_EQ(exercise->stat.GetWrong(), 2) << "pressing against it again counts again";
        EXPECT_EQ(exercise->stat.GetCorrect(), 0);
        for (int outside : {-1, 6})
            EXPECT_FALSE(exercise->Choose(outside, false));
        EXPECT_EQ(exercise->stat.GetWrong(), 2) << "no tile outside the list is judged";

        exercise->Help();
        EXPECT_EQ(exercise->stat.GetHints(), 1);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(exercise->tiles[i]->frame == ramkaBlue, i == order[0]) << i;

        for (int k = 0; k < 5; ++k) {
            CLitCyf* tile = exercise->tiles[order[k]];
            EXPECT_EQ(exercise->Choose(order[k], false), k == 4) << "answer " << k;
            EXPECT_FALSE(tile->active);
            EXPECT_EQ(tile->boardRect.left, PlaceX(k + 1, width)) << "answer " << k;
            EXPECT_EQ(tile->boardRect.top, first.y) << "answer " << k;
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(exercise->tiles[i]->frame, ramkaNone) << "a right answer clears " << i;
            if (k == 1) {
                // The hint follows the order.
                exercise->Help();
                EXPECT_EQ(exercise->tiles[order[2]]->frame, ramkaBlue);
                exercise->Choose(order[4], false);
                EXPECT_EQ(exercise->tiles[order[4]]->frame, ramkaRed);
            }
        }
        EXPECT_TRUE(exercise->finished);
        EXPECT_EQ(exercise->stat.GetCorrect(), 5);
        EXPECT_EQ(exercise->stat.GetWrong(), 3);
        EXPECT_EQ(exercise->stat.GetHints(), 2);
        // Only the number twin stops its clock on completion.
        EXPECT_EQ(exercise->stat.timing, setting.twin == Twin::Letters);

        for (int i = 0; i < 6; ++i)
            EXPECT_FALSE(exercise->Choose(i, false)) << i;
        exercise->Help();
        EXPECT_EQ(exercise->stat.GetCorrect(), 5);
        EXPECT_EQ(exercise->stat.GetWrong(), 3) << "once finished nothing counts";
        EXPECT_EQ(exercise->stat.GetHints(), 2) << "no hint once finished";
        for (int i = 0; i < 6; ++i)
            EXPECT_NE(exercise->tiles[i]->frame, ramkaRed) << i;
    }
}

// Restart in the middle: every tile back at its start place, the first of the order back on
// the first strip place, and the next right answer goes to the second place again.
TEST_P(OrderingTest, RestartAfterTwoAnswersStartsTheStripAgain) {
    const TPoint first = FirstPlace();
    for (const Setting& setting :
         {Setting{Twin::Letters, false, true}, Setting{Twin::Numbers, true, false}}) {
        SCOPED_TRACE(Describe(setting));
        const auto exercise = Shown(setting, 5);
        const std::vector<int> order = AnswerOrder(setting.ascending);
        const int onStrip = setting.ascending ? 0 : 5;
        const int width = exercise->tiles[0]->Width();
        exercise->Choose(order[0], false);
        exercise->Choose(order[1], false);
        exercise->Choose(order[3], false); // a red frame
        exercise->Help();
        ASSERT_EQ(exercise->stat.GetCorrect(), 2);

        exercise->Restart(nullptr);
        EXPECT_FALSE(exercise->finished);
        EXPECT_EQ(exercise->stat.attempts.size(), 2u);
        EXPECT_EQ(exercise->stat.unfinished, 1);
        EXPECT_EQ(exercise->stat.GetCorrect(), 0);
        EXPECT_EQ(exercise->expected, setting.ascending ? 1 : 4);
        EXPECT_FALSE(exercise->firstDraw) << "Restart draws the strip";
        EXPECT_EQ(exercise->nextX, PlaceX(1, width));
        for (int i = 0; i < 6; ++i) {
            const CLitCyf* tile = exercise->tiles[i];
            EXPECT_EQ(tile->frame, ramkaNone) << i;
            EXPECT_EQ(tile->active, i != onStrip) << i;
            const TPoint at =
                i == onStrip ? first
                             : TPoint{exercise->startPositions[i].x, exercise->startPositions[i].y};
            EXPECT_EQ(tile->boardRect.left, at.x) << i;
            EXPECT_EQ(tile->boardRect.top, at.y) << i;
        }

        // The vehicle starts inside the play area less its size, clear of every tile.
        const double factor = setting.twin == Twin::Letters ? layoutScale : 1.0;
        const TRect& v = vehicle->rect;
        EXPECT_EQ(v.Width(), vehicle->width);
        EXPECT_GT(v.left, exercise->playArea.left);
        EXPECT_LT(v.left, exercise->playArea.right - factor * vehicle->width);
        EXPECT_GT(v.top, exercise->playArea.top);
        EXPECT_LT(v.top, exercise->playArea.bottom - factor * vehicle->height);
        for (const CLitCyf* tile : exercise->tiles) {
            const TRect& r = tile->boardRect;
            EXPECT_FALSE(r.left - vehicle->width <= v.left && v.left <= r.right &&
                         r.top - vehicle->height <= v.top && v.top <= r.bottom);
        }

        EXPECT_FALSE(exercise->Choose(order[1], false)) << "the order starts again";
        EXPECT_EQ(exercise->stat.GetWrong(), 1);
        EXPECT_FALSE(exercise->Choose(order[0], false));
        EXPECT_EQ(exercise->stat.GetCorrect(), 1);
        EXPECT_EQ(exercise->tiles[order[0]]->boardRect.left, PlaceX(1, width));
    }
}

TEST_P(OrderingTest, ScanAndVehicleReachOnlyTheTilesStillToBePlaced) {
    const Setting setting{Twin::Letters, true, false};
    const auto exercise = Shown(setting, 9);
    const int onStrip = 5;

    // The picture first, then the five waiting tiles by their left edges.
    std::vector<int> visited;
    for (int step = 0; step < 6; ++step) {
        const bool cycleEnd = exercise->ScanStep();
        EXPECT_EQ(cycleEnd, step == 5) << step;
        const int entry = exercise->scanOrder[exercise->scanPos];
        visited.push_back(entry);
        if (entry < 0) {
            EXPECT_EQ(exercise->ScannedRect(), nullptr);
            EXPECT_FALSE(exercise->ActivateScanned()) << "the picture only speaks";
            EXPECT_FALSE(exercise->PresentScanned());
            continue;
        }
        const CLitCyf* tile = exercise->tiles[entry];
        EXPECT_EQ(tile->frame, ramkaOrange);
        std::unique_ptr<TRect> rect(exercise->ScannedRect());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(*rect, Bounds(tile->Left(), tile->Top(), tile->Width(), tile->Height()));
        if (visited.size() > 2) {
            EXPECT_LE(exercise->tiles[visited[visited.size() - 2]]->Left(), tile->Left());
        }
    }
    EXPECT_EQ(visited.front(), -1);
    EXPECT_EQ(std::set<int>(visited.begin() + 1, visited.end()), (std::set<int>{0, 1, 2, 3, 4}));

    // Choosing the highlighted next tile places it; the scan then skips it.
    while (exercise->scanOrder[exercise->scanPos] != 4)
        exercise->ScanStep();
    EXPECT_FALSE(exercise->ActivateScanned());
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_EQ(exercise->tiles[4]->boardRect.left, PlaceX(1, exercise->tiles[4]->Width()));
    for (int step = 0; step < 6; ++step) {
        exercise->ScanStep();
        EXPECT_NE(exercise->scanOrder[exercise->scanPos], 4);
    }
    EXPECT_TRUE(exercise->ScanStop());
    EXPECT_EQ(exercise->scanPos, -1);
    EXPECT_FALSE(exercise->ScanStop());
    for (const CLitCyf* tile : exercise->tiles)
        EXPECT_NE(tile->frame, ramkaOrange);

    // The vehicle against a placed tile is stopped, against a waiting one it may choose;
    // the test never moves it.
    for (int index : {onStrip, 4, 2}) {
        PutVehicleOn(exercise->tiles[index]);
        const TRect before = vehicle->rect;
        const HitTestResult hit = exercise->HitTest(0, 0);
        EXPECT_EQ(hit.index, index);
        EXPECT_EQ(hit.state, index == 2 ? 1 : -1) << index;
        EXPECT_EQ(vehicle->rect, before);
    }
}

TEST_P(OrderingTest, AMissingLetterTileFailsTheSetUpWithNothingLeftBehind) {
    // The letter tiles b..z of the tile library; the number words stay.
    const std::string letters = "bcdefghijklmnoprstuwyz";
    UseGameFolderWithout(
        [&](const fs::path& p) {
            const std::string name = p.filename().string();
            return p.parent_path() == fs::path("Lib/MIV") && name.size() == 7 &&
                   letters.find(name[0]) != std::string::npos;
        },
        {"Lib", "Lib/MIV"});
    for (bool random : {false, true}) {
        GameSrand(3);
        try {
            Make({Twin::Letters, random, true});
            ADD_FAILURE() << "the set-up should fail";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 1);
        }
    }
    GameSrand(3);
    EXPECT_EQ(Make({Twin::Numbers, false, true})->tiles.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, OrderingTest, BothDesigns(), DesignName);
