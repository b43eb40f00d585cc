/*
 * Checks an exercise with a model and eight items, where the player must find the four items that
 * match the model's word or sound. Three variants share one class and are told apart by the
 * instruction name; the items are letter tiles in one and word cards in the other two, and ItemsOf
 * gives the tests one view of both. Items 0 to 3 are wrong and 4 to 7 right, which the tests rely
 * on throughout. The model is hidden after construction, so tests that need it visible call Leave,
 * or Start and then wait for the fade thread.
 */
#include "CBlad.h"
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat17.h"
#include "CWatek.h"
#include "Gra.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "Random.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "WordTable.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// SameWord has a word as model and cards of which four repeat it, WordLetters a word as model and
// letter tiles, LetterWords a letter as model and word cards.
enum class Variant { SameWord, WordLetters, LetterWords };

// These names are compared with the exercise's instruction, which is how the tests learn which
// variant was drawn.
const char* InstructionOf(Variant variant) {
    return variant == Variant::SameWord ? "S17" : variant == Variant::WordLetters ? "S171" : "S172";
}

// The series masks of gloski 1..7 over the sibilant bits: 1 soft, 2 hissing, 4 hushing.
std::int32_t SeriesMask(int gloski) {
    // Each bit of gloski adds one series, so 5 gives the soft and hushing masks together and 7
    // gives all three.
    return (gloski & 1 ? kSoftMask : 0) | (gloski & 2 ? kHissingMask : 0) |
           (gloski & 4 ? kHushingMask : 0);
}

// The "_"-marked token of a split, in the plain-letter form the tile pictures are named in.
AnsiString MarkedLetterName(const CSlowo& word) {
    // AnsiString counts characters from 1, so token[1] is the first one, and the empty test must
    // come before it. The first marked token wins; a split without one gives an empty string.
    for (const AnsiString& token : SplitTokens(word.split))
        if (!token.IsEmpty() && token[1] == U'_')
            return CSuperSchemat::LetterFileName(token);
    return AnsiString();
}

// The exercise screen, with the classes under test made on it.
class SameSoundTest : public ExerciseScreenTest {
protected:
    std::unique_ptr<CSchemat17> Make(std::int16_t poziom, std::int16_t gloski) {
        CWybor settings;
        settings.poziom = poziom;
        settings.gloski = gloski;
        return std::make_unique<CSchemat17>(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                            vehicle.get(), settings, game);
    }

    // An exercise of the variant, drawn from seeds in turn.
    std::unique_ptr<CSchemat17> MakeVariant(Variant variant, std::int16_t gloski = 7) {
        // The loop ends only when the wanted variant is drawn, so the level has to fit it: level 1
        // gives S17, while level 2 draws between S171 and S172. Starting from seed 1 each time
        // makes the result repeatable.
        for (int seed = 1;; ++seed) {
            GameSrand(seed);
            auto exercise = Make(variant == Variant::SameWord ? 1 : 2, gloski);
            if (exercise->instruction == AnsiString(InstructionOf(variant)))
                return exercise;
        }
    }

    // The vehicle placed so that a point its mask covers lies on the middle of the item's
    // left edge: it touches the item.
    void PutVehicleOn(const CBoardItem* item) {
        // The vehicle goes to the origin first, so that the hot spot's coordinates can be used as
        // an offset from its corner.
        vehicle->rect = Rect(0, 0, vehicle->width, vehicle->height);
        const TPoint hot = vehicle->HotSpot();
        ASSERT_TRUE(vehicle->CoversPoint(hot.x, hot.y));
        // An item with left edge 200 and a hot spot at x 25 put the vehicle at 175, so the covered
        // point lies exactly on the edge.
        const int x = item->boardRect.left - hot.x;
        const int y = item->boardRect.top + item->boardRect.Height() / 2 - hot.y;
        vehicle->rect = Rect(x, y, x + vehicle->width, y + vehicle->height);
    }

    // The strip's first place, from the size of its left end.
    TPoint FirstStripPlace() const {
        const double s = layoutScale;
        // The width and height of the strip's left end are taken from the picture file, so the
        // expected place follows the picture of the current design.
        TBitmap leftEnd;
        leftEnd.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
        // Each offset is cut to whole pixels on its own. At a scale of 1.5, 375 and 5 units give
        // 562 + 7 = 569 pixels, where 380 units in one piece would give 570.
        return {layoutRect.left + static_cast<int>(375 * s) + leftEnd.Width() +
                    static_cast<int>(5 * s),
                layoutRect.top + designHeight - leftEnd.Height() + static_cast<int>(15 * s)};
    }

};

// An exercise fills just one of its two lists, so an empty card list means that the items are
// tiles. The order is kept, so an index here is also the index passed to Choose.
std::vector<CBoardItem*> ItemsOf(const CSchemat17& exercise) {
    return exercise.cards.empty() ? BoardItems(exercise.tiles) : BoardItems(exercise.cards);
}

} // namespace

// Both spellings of a sound share one bit, no two sounds do, and every word of the table
// practises the sound its flags name: so the right letter of a word is right by its flags.
TEST(SameSoundMask, AgreesWithTheSpellingsAndWithEveryWordOfTheTable) {
    // All 289 ordered pairs of codes are compared, so masks must be equal exactly for a code with
    // itself and for two spellings of one sound.
    for (int a = 1; a <= 17; ++a) {
        EXPECT_NE(CSchemat17::PhonemeMask(a) & kSibilantMask, 0) << a;
        for (int b = 1; b <= 17; ++b)
            EXPECT_EQ(CSchemat17::PhonemeMask(a) == CSchemat17::PhonemeMask(b),
                      a == b || CSuperSchemat::SameSound(a, b))
                << a << " " << b;
    }
    // Codes outside 1 to 17 have no mask, so a test with & against them finds no common sound.
    for (int other : {-1, 0, 18, 40, 50})
        EXPECT_EQ(CSchemat17::PhonemeMask(other), 0) << other;
    // The bits must be equal and not merely overlap, so a word flagged with a second sibilant
    // beside the one marked in its split fails.
    for (const CSlowo& word : wordTable)
        EXPECT_EQ(CSchemat17::PhonemeMask(CSuperSchemat::SibilantCodeOfSplit(word.split)),
                  word.flags & kSibilantMask)
            << word.word.str();
}

TEST_P(SameSoundTest, EverySetUpFollowsItsVariantsRulesAndPlacesItemsApart) {
    const double s = layoutScale;
    const int vw = vehicle->width, vh = vehicle->height;
    std::set<std::string> instructionsSeen;
    for (std::int16_t gloski = 1; gloski <= 7; ++gloski) {
        const std::int32_t series = SeriesMask(gloski);
        for (std::int16_t poziom : {1, 2}) {
            for (int round = 0; round < 25; ++round) {
                // Rounds stay below 100, so each set-up gets its own seed: gloski 3, poziom 2 and
                // round 4 give 300 + 20000 + 4 = 20304.
                GameSrand(100 * gloski + 10000 * poziom + round);
                SCOPED_TRACE(testing::Message()
                             << "gloski " << gloski << " poziom " << poziom << " round " << round);
                const auto exercise = Make(poziom, gloski);
                ASSERT_NE(exercise->picture, nullptr);
                EXPECT_EQ(exercise->level, poziom);
                const std::string instruction = exercise->instruction.str();
                instructionsSeen.insert(instruction);
                if (poziom == 1)
                    ASSERT_EQ(instruction, "S17");
                else
                    ASSERT_TRUE(instruction == "S171" || instruction == "S172") << instruction;

                // Exactly one model, hidden until its fade, at the picture's corner.
                const bool letterModel = instruction == "S172";
                // The two checks together mean that one model pointer is set and the other is
                // null, which the choice of model just below depends on.
                ASSERT_EQ(exercise->modelTile != nullptr, letterModel);
                ASSERT_EQ(exercise->modelCard != nullptr, !letterModel);
                const CBoardItem* model = exercise->modelCard;
                if (letterModel)
                    model = exercise->modelTile;
                EXPECT_FALSE(model->Visible());
                EXPECT_FALSE(model->active);
                // The model's inset from the picture's corner depends on the variant: 15 design
                // units for the same-word one, 16 for the other two.
                const int offset = static_cast<int>((instruction == "S17" ? 15 : 16) * s);
                EXPECT_EQ(model->boardRect.left, exercise->picture->screenRect.left + offset);
                EXPECT_EQ(model->boardRect.top, exercise->picture->screenRect.top + offset);

                // Exactly one list of eight items, with their start positions.
                const bool withTiles = instruction == "S171";
                // Fatal checks, since the loops below index eight items and their positions
                // without looking at the sizes again.
                ASSERT_EQ(exercise->tiles.size(), withTiles ? 8u : 0u);
                ASSERT_EQ(exercise->cards.size(), withTiles ? 0u : 8u);
                ASSERT_EQ(exercise->tilePositions.size(), exercise->tiles.size());
                ASSERT_EQ(exercise->cardPositions.size(), exercise->cards.size());

                std::set<std::string> wrongWords, rightWords;
                if (instruction == "S17") {
                    const CSlowo& m = exercise->modelCard->word;
                    EXPECT_NE(m.flags & series, 0) << m.word.str();
                    for (int i = 0; i < 8; ++i) {
                        const CSlowo& w = exercise->cards[i]->word;
                        // The four right cards repeat the model's word itself, so the checks that
                        // follow concern only the wrong ones.
                        if (i >= 4) {
                            EXPECT_EQ(w.word, m.word) << i;
                            continue;
                        }
                        EXPECT_NE(w.flags & series, 0) << w.word.str();
                        // Joining all three with & leaves the sibilant bits that both words carry;
                        // zero means that the wrong card does not share the model's sound, though
                        // it still belongs to a selected series.
                        EXPECT_EQ(w.flags & m.flags & kSibilantMask, 0) << w.word.str();
                        EXPECT_NE(CSuperSchemat::SibilantCodeOfSplit(w.split), 17) << w.word.str();
                        // Wrong words must differ among themselves too, as insert reports false
                        // for a word seen before.
                        EXPECT_TRUE(wrongWords.insert(w.word.str()).second) << w.word.str();
                    }
                } else if (withTiles) {
                    const CSlowo& m = exercise->modelCard->word;
                    EXPECT_NE(m.flags & series, 0) << m.word.str();
                    for (int i = 0; i < 8; ++i) {
                        const CLitCyf* tile = exercise->tiles[i];
                        EXPECT_EQ(tile->name, CSuperSchemat::CodeName(tile->value)) << i;
                        if (i >= 4) {
                            // The letter as the model word writes it.
                            EXPECT_EQ(tile->name, MarkedLetterName(m)) << m.word.str();
                            continue;
                        }
                        // Wrong tiles come from codes 1 to 4 and 9 to 16. Right tiles are not held
                        // to this range, because they copy the spelling of the model word.
                        EXPECT_TRUE(tile->value >= 1 && tile->value <= 16 &&
                                    (tile->value < 5 || tile->value > 8))
                            << tile->value;
                        EXPECT_NE(CSchemat17::PhonemeMask(tile->value) & series, 0) << tile->value;
                        // The model word's flags serve as its sound here, which the mask test at
                        // the top of the tests justifies for the whole word table.
                        EXPECT_EQ(CSchemat17::PhonemeMask(tile->value) & m.flags, 0)
                            << "letter " << tile->name.str() << " of the model's sound";
                    }
                } else {
                    const int code = exercise->modelTile->value;
                    EXPECT_TRUE(code >= 1 && code <= 16 && (code < 5 || code > 8)) << code;
                    EXPECT_NE(CSchemat17::PhonemeMask(code) & series, 0) << code;
                    // The model tile uses a picture name of its own, the letter's name with a
                    // suffix, so it does not equal the name of a list tile with the same code.
                    EXPECT_EQ(exercise->modelTile->name, CSuperSchemat::CodeName(code) + "_red");
                    const std::int32_t bit = CSchemat17::PhonemeMask(code);
                    for (int i = 0; i < 8; ++i) {
                        const CSlowo& w = exercise->cards[i]->word;
                        if (i >= 4) {
                            // Right words need only carry the model's bit and differ from each
                            // other. The two sets need no comparison, since a right word has the
                            // bit and a wrong one lacks it.
                            EXPECT_NE(w.flags & bit, 0) << w.word.str();
                            EXPECT_TRUE(rightWords.insert(w.word.str()).second) << w.word.str();
                            continue;
                        }
                        EXPECT_NE(w.flags & series, 0) << w.word.str();
                        EXPECT_EQ(w.flags & bit, 0) << w.word.str();
                        EXPECT_NE(CSuperSchemat::SibilantCodeOfSplit(w.split), 17) << w.word.str();
                        EXPECT_TRUE(wrongWords.insert(w.word.str()).second) << w.word.str();
                    }
                }

                // Placement: inside the play area less 100 design units, each item in its
                // quarter, clear by 0.8 vehicle sizes of the model and every earlier item.
                const std::vector<CBoardItem*> items = ItemsOf(*exercise);
                // The position lists run parallel to the item lists, and Restart depends on them
                // to put the items back.
                const DynamicArray<Pozycja>& positions =
                    withTiles ? exercise->tilePositions : exercise->cardPositions;
                for (int i = 0; i < 8; ++i) {
                    const TRect& r = items[i]->boardRect;
                    EXPECT_TRUE(items[i]->active) << i;
                    EXPECT_EQ(positions[i].x, r.left) << i;
                    EXPECT_EQ(positions[i].y, r.top) << i;
                    EXPECT_GT(r.left, exercise->playArea.left);
                    // The limits apply to an item's top left corner. The 100 units taken off at
                    // the right and bottom are scaled, like the other design measures.
                    EXPECT_LT(r.left, exercise->playArea.right - 100 * s);
                    EXPECT_GT(r.top, exercise->playArea.top);
                    EXPECT_LT(r.top, exercise->playArea.bottom - 100 * s);
                    // The quarter follows from i % 4: 0 is top left, 1 top right, 2 bottom left, 3
                    // bottom right. Item 6 gives 2 and goes bottom left. Since 0 to 3 are wrong
                    // and 4 to 7 right, each quarter holds one of both kinds.
                    const bool rightHalf = r.left >= layoutRect.left + designWidth / 2;
                    const bool bottomHalf = r.top >= layoutRect.top + designHeight / 2;
                    EXPECT_EQ(rightHalf, i % 4 == 1 || i % 4 == 3) << i;
                    EXPECT_EQ(bottomHalf, i % 4 >= 2) << i;
                    // The model comes first in the list, so even item 0 is checked against
                    // something.
                    std::vector<const CBoardItem*> earlier{model};
                    earlier.insert(earlier.end(), items.begin(), items.begin() + i);
                    for (const CBoardItem* e : earlier) {
                        const TRect& k = e->boardRect;
                        // For an earlier item from 400 to 500 and a vehicle 50 wide, the near zone
                        // is 400 - 100 - 40 - 1 = 259 to 500 + 40 + 1 = 541, both ends excluded.
                        const bool nearX = k.left - k.Width() - 0.8 * vw - 1 < r.left &&
                                           r.left < k.right + 0.8 * vw + 1;
                        const bool nearY = k.top - k.Height() - 0.8 * vh - 1 < r.top &&
                                           r.top < k.bottom + 0.8 * vh + 1;
                        // Being near along one axis is allowed; the vehicle can still pass when
                        // the other axis leaves the distance.
                        EXPECT_FALSE(nearX && nearY) << "item " << i << " too near";
                    }
                }
                if (HasFailure())
                    return;
            }
        }
    }
    // Checked over all rounds, so that a variant that is no longer drawn cannot go unnoticed while
    // the rest of the test passes.
    EXPECT_EQ(instructionsSeen, (std::set<std::string>{"S17", "S171", "S172"}));
}

// A model word written with "rz" or with a soft spelling before a vowel gets right tiles of
// that spelling, which still count as its sound.
TEST_P(SameSoundTest, RightLettersKeepTheSpellingOfTheModelWord) {
    struct Case {
        std::int16_t gloski;
        std::set<std::string> spellings;
    };
    for (const Case& c : {Case{4, {"rz"}}, Case{1, {"si", "zi", "ci", "dzi"}}}) {
        std::unique_ptr<CSchemat17> exercise;
        // Unlike MakeVariant, this search has an upper bound, because it asks for a particular
        // spelling in the drawn word; the assertion after it reports a search that found none.
        for (int seed = 1; seed < 5000 && !exercise; ++seed) {
            GameSrand(seed);
            auto candidate = Make(2, c.gloski);
            // The order of the conditions matters: modelCard is null when the model is a letter,
            // so it is tested before its word is read.
            if (candidate->modelCard && !candidate->tiles.empty() &&
                c.spellings.count(MarkedLetterName(candidate->modelCard->word).str()))
                exercise = std::move(candidate);
        }
        ASSERT_NE(exercise, nullptr) << "no such model word drawn for gloski " << c.gloski;
        const CSlowo& model = exercise->modelCard->word;
        SCOPED_TRACE(model.word.str());
        for (int i = 4; i < 8; ++i) {
            EXPECT_EQ(exercise->tiles[i]->name, MarkedLetterName(model));
            EXPECT_TRUE(c.spellings.count(exercise->tiles[i]->name.str()));
        }
        exercise->FirstShow(&background, &screen, &scene);
        // False here does not mean a wrong choice: Choose returns true only when the exercise is
        // finished, and three right tiles are still missing. The counts below tell how the tile
        // was judged.
        EXPECT_FALSE(exercise->Choose(4, false));
        EXPECT_EQ(exercise->stat.GetCorrect(), 1) << "the spelling counts as the sound";
        EXPECT_EQ(exercise->stat.GetWrong(), 0);
    }
}

// Wrong items count and stay, a hint points at a right one, the four right ones glide bare into
// the strip places, the fourth finishes; once finished nothing counts; Restart puts every item
// back and leaves the model alone.
TEST_P(SameSoundTest, EachVariantIsPlayedToTheEndAndRestarted) {
    const double s = layoutScale;
    const TPoint first = FirstStripPlace();
    for (Variant variant : {Variant::SameWord, Variant::WordLetters, Variant::LetterWords}) {
        SCOPED_TRACE(InstructionOf(variant));
        auto exercise = MakeVariant(variant);
        exercise->FirstShow(&background, &screen, &scene);
        EXPECT_EQ(exercise->stripX, first.x);
        EXPECT_EQ(exercise->stripY, first.y);
        // The pointers are taken once and used until after Restart, which must therefore put the
        // same objects back and not make new ones.
        const std::vector<CBoardItem*> items = ItemsOf(*exercise);
        CBoardItem* model = exercise->modelCard;
        if (!model)
            model = exercise->modelTile;
        exercise->Leave();
        EXPECT_TRUE(model->Visible()) << "Leave shows the model at once";
        // A copy, so that it can be compared with the model's place after the play and the
        // restart.
        const TRect modelPlace = model->boardRect;

        EXPECT_FALSE(exercise->Choose(0, false));
        EXPECT_EQ(exercise->stat.GetWrong(), 1);
        EXPECT_EQ(items[0]->frame, ramkaRed);
        EXPECT_TRUE(items[0]->active) << "a wrong item stays choosable";
        // The nearest indexes on either side of the eight items.
        for (int outside : {-1, 8}) {
            EXPECT_FALSE(exercise->Choose(outside, false));
        }
        EXPECT_EQ(exercise->stat.GetWrong(), 1) << "no item outside the list is judged";

        exercise->Help();
        EXPECT_EQ(items[4]->frame, ramkaBlue);
        EXPECT_EQ(exercise->stat.GetHints(), 1);

        // Follows the strip as it fills: each placed item moves the next place on by its own width
        // and 25 design units. Items 60 wide at scale 1 land 0, 85, 170 and 255 from the first
        // place.
        int nextX = first.x;
        for (int i = 4; i < 8; ++i) {
            EXPECT_EQ(exercise->Choose(i, false), i == 7) << i;
            EXPECT_FALSE(items[i]->active);
            EXPECT_EQ(items[i]->frame, ramkaNone) << "a placed item carries no frame";
            EXPECT_EQ(items[i]->boardRect.left, nextX) << i;
            EXPECT_EQ(items[i]->boardRect.top, first.y) << i;
            nextX += items[i]->Width() + static_cast<int>(25 * s);
            // Items 4 to 7 are placed in order, so found runs from 1 to 4.
            EXPECT_EQ(exercise->found, i - 3);
            // Items 4 and 5 are in the strip by now, so the hint has to pass them over and mark 6.
            // This is the second of the two hints counted after the loop.
            if (i == 5) {
                // The hint goes to the first right item still on the board.
                exercise->Help();
                EXPECT_EQ(items[6]->frame, ramkaBlue);
            }
        }
        EXPECT_TRUE(exercise->finished);
        EXPECT_EQ(exercise->stat.GetCorrect(), 4);
        EXPECT_EQ(exercise->stat.GetHints(), 2);
        EXPECT_FALSE(exercise->Choose(7, false)) << "a placed item is not chosen again";
        EXPECT_FALSE(exercise->Choose(1, false));
        EXPECT_EQ(exercise->stat.GetWrong(), 1) << "once finished a wrong item counts nothing";
        // Only red is ruled out, since the point is that the choice left no mark of a wrong answer
        // on the item.
        EXPECT_NE(items[1]->frame, ramkaRed);
        exercise->Help();
        EXPECT_EQ(exercise->stat.GetHints(), 2) << "no hint once finished";

        exercise->Restart(nullptr);
        EXPECT_FALSE(exercise->finished);
        EXPECT_EQ(exercise->found, 0);
        EXPECT_EQ(exercise->stat.attempts.size(), 2u);
        EXPECT_EQ(exercise->stat.unfinished, 0);
        // These are the positions recorded when the exercise was set up, before any item moved
        // into the strip.
        const DynamicArray<Pozycja>& positions =
            exercise->tiles.empty() ? exercise->cardPositions : exercise->tilePositions;
        for (int i = 0; i < 8; ++i) {
            EXPECT_TRUE(items[i]->active) << i;
            EXPECT_EQ(items[i]->frame, ramkaNone) << i;
            EXPECT_EQ(items[i]->boardRect.left, positions[i].x) << i;
            EXPECT_EQ(items[i]->boardRect.top, positions[i].y) << i;
        }
        EXPECT_TRUE(model->Visible());
        EXPECT_FALSE(model->active);
        EXPECT_EQ(model->boardRect, modelPlace);
        // The vehicle starts clear of every item and of the model.
        const TRect& v = vehicle->rect;
        // The right and bottom limits are reduced by the vehicle's size, so the whole vehicle lies
        // inside the play area and not just its corner.
        EXPECT_GT(v.left, exercise->playArea.left);
        EXPECT_LT(v.left, exercise->playArea.right - vehicle->width);
        EXPECT_GT(v.top, exercise->playArea.top);
        EXPECT_LT(v.top, exercise->playArea.bottom - vehicle->height);
        std::vector<const CBoardItem*> all(items.begin(), items.end());
        all.push_back(model);
        for (const CBoardItem* item : all) {
            const TRect& r = item->boardRect;
            // The inclusive limits count touching edges as contact. For an item from 400 to 500
            // and a vehicle 50 wide, left edges from 350 to 500 overlap along x and 349 is clear;
            // contact needs both axes.
            EXPECT_FALSE(r.left - vehicle->width <= v.left && v.left <= r.right &&
                         r.top - vehicle->height <= v.top && v.top <= r.bottom);
        }
        EXPECT_EQ(exercise->stripX, first.x) << "the strip starts again at its first place";
        // After Restart a right item counts again.
        EXPECT_FALSE(exercise->Choose(5, false));
        // The count is 1 and not 5, since the new attempt starts its own statistics.
        EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    }
}

TEST_P(SameSoundTest, TheVehicleTouchesListItemsOnlyAndNeverMovesInTheTest) {
    auto exercise = MakeVariant(Variant::WordLetters);
    exercise->FirstShow(&background, &screen, &scene);
    // Makes the model visible, so that the last part of the test meets a model that is shown and
    // still not reported.
    exercise->Leave();
    PutVehicleOn(exercise->tiles[0]);
    const TRect before = vehicle->rect;
    const HitTestResult onWrong = exercise->HitTest(0, 0);
    EXPECT_EQ(onWrong.index, 0);
    EXPECT_EQ(onWrong.state, 1) << "a wrong item may be chosen too";
    EXPECT_EQ(vehicle->rect, before);
    // A step that carries the vehicle well away from the tile does not touch it.
    const HitTestResult away = exercise->HitTest(-vehicle->width * 3, 0);
    // The check excludes the tile itself and does not demand -1, because three vehicle widths to
    // the left there may be some other item.
    EXPECT_NE(away.index, 0);
    EXPECT_EQ(vehicle->rect, before);

    // Tile 4 is a right one, so it moves to the strip and turns inactive; it is then still
    // reported by its index, but with state -1 as an obstacle.
    EXPECT_FALSE(exercise->Choose(4, false));
    PutVehicleOn(exercise->tiles[4]);
    const HitTestResult placed = exercise->HitTest(0, 0);
    EXPECT_EQ(placed.index, 4) << "the placed tile in the strip";
    EXPECT_EQ(placed.state, -1);

    // The model is no item: on it, the vehicle touches nothing.
    PutVehicleOn(exercise->modelCard);
    const HitTestResult onModel = exercise->HitTest(0, 0);
    // Index -1 with state 0 is the answer for touching nothing, distinct from state -1 for an item
    // that blocks.
    EXPECT_EQ(onModel.index, -1);
    EXPECT_EQ(onModel.state, 0);
}

// The scan order: the model at position 0, then the variant's items by left edge, as entries.
TEST_P(SameSoundTest, ScanOrderStartsWithTheModelAndTakesItemsByLeftEdge) {
    for (Variant variant : {Variant::SameWord, Variant::WordLetters, Variant::LetterWords}) {
        SCOPED_TRACE(InstructionOf(variant));
        auto exercise = MakeVariant(variant);
        exercise->FirstShow(&background, &screen, &scene);
        exercise->Leave();
        // The first step builds the scan order and highlights the model at position 0.
        EXPECT_FALSE(exercise->ScanStep()) << "position 0 ends no cycle";
        ASSERT_EQ(exercise->scanOrder.size(), 9u);
        // The working list used while building must be emptied again once the order is complete.
        EXPECT_TRUE(exercise->scanScratch.empty());
        // An entry is a base value plus an index, with separate bases for cards, tiles and the two
        // kinds of model, so one number tells both the list and the place in it.
        const int modelEntry = variant == Variant::LetterWords ? CSchemat17::kModelTileEntry
                                                               : CSchemat17::kModelCardEntry;
        const int base =
            variant == Variant::WordLetters ? CSchemat17::kTileEntry : CSchemat17::kCardEntry;
        EXPECT_EQ(exercise->scanOrder[0], modelEntry);
        CBoardItem* model = exercise->modelCard;
        if (!model)
            model = exercise->modelTile;
        EXPECT_EQ(model->frame, ramkaOrange) << "the model carries the highlight itself";
        // Eight different entries within a range of eight values mean that each item appears
        // exactly once.
        std::set<int> entries;
        const std::vector<CBoardItem*> items = ItemsOf(*exercise);
        for (int p = 1; p < 9; ++p) {
            const int entry = exercise->scanOrder[p];
            ASSERT_TRUE(entry >= base && entry < base + 8) << entry;
            entries.insert(entry);
            // Position 1 follows the model, which is not part of the sorting. Equal left edges are
            // accepted in either order.
            if (p > 1) {
                EXPECT_LE(items[exercise->scanOrder[p - 1] - base]->Left(),
                          items[entry - base]->Left());
            }
        }
        EXPECT_EQ(entries.size(), 8u);
        EXPECT_EQ(exercise->ScannedRect(), nullptr) << "the model is no target";
        // The result is false and neither count moves, so selecting the model is no answer.
        EXPECT_FALSE(exercise->ActivateScanned()) << "the model says the instruction";
        EXPECT_EQ(exercise->stat.GetWrong() + exercise->stat.GetCorrect(), 0);
    }
}

// One cycle through a same-word exercise: each step highlights the next active item, a placed
// item is passed over and never chosen again, and the cycle ends at the last active item.
TEST_P(SameSoundTest, ScanningChoosesHighlightedItemsAndFinishesOnTheFourth) {
    auto exercise = MakeVariant(Variant::SameWord);
    exercise->FirstShow(&background, &screen, &scene);
    exercise->Leave();
    EXPECT_FALSE(exercise->ScanStep());
    EXPECT_TRUE(exercise->PresentScanned()) << "the model presents itself";
    const DynamicArray<int> order = exercise->scanOrder;
    // Subtracting the base turns an entry into a card index: if order[3] is kCardEntry + 6,
    // cardAt(3) is cards[6] and rightAt(3) is true, since right cards start at 4.
    auto cardAt = [&](int position) {
        return exercise->cards[order[position] - CSchemat17::kCardEntry];
    };
    auto rightAt = [&](int position) { return order[position] - CSchemat17::kCardEntry >= 4; };

    // The first cycle: every position in turn; the last one ends it.
    for (int p = 1; p < 9; ++p) {
        // All cards are still active, so the scan visits each position and reports the end of the
        // cycle on the last one.
        EXPECT_EQ(exercise->ScanStep(), p == 8) << p;
        EXPECT_EQ(exercise->scanPos, p);
        EXPECT_EQ(cardAt(p)->frame, ramkaOrange);
        if (p > 1) {
            EXPECT_EQ(cardAt(p - 1)->frame, ramkaNone) << "the previous highlight goes";
        }
    }
    EXPECT_FALSE(exercise->ScanStep());
    EXPECT_EQ(exercise->scanPos, 0) << "the highlight wraps to the model";
    EXPECT_EQ(cardAt(8)->frame, ramkaNone);

    // Choose every right card by scanning; the placed ones are passed over afterwards.
    int chosen = 0;
    bool done = false;
    // The bound keeps a scan that never reaches a right card from running forever; a full cycle
    // has at most nine stops, so 100 steps are ample.
    for (int guard = 0; guard < 100 && !done; ++guard) {
        exercise->ScanStep();
        const int p = exercise->scanPos;
        // Passes over the model and the wrong cards without selecting them, which keeps the wrong
        // count at 0 for the check after the loop.
        if (p == 0 || !rightAt(p))
            continue;
        CKarta* card = cardAt(p);
        ASSERT_TRUE(card->active) << "a placed card is never highlighted again";
        // The rectangle belongs to the caller, and it is read before the activation because the
        // card then glides away to the strip.
        std::unique_ptr<TRect> target(exercise->ScannedRect());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(*target, Bounds(card->Left(), card->Top(), card->Width(), card->Height()));
        done = exercise->ActivateScanned();
        ++chosen;
        EXPECT_FALSE(card->active);
        // Selecting again before the next step: no target and no choice.
        EXPECT_EQ(exercise->ScannedRect(), nullptr);
        // The highlight still stands on the card that was just placed, so a second selection must
        // be refused or it would count the same card twice.
        EXPECT_FALSE(exercise->ActivateScanned());
        EXPECT_EQ(exercise->stat.GetCorrect(), chosen);
    }
    EXPECT_TRUE(done) << "the fourth card chosen by scanning finishes the exercise";
    EXPECT_EQ(chosen, 4);
    EXPECT_EQ(exercise->stat.GetWrong(), 0);

    EXPECT_TRUE(exercise->ScanStop());
    EXPECT_EQ(exercise->scanPos, -1);
    EXPECT_FALSE(exercise->ScanStop());
    EXPECT_FALSE(exercise->PresentScanned());
    EXPECT_FALSE(exercise->ActivateScanned());
    EXPECT_EQ(exercise->ScannedRect(), nullptr);

    // With the four right cards placed, a cycle ends at the last wrong card of the order.
    int lastWrong = 0;
    // Keeps the highest position that holds a wrong card, which is where the shortened cycle
    // should end.
    for (int p = 1; p < 9; ++p)
        if (!rightAt(p))
            lastWrong = p;
    // The model and four wrong cards make five stops, so six steps go through one whole cycle and
    // wrap to the model.
    for (int step = 0; step < 6; ++step) {
        const bool endOfCycle = exercise->ScanStep();
        EXPECT_EQ(endOfCycle, exercise->scanPos == lastWrong) << exercise->scanPos;
        EXPECT_TRUE(exercise->scanPos == 0 || !rightAt(exercise->scanPos));
    }
}

// The scan order cannot be built without items or without a model; a failed build leaves
// nothing behind, so the next step fails the same way instead of stepping an empty order.
TEST_P(SameSoundTest, ScanOrderWithoutModelOrItemsFailsCleanly) {
    // Level 1 always has a word card as its model, so modelCard is the pointer to remove.
    GameSrand(5);
    auto exercise = Make(1, 7);
    delete exercise->modelCard;
    // The pointer is cleared along with the deletion, because the exercise goes on using it: a
    // null is what the build recognises as no model.
    exercise->modelCard = nullptr;
    // The second round would behave differently if the failed build had left a partly filled order
    // behind, as the next step would then take it for a finished one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            exercise->ScanStep();
            ADD_FAILURE() << "no error without a model";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 102);
            EXPECT_EQ(error.text, AnsiString(kScanInitError));
        }
        EXPECT_TRUE(exercise->scanOrder.empty());
        EXPECT_TRUE(exercise->scanScratch.empty());
    }
    // The list holds plain pointers, so the cards are deleted before it is cleared; the other way
    // round they could no longer be reached.
    for (CKarta* card : exercise->cards)
        delete card;
    exercise->cards.clear();
    exercise->cardPositions.clear();
    try {
        exercise->ScanStep();
        ADD_FAILURE() << "no error without items";
    } catch (const CBlad& error) {
        // The model is still missing at this point, so code 101 instead of 102 shows that the lack
        // of items is reported first.
        EXPECT_EQ(error.code, 101);
    }
}

TEST_P(SameSoundTest, StartFadesTheModelIn) {
    // One variant with a card as model and one with a tile, so that the fade is tried on both
    // kinds of item.
    for (Variant variant : {Variant::WordLetters, Variant::LetterWords}) {
        SCOPED_TRACE(InstructionOf(variant));
        auto exercise = MakeVariant(variant);
        exercise->FirstShow(&background, &screen, &scene);
        CBoardItem* model = exercise->modelCard;
        if (!model)
            model = exercise->modelTile;
        // Guards the test's meaning: a model already visible here would pass the later check
        // without any fade.
        ASSERT_FALSE(model->Visible());
        exercise->Start(nullptr);
        ASSERT_NE(exercise->fadeThread, nullptr);
        // The thread must have ended before it is deleted and before the screen is compared. The
        // pointer is then cleared so that the exercise keeps no reference to the deleted thread.
        exercise->fadeThread->WaitFor();
        delete exercise->fadeThread;
        exercise->fadeThread = nullptr;
        EXPECT_TRUE(model->Visible());
        // The model's picture is on the screen buffer now.
        const TBitmap* picture = model->Picture();
        const TRect& r = model->boardRect;
        TBitmap shown;
        // Both copies are made 24-bit, whatever format their sources have, because the rows are
        // compared at three bytes per pixel.
        shown.SetPixelFormat(pf24bit);
        shown.SetSize(r.Width(), r.Height());
        shown.Canvas()->CopyRect(Rect(0, 0, r.Width(), r.Height()), screen.Canvas(), r);
        TBitmap expected;
        expected.SetPixelFormat(pf24bit);
        expected.SetSize(r.Width(), r.Height());
        // Picture returns a const bitmap and its canvas is needed as the source of the copy; the
        // cast serves reading only.
        expected.Canvas()->CopyRect(Rect(0, 0, r.Width(), r.Height()),
                                    const_cast<TBitmap*>(picture)->Canvas(),
                                    Rect(0, 0, r.Width(), r.Height()));
        // Counts rows and not pixels: a row with a single differing byte adds one.
        int differing = 0;
        for (int y = 0; y < r.Height(); ++y) {
            // as_const selects the const form of ScanLine, as the rows are only read.
            const auto* a = static_cast<const std::uint8_t*>(std::as_const(shown).ScanLine(y));
            const auto* b = static_cast<const std::uint8_t*>(std::as_const(expected).ScanLine(y));
            differing += !std::equal(a, a + 3 * r.Width(), b);
        }
        EXPECT_EQ(differing, 0) << "rows of the model not yet faded in";
    }
}

// Runs each parameterised test once per design; the plain test of the sound masks needs no screen
// and is not repeated.
INSTANTIATE_TEST_SUITE_P(BothDesigns, SameSoundTest, BothDesigns(), DesignName);
