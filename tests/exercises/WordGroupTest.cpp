#include "CBlad.h"
#include "CGraf.h"
#include "CKarta.h"
#include "CLudek.h"
#include "CSchemat3_11.h"
#include "CourseTables.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "TBitmap.h"
#include "WordGroupDraw.h"
#include "WordTable.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The series masks of gloski 1..7 over the sibilant bits: 1 soft, 2 hissing, 4 hushing.
std::int32_t SeriesMask(int gloski) {
    return (gloski & 1 ? kSoftMask : 0) | (gloski & 2 ? kHissingMask : 0) |
           (gloski & 4 ? kHushingMask : 0);
}

std::string Stem(int word) {
    return wordTable.at(word).word.str();
}

// The word numbers of the runs of a list that gloski selects.
std::set<int> SelectedRuns(const DynamicArray<int>& words, int gloski, int hushing, int hissing,
                           int soft) {
    std::set<int> selected;
    auto take = [&](bool wanted, int first, int length) {
        for (int i = first; wanted && i < first + length; ++i)
            selected.insert(words.at(i));
    };
    take(gloski & 4, 0, hushing);
    take(gloski & 2, hushing, hissing);
    take(gloski & 1, hushing + hissing, soft);
    return selected;
}

// The groups that may be drawn, by (gloski, poziom); the factory makes the exercise for no
// cell left empty here.
const std::map<std::pair<int, int>, std::set<int>>& ServingGroups() {
    auto range = [](int from, int to) {
        std::set<int> all;
        for (int g = from; g <= to; ++g)
            all.insert(g);
        return all;
    };
    static const std::map<std::pair<int, int>, std::set<int>> table{
        {{1, 2}, {6}},
        {{2, 2}, {6, 8, 9, 11, 12, 18, 19}},
        {{3, 2}, {6, 8, 9, 11, 12, 15, 18, 19}},
        {{4, 2}, {6, 7, 8, 9, 10, 17}},
        {{5, 2}, {6, 7, 8, 9, 10, 11, 15, 17}},
        {{6, 2}, range(6, 19)},
        {{7, 2}, range(6, 19)},
        {{1, 4}, {}},
        {{2, 4}, {1, 4}},
        {{3, 4}, {0, 1, 4}},
        {{4, 4}, {}},
        {{5, 4}, {2}},
        {{6, 4}, range(0, 5)},
        {{7, 4}, range(0, 5)},
    };
    return table;
}

class WordGroupTest : public ExerciseScreenTest {
protected:
    void SetUp() override {
        ExerciseScreenTest::SetUp();
        game->FillCourseTables();
    }

    std::unique_ptr<CSchemat3_11> Make(std::int16_t poziom, std::int16_t gloski,
                                       TfmGry* form = nullptr) {
        CWybor settings;
        settings.poziom = poziom;
        settings.gloski = gloski;
        return std::make_unique<CSchemat3_11>(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                              vehicle.get(), settings, form ? form : game);
    }

    // The vehicle placed so that a point its mask covers lies on the middle of the card's left
    // edge: it touches the card.
    void PutVehicleOn(const CKarta* card) {
        vehicle->rect = Rect(0, 0, vehicle->width, vehicle->height);
        const TPoint hot = vehicle->HotSpot();
        ASSERT_TRUE(vehicle->CoversPoint(hot.x, hot.y));
        const int x = card->boardRect.left - hot.x;
        const int y = card->boardRect.top + card->boardRect.Height() / 2 - hot.y;
        vehicle->rect = Rect(x, y, x + vehicle->width, y + vehicle->height);
    }

    // The strip's first place: 8 design units after its left end, 15 below the picture's top.
    TPoint FirstStripPlace(const CSchemat3_11& exercise) const {
        const double s = layoutScale;
        TBitmap leftEnd;
        leftEnd.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
        return {layoutRect.left + static_cast<int>(300 * s) + leftEnd.Width() +
                    static_cast<int>(8 * s),
                exercise.picture->screenRect.top + static_cast<int>(15 * s)};
    }
};

} // namespace

// The draw's acceptance rules over the course data give exactly the groups of each cell.
TEST(WordGroupDraw, GroupsServingEachSeriesAndLevelMatchTheCourse) {
    DynamicArray<CGrupa> groups;
    PoziomGrupaPara pairs;
    FillCourseTables(groups, pairs);
    ASSERT_EQ(groups.size(), 20u);
    for (const auto& [cell, expected] : ServingGroups()) {
        std::set<int> serving;
        for (int g = 0; g < 20; ++g)
            if (GroupServes(groups[g], cell.first, cell.second))
                serving.insert(g);
        EXPECT_EQ(serving, expected) << "gloski " << cell.first << " poziom " << cell.second;
    }
}

// At level II every word of the group whose flags hold a sound of the series can be the model,
// the last one of the list included; a word stored in a run of the series whose own flags miss
// it never is.
TEST_P(WordGroupTest, LevelTwoModelIsAnyGroupWordOfTheSeriesByItsFlags) {
    struct Case {
        int group;
        std::int16_t gloski;
        std::set<std::string> models;
    };
    const std::vector<Case> cases{
        {6, 1, {"slimak", "losss", "swinia", "koziol", "zrebie", "bocian", "labedz"}},
        // mis and misie stand in the hissing run but are soft words.
        {18, 2, {"klocki", "cymbalki", "latawiec", "pajac", "kostka", "skakanka"}},
        // sidla stands in the hissing run but is a soft word.
        {0, 2, {"las", "sarenka", "lis"}},
        {7, 4, {"drzewo", "grzyb", "jarzebina", "jezyna", "szyszka"}},
    };
    GameSrand(7);
    auto exercise = Make(2, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " gloski " << c.gloski);
        exercise->wybor.gloski = c.gloski;
        std::set<std::string> drawn;
        for (int round = 0; round < 400; ++round)
            drawn.insert(Stem(DrawGroupModel(*exercise, game->groups[c.group])));
        EXPECT_EQ(drawn, c.models);
    }
}

TEST_P(WordGroupTest, EverySetUpDrawsAServingGroupAndPlacesTheCardsApart) {
    const double s = layoutScale;
    const int vw = vehicle->width, vh = vehicle->height;
    ASSERT_GT(vw, 0);
    for (const auto& [cell, serving] : ServingGroups()) {
        if (serving.empty())
            continue;
        const auto [gloski, poziom] = cell;
        const std::int32_t series = SeriesMask(gloski);
        for (int round = 0; round < 12; ++round) {
            GameSrand(1000 * gloski + 100 * poziom + round);
            SCOPED_TRACE(testing::Message()
                         << "gloski " << gloski << " poziom " << poziom << " round " << round);
            const auto exercise = Make(poziom, gloski);
            EXPECT_EQ(exercise->instruction, AnsiString("S3_11"));
            ASSERT_NE(exercise->picture, nullptr);
            ASSERT_EQ(exercise->cards.size(), 9u);
            ASSERT_EQ(exercise->positions.size(), 9u);
            ASSERT_TRUE(serving.count(exercise->wordGroup)) << exercise->wordGroup;
            const CGrupa& group = game->groups[exercise->wordGroup];
            EXPECT_TRUE(exercise->stripPending);
            EXPECT_EQ(exercise->stripY, layoutRect.top + designHeight - static_cast<int>(100 * s));
            EXPECT_EQ(exercise->found, 0);

            // The model: hidden until its fade, never active, at the picture's corner.
            const CKarta* model = exercise->cards[0];
            EXPECT_FALSE(model->Visible());
            EXPECT_FALSE(model->active);
            EXPECT_EQ(model->boardRect.left,
                      exercise->picture->screenRect.left + static_cast<int>(16 * s));
            EXPECT_EQ(model->boardRect.top,
                      exercise->picture->screenRect.top + static_cast<int>(16 * s));
            EXPECT_NE(model->word.flags & series, 0) << model->word.word.str();
            if (poziom == 4) {
                // The category word: the first word of the run its usable count marks.
                std::set<int> categories;
                if ((gloski & 4) && group.usableHushing)
                    categories.insert(group.groupWords[0]);
                if ((gloski & 2) && group.usableHissing)
                    categories.insert(group.groupWords[group.groupHushing]);
                if ((gloski & 1) && group.usableSoft)
                    categories.insert(group.groupWords[group.groupHushing + group.groupHissing]);
                EXPECT_TRUE(categories.count(model->id)) << Stem(model->id);
                if (gloski == 5) {
                    EXPECT_EQ(Stem(model->id), "drzewo");
                }
            } else {
                const std::set<int> all(group.groupWords.begin(), group.groupWords.end());
                EXPECT_TRUE(all.count(model->id)) << Stem(model->id);
            }

            // Four more group words and four other words, of the selected runs, all different.
            const std::set<int> members = SelectedRuns(group.groupWords, gloski, group.groupHushing,
                                                       group.groupHissing, group.groupSoft);
            const std::set<int> others = SelectedRuns(group.otherWords, gloski, group.otherHushing,
                                                      group.otherHissing, group.otherSoft);
            std::set<int> shown{model->id};
            for (int i = 1; i < 9; ++i) {
                const CKarta* card = exercise->cards[i];
                EXPECT_EQ(card->word.word, wordTable[card->id].word) << i;
                EXPECT_TRUE((i <= 4 ? members : others).count(card->id))
                    << "card " << i << " " << Stem(card->id);
                EXPECT_TRUE(shown.insert(card->id).second) << "card " << i << " repeats a word";
                EXPECT_TRUE(card->active) << i;
                EXPECT_TRUE(card->Visible()) << i;
            }

            // Placement: in its quarter, inside the play area less 110 design units, and clear
            // by 0.8 vehicle sizes of every earlier card, the model included.
            const double lowest = exercise->stripY - 110 * s;
            for (int i = 0; i < 9; ++i) {
                const TRect& r = exercise->cards[i]->boardRect;
                EXPECT_EQ(exercise->positions[i].x, r.left) << i;
                EXPECT_EQ(exercise->positions[i].y, r.top) << i;
                if (i == 0)
                    continue;
                EXPECT_GT(r.left, exercise->playArea.left) << i;
                EXPECT_LT(r.left, exercise->playArea.right - 110 * s) << i;
                EXPECT_GT(r.top, exercise->playArea.top) << i;
                EXPECT_LT(r.top, exercise->playArea.bottom - 110 * s) << i;
                EXPECT_LT(r.top, lowest) << i;
                const bool rightHalf = r.left >= layoutRect.left + designWidth / 2;
                const bool bottomHalf = r.top >= layoutRect.top + designHeight / 2;
                EXPECT_EQ(rightHalf, i % 4 == 1 || i % 4 == 3) << i;
                EXPECT_EQ(bottomHalf, i % 4 >= 2) << i;
                for (int k = 0; k < i; ++k) {
                    const TRect& e = exercise->cards[k]->boardRect;
                    const bool nearX = e.left - e.Width() - 0.8 * vw - 1 < r.left &&
                                       r.left < e.right + 0.8 * vw + 1;
                    const bool nearY = e.top - e.Height() - 0.8 * vh - 1 < r.top &&
                                       r.top < e.bottom + 0.8 * vh + 1;
                    EXPECT_FALSE(nearX && nearY) << "card " << i << " too near card " << k;
                }
            }
            if (HasFailure())
                return;
        }
    }
}

// Draws that can never succeed end with the too-few-words error instead of running forever.
TEST_P(WordGroupTest, SettingsNoGroupServesEndTheSetUpWithAnError) {
    struct Case {
        const char* what;
        std::int16_t poziom, gloski;
        bool emptyTables;
    };
    for (const Case& c : {Case{"soft only at level III", 4, 1, false},
                          Case{"hushing only at level III", 4, 4, false},
                          Case{"a game form without course tables", 2, 7, true}}) {
        SCOPED_TRACE(c.what);
        GameSrand(11);
        if (c.emptyTables)
            for (CGrupa& group : game->groups)
                group = CGrupa{};
        try {
            Make(c.poziom, c.gloski);
            ADD_FAILURE() << "the set-up succeeded";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 9);
            EXPECT_EQ(error.text, AnsiString(kZaMaloSlow));
        }
    }
}

// Wrong cards count and stay; a hint marks the first right card on the board; the right cards
// glide with their green frames into the strip places and the fourth finishes; then nothing
// counts; Restart puts every card back and the strip starts again.
TEST_P(WordGroupTest, RightCardsFillTheStripAndRestartPutsEverythingBack) {
    const double s = layoutScale;
    GameSrand(21);
    auto exercise = Make(2, 7);
    exercise->FirstShow(&background, &screen, &scene);
    const TPoint first = FirstStripPlace(*exercise);
    ASSERT_FALSE(exercise->stripPending) << "the first display places the strip";
    EXPECT_EQ(exercise->stripX, first.x);
    EXPECT_EQ(exercise->stripY, first.y);
    exercise->Leave();
    EXPECT_TRUE(exercise->cards[0]->Visible()) << "Leave shows the model at once";

    EXPECT_FALSE(exercise->Choose(5, false));
    EXPECT_EQ(exercise->stat.GetWrong(), 1);
    EXPECT_EQ(exercise->cards[5]->frame, ramkaRed);
    EXPECT_TRUE(exercise->cards[5]->active) << "a wrong card stays choosable";
    for (int notJudged : {0, -1, 9})
        EXPECT_FALSE(exercise->Choose(notJudged, false)) << notJudged;
    EXPECT_EQ(exercise->stat.GetWrong(), 1) << "the model and indexes outside count nothing";
    EXPECT_EQ(exercise->stat.GetCorrect(), 0);

    exercise->Help();
    EXPECT_EQ(exercise->cards[1]->frame, ramkaBlue);
    EXPECT_EQ(exercise->stat.GetHints(), 1);

    int nextX = first.x;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(exercise->Choose(i, false), i == 4) << i;
        const CKarta* card = exercise->cards[i];
        EXPECT_FALSE(card->active) << i;
        EXPECT_EQ(card->frame, ramkaGreen) << "the green frame stays on card " << i;
        EXPECT_EQ(card->boardRect.left, nextX) << i;
        EXPECT_EQ(card->boardRect.top, first.y) << i;
        nextX += card->Width() + static_cast<int>(25 * s);
        EXPECT_EQ(exercise->stripX, nextX) << i;
        EXPECT_EQ(exercise->found, i);
        if (i == 1) {
            // A card on the strip is not judged again, and the hint goes to the next one.
            EXPECT_FALSE(exercise->Choose(1, false));
            EXPECT_EQ(exercise->found, 1);
            EXPECT_EQ(exercise->stat.GetCorrect(), 1);
            exercise->Help();
            EXPECT_EQ(exercise->cards[2]->frame, ramkaBlue);
        }
    }
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->stat.GetCorrect(), 4);
    EXPECT_EQ(exercise->stat.GetHints(), 2);

    // Once finished: a wrong card gives nothing, no hint is counted, a placed card blocks.
    EXPECT_FALSE(exercise->Choose(6, false));
    EXPECT_EQ(exercise->stat.GetWrong(), 1);
    EXPECT_EQ(exercise->cards[6]->frame, ramkaNone);
    exercise->Help();
    EXPECT_EQ(exercise->stat.GetHints(), 2);
    PutVehicleOn(exercise->cards[1]);
    const HitTestResult onPlaced = exercise->HitTest(0, 0);
    EXPECT_EQ(onPlaced.index, 1);
    EXPECT_EQ(onPlaced.state, -1);

    const TRect modelPlace = exercise->cards[0]->boardRect;
    exercise->Restart(nullptr);
    EXPECT_FALSE(exercise->finished);
    EXPECT_EQ(exercise->found, 0);
    EXPECT_EQ(exercise->stat.attempts.size(), 2u);
    EXPECT_EQ(exercise->stat.unfinished, 0) << "the closed attempt was finished";
    EXPECT_FALSE(exercise->stripPending) << "Restart draws the strip again";
    EXPECT_EQ(exercise->stripX, first.x);
    EXPECT_EQ(exercise->stripY, first.y);
    for (int i = 0; i < 9; ++i) {
        const CKarta* card = exercise->cards[i];
        EXPECT_EQ(card->boardRect.left, exercise->positions[i].x) << i;
        EXPECT_EQ(card->boardRect.top, exercise->positions[i].y) << i;
        EXPECT_EQ(card->frame, ramkaNone) << i;
        EXPECT_EQ(card->active, i > 0) << i;
    }
    EXPECT_TRUE(exercise->cards[0]->Visible()) << "the model keeps its visibility";
    EXPECT_EQ(exercise->cards[0]->boardRect, modelPlace);

    // The vehicle starts inside the play area, a tenth of its size and a pixel clear of every
    // card.
    const TRect& v = vehicle->rect;
    const int w = vehicle->width, h = vehicle->height;
    EXPECT_GT(v.left, exercise->playArea.left);
    EXPECT_LT(v.left, exercise->playArea.right - w);
    EXPECT_GT(v.top, exercise->playArea.top);
    EXPECT_LT(v.top, exercise->playArea.bottom - h);
    for (int i = 0; i < 9; ++i) {
        const TRect& r = exercise->cards[i]->boardRect;
        EXPECT_FALSE(r.left - 1.1 * w - 1 < v.left && v.left < r.right + 0.1 * w + 1 &&
                     r.top - 1.1 * h - 1 < v.top && v.top < r.bottom + 0.1 * h + 1)
            << "the vehicle starts on card " << i;
    }
}

TEST_P(WordGroupTest, TheModelIsNeverTouchedAsAnAnswerAndTheVehicleStaysPut) {
    GameSrand(31);
    auto exercise = Make(2, 6);
    exercise->FirstShow(&background, &screen, &scene);
    PutVehicleOn(exercise->cards[7]);
    const TRect before = vehicle->rect;
    const HitTestResult onWrong = exercise->HitTest(0, 0);
    EXPECT_EQ(onWrong.index, 7);
    EXPECT_EQ(onWrong.state, 1) << "a wrong card may be chosen too";
    EXPECT_EQ(vehicle->rect, before);

    PutVehicleOn(exercise->cards[0]);
    const HitTestResult onHidden = exercise->HitTest(0, 0);
    EXPECT_EQ(onHidden.index, -1) << "the model is not there before its fade";
    EXPECT_EQ(onHidden.state, 0);
    exercise->Leave();
    const HitTestResult onModel = exercise->HitTest(0, 0);
    EXPECT_EQ(onModel.index, 0);
    EXPECT_EQ(onModel.state, -1) << "the faded-in model blocks the vehicle";
}

TEST_P(WordGroupTest, VehicleStartFallsBackInsideAPlayAreaWithNoRoom) {
    GameSrand(3);
    auto exercise = Make(2, 7);
    const TRect& p = exercise->playArea;
    exercise->playArea =
        Rect(p.left, p.top, p.left + vehicle->width / 2, p.top + vehicle->height / 2);
    const TPoint fallback = exercise->FigureStart(vehicle.get());
    EXPECT_EQ(fallback.x, exercise->playArea.left + 1);
    EXPECT_EQ(fallback.y, exercise->playArea.top + 1);
}

// The scan: the model at position 0, then cards 1..8 by left edge; a cycle ends at the last
// active card of the order, and at the last one before it once that card is on the strip.
TEST_P(WordGroupTest, ScanningVisitsTheModelThenTheCardsByLeftEdge) {
    // An exercise whose card furthest right in the scan order is a right one.
    std::unique_ptr<CSchemat3_11> exercise;
    for (int seed = 1; seed < 200 && !exercise; ++seed) {
        GameSrand(seed);
        auto candidate = Make(2, 7);
        int rightmost = 1;
        for (int i = 2; i < 9; ++i)
            if (candidate->cards[i]->Left() > candidate->cards[rightmost]->Left())
                rightmost = i;
        if (rightmost <= 4)
            exercise = std::move(candidate);
    }
    ASSERT_NE(exercise, nullptr);
    exercise->FirstShow(&background, &screen, &scene);
    exercise->Leave();
    const DynamicArray<CKarta*>& cards = exercise->cards;

    EXPECT_FALSE(exercise->ScanStep()) << "position 0 ends no cycle";
    ASSERT_EQ(exercise->scanOrder.size(), 9u);
    EXPECT_TRUE(exercise->scanScratch.empty());
    const DynamicArray<int> order = exercise->scanOrder;
    EXPECT_EQ(order[0], 0);
    std::set<int> entries(order.begin() + 1, order.end());
    EXPECT_EQ(entries, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (int p = 2; p < 9; ++p)
        EXPECT_LE(cards[order[p - 1]]->Left(), cards[order[p]]->Left()) << p;
    EXPECT_EQ(cards[0]->frame, ramkaOrange) << "the model carries the highlight";
    EXPECT_TRUE(exercise->PresentScanned()) << "the model presents itself";
    EXPECT_EQ(exercise->ScannedRect(), nullptr) << "the model is no target";
    EXPECT_FALSE(exercise->ActivateScanned()) << "selecting the model says the instruction";
    EXPECT_EQ(exercise->stat.GetCorrect() + exercise->stat.GetWrong(), 0);

    for (int p = 1; p < 9; ++p) {
        EXPECT_EQ(exercise->ScanStep(), p == 8) << p;
        EXPECT_EQ(exercise->scanPos, p);
        EXPECT_EQ(cards[order[p]]->frame, ramkaOrange) << p;
        EXPECT_EQ(cards[order[p - 1]]->frame, ramkaNone) << "the previous highlight goes";
    }
    std::unique_ptr<TRect> target(exercise->ScannedRect());
    ASSERT_NE(target, nullptr);
    const CKarta* last = cards[order[8]];
    EXPECT_EQ(*target, Bounds(last->Left(), last->Top(), last->Width(), last->Height()));

    // Selecting the last card of the order, a right one, carries it to the strip.
    EXPECT_FALSE(exercise->ActivateScanned());
    EXPECT_FALSE(last->active);
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_EQ(exercise->ScannedRect(), nullptr) << "a placed card is no target";
    EXPECT_FALSE(exercise->ActivateScanned()) << "nor chosen again";
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);

    EXPECT_FALSE(exercise->ScanStep());
    EXPECT_EQ(exercise->scanPos, 0) << "the highlight wraps to the model";
    EXPECT_EQ(last->frame, ramkaGreen) << "a placed card keeps its frame";
    for (int p = 1; p < 8; ++p)
        EXPECT_EQ(exercise->ScanStep(), p == 7) << "the cycle ends before the placed card";
    EXPECT_FALSE(exercise->ScanStep());
    EXPECT_EQ(exercise->scanPos, 0) << "the placed card is passed over";

    EXPECT_TRUE(exercise->ScanStop());
    EXPECT_EQ(exercise->scanPos, -1);
    EXPECT_EQ(cards[0]->frame, ramkaNone);
    EXPECT_FALSE(exercise->ScanStop());
    EXPECT_FALSE(exercise->PresentScanned());
    EXPECT_FALSE(exercise->ActivateScanned());
    EXPECT_EQ(exercise->ScannedRect(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, WordGroupTest, BothDesigns(), DesignName);
