/*
 * Checks a spelling exercise in which one sibilant of a short word is left out and the player
 * picks it from scattered tiles. The tests seed the game's random generator, build an exercise on
 * the fixture's canvases, show it, and then drive it by direct answers, by the vehicle or by
 * scanning, reading its fields and the screen's pixels. The seed has to be set before the exercise
 * is built, because the word, the distractors and the places are settled in the constructor. The
 * expected values are worked out here from the word table and the layout. The fixture's one
 * vehicle is shared by the exercise and the checks, so its position has to be read before a later
 * step moves it.
 */
#include "CBlad.h"
#include "CGraf.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CLudek.h"
#include "CSchemat9.h"
#include "CSlowo.h"
#include "Files.h"
#include "Gra.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "Random.h"
#include "TBitmap.h"
#include "WordTable.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The codes a series draws for a distractor: soft 1..4, hissing 9..12, hushing 13..16.
std::set<int> SeriesCodes(int gloski) {
    // Bits 1, 2 and 4 of gloski switch the three series on; a base of 0 stands for a series that
    // is off and is skipped. For gloski 5 the bases are 1, 0 and 13, which gives 1 to 4 and 13 to
    // 16.
    std::set<int> codes;
    for (int base : {gloski & 1 ? 1 : 0, gloski & 2 ? 9 : 0, gloski & 4 ? 13 : 0})
        if (base)
            for (int c = base; c < base + 4; ++c)
                codes.insert(c);
    return codes;
}

// Turns the same three bits into word flags, so a word belongs to the chosen series when its flags
// share a bit with the result. It must keep the same bit order as SeriesCodes, or the word and its
// distractors would be checked against different series.
std::int32_t SeriesMask(int gloski) {
    return (gloski & 1 ? kSoftMask : 0) | (gloski & 2 ? kHissingMask : 0) |
           (gloski & 4 ? kHushingMask : 0);
}

// How many pixels of a frame picture (white left out) the screen does not show at the place.
int MissingFramePixels(const TBitmap& screen, const TBitmap& frame, int left, int top) {
    // Each differing pixel adds 1, so 0 means that the coloured part of the frame is there in
    // full, and a frame of another colour at the same place gives a positive count.
    int missing = 0;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            const std::uint32_t colour = PixelOf(frame, x, y);
            if (colour != 0xFFFFFF)
                missing += PixelOf(screen, left + x, top + y) != colour;
        }
    return missing;
}

// Builds the exercises and holds the checks that several tests share. The checks read the
// exercise's fields directly and take the vehicle from the fixture, so they describe the state at
// the moment of the call.
class MissingLetterTest : public ExerciseScreenTest {
protected:
    // The result depends on the random generator's state, so a test that wants a repeatable
    // exercise calls GameSrand just before. The default poziom 4 gives three choices; 8 gives
    // five.
    std::unique_ptr<CSchemat9> Make(std::int16_t gloski, std::int16_t poziom = 4) {
        CWybor settings;
        settings.poziom = poziom;
        settings.gloski = gloski;
        return std::make_unique<CSchemat9>(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                           vehicle.get(), settings, game);
    }

    // An exercise built around the word with the given stem, found by trying seeds.
    std::unique_ptr<CSchemat9> MakeWithWord(const char* stem, std::int16_t gloski,
                                            std::int16_t poziom = 4) {
        // Each seed builds a complete exercise, and one with another word is destroyed before the
        // next seed is tried. ADD_FAILURE does not stop the calling test, so callers must check
        // for a null result before using it.
        for (int seed = 1; seed < 20000; ++seed) {
            GameSrand(seed);
            auto exercise = Make(gloski, poziom);
            if (exercise->wordCard->word.word == AnsiString(stem))
                return exercise;
        }
        ADD_FAILURE() << "no seed draws " << stem;
        return nullptr;
    }

    // The vehicle placed so that a point its mask covers lies on the middle of the item's left
    // edge: it touches the item.
    void PutVehicleOn(const CBoardItem* item) {
        // With the vehicle at the origin first, the hot spot can be used as an offset from its
        // corner. For a hot spot of (20, 30) and an item at left 300, top 100, height 60, the
        // corner goes to (280, 100), which puts the hot spot on (300, 130).
        vehicle->rect = Rect(0, 0, vehicle->width, vehicle->height);
        const TPoint hot = vehicle->HotSpot();
        const int x = item->boardRect.left - hot.x;
        const int y = item->boardRect.top + item->boardRect.Height() / 2 - hot.y;
        vehicle->rect = Rect(x, y, x + vehicle->width, y + vehicle->height);
    }

    // The frame of the colour is on the screen around the tile's place.
    int MissingFrame(const CLitCyf& tile, std::int16_t colour) {
        // The frame colours count from 1 and the bitmaps from 0. A frame that is not loaded gives
        // -1, so that a test expecting 0 missing pixels fails instead of passing without a
        // comparison.
        const TBitmap* frame = CLitCyf::FrameBitmaps[colour - 1];
        if (!frame)
            return -1;
        return MissingFramePixels(screen, *frame, tile.frameRect.left, tile.frameRect.top);
    }

    // Everything the set-up promises about the word, the letters and the choices.
    void ExpectSetUpOf(const CSchemat9& exercise, std::int16_t gloski, std::int16_t poziom) {
        const double s = layoutScale;
        const CKarta* card = exercise.wordCard;
        // A failed ASSERT leaves this method only, not the test that called it. The callers that
        // loop over many set-ups therefore look at HasFailure() before they go on.
        ASSERT_NE(card, nullptr);
        ASSERT_NE(exercise.picture, nullptr);
        EXPECT_EQ(exercise.instruction, AnsiString("S9"));
        EXPECT_EQ(exercise.placedChoice, nullptr);
        const CSlowo& word = card->word;
        // The word's number is the value expected on both the hidden gap and the right choice,
        // while the other letters carry -1.
        const int number = WordNumber(word.word);
        EXPECT_NE(word.flags & SeriesMask(gloski), 0) << word.word.str();
        EXPECT_LE(word.word.Length(), 6) << word.word.str();
        EXPECT_FALSE(card->Visible()) << "the card waits for its fade";
        EXPECT_EQ(card->boardRect.left,
                  exercise.picture->screenRect.left + static_cast<int>(16 * s));
        EXPECT_EQ(card->boardRect.top, exercise.picture->screenRect.top + static_cast<int>(16 * s));

        // One letter tile per sound, in a row at the set-up line, the marked one the hidden gap.
        const DynamicArray<AnsiString> sounds = SplitTokens(word.split);
        ASSERT_EQ(exercise.letters.size(), sounds.size()) << word.word.str();
        const int W = card->Width();
        // The row starts left of design x 512 by a number of card widths taken from the word's
        // characters, not from its tiles. The division drops the half: 5 and 6 characters both
        // give 2 widths, 4 give 1. So brzuch, six characters on four tiles, still starts 2 widths
        // to the left.
        const int firstX =
            layoutRect.left + static_cast<int>(512 * s) - ((word.word.Length() - 1) / 2) * W;
        // letterY is measured from the top of the layout, so it has to be added to layoutRect.top
        // before it is compared with a tile's place on the screen.
        EXPECT_EQ(exercise.letterY, designHeight - card->Height() - static_cast<int>(10 * s));
        int gap = -1;
        for (int k = 0; k < static_cast<int>(sounds.size()); ++k) {
            const CLitCyf* letter = exercise.letters[k];
            EXPECT_EQ(letter->name, CSuperSchemat::LetterFileName(sounds[k])) << k;
            EXPECT_EQ(letter->boardRect.left,
                      firstX + k * (exercise.letters[0]->Width() + static_cast<int>(13 * s)))
                << k;
            EXPECT_EQ(letter->boardRect.top, layoutRect.top + exercise.letterY) << k;
            // Only the first token with the underscore mark counts as the gap; once gap is set,
            // the remaining tokens are checked as plain visible letters. If none is marked, gap
            // stays -1 and the later ASSERT_GE stops before it is used as an index.
            if (gap < 0 && sounds[k][1] == U'_') {
                gap = k;
                EXPECT_FALSE(letter->Visible());
                EXPECT_EQ(letter->value, number);
                continue;
            }
            EXPECT_TRUE(letter->Visible()) << k;
            EXPECT_FALSE(letter->active) << k;
            EXPECT_EQ(letter->value, -1) << k;
            EXPECT_EQ(letter->frame, ramkaGreen) << k;
        }
        EXPECT_EQ(exercise.gapIndex, gap);
        EXPECT_EQ(exercise.stripLeft, exercise.letters[0]->Left() - layoutRect.left - W / 2);

        // The right choice is the gap's sound; the others are sounds of the series, none the
        // word's own.
        const int count = poziom == 8 ? 5 : 3;
        ASSERT_EQ(static_cast<int>(exercise.choices.size()), count);
        ASSERT_EQ(exercise.positions.size(), exercise.choices.size());
        ASSERT_GE(gap, 0);
        EXPECT_EQ(exercise.choices[0]->name, exercise.letters[gap]->name);
        EXPECT_EQ(exercise.choices[0]->value, number);
        // Distractors carry a sound code as their value, unlike the right choice, which carries
        // the word's number. Comparing with the word's own flag code makes sure that no distractor
        // is a second right answer.
        const int flagCode = CSchemat9::WordFlagCode(word.flags);
        const std::set<int> series = SeriesCodes(gloski);
        std::set<int> distinct;
        for (int i = 1; i < count; ++i) {
            const CLitCyf* choice = exercise.choices[i];
            EXPECT_NE(choice->value, flagCode) << i;
            EXPECT_EQ(series.count(choice->value), 1u) << i << ": " << choice->value;
            EXPECT_EQ(choice->name, CSuperSchemat::CodeName(choice->value)) << i;
            distinct.insert(choice->value);
        }
        // Works out how many different distractors are possible. For series 13 to 16, own code 13
        // and word number 40, three codes remain: level 8 needs four distractors, so three
        // different ones are enough. With word number 15 only 14 and 16 remain, and 15 may then
        // turn up as a repeat, which is why the next check applies only when enough codes are
        // available.
        std::set<int> available = series;
        available.erase(flagCode);
        available.erase(number); // the word's number counts as a code already used
        EXPECT_GE(distinct.size(), std::min<std::size_t>(count - 1, available.size()));
        if (available.size() >= static_cast<std::size_t>(count - 1)) {
            EXPECT_EQ(distinct.count(number), 0u);
        }

        // Every choice in its quarter, in the play area, above the letters' line, away from
        // the card, the earlier choices and the letters.
        const int vw = vehicle->width, vh = vehicle->height;
        for (int i = 0; i < count; ++i) {
            const CLitCyf* choice = exercise.choices[i];
            EXPECT_TRUE(choice->active) << i;
            EXPECT_TRUE(choice->Visible()) << i;
            const TRect& r = choice->boardRect;
            EXPECT_EQ(exercise.positions[i].x, r.left) << i;
            EXPECT_EQ(exercise.positions[i].y, r.top) << i;
            EXPECT_GT(r.left, exercise.playArea.left) << i;
            EXPECT_LT(r.left, exercise.playArea.right - 100 * s) << i;
            EXPECT_GT(r.top, exercise.playArea.top) << i;
            EXPECT_LT(r.top, exercise.playArea.bottom - 100 * s) << i;
            EXPECT_LT(r.top, layoutRect.top + exercise.letterY + 100 * s) << i;
            // The index modulo 4 picks the quarter: 0 upper left, 1 upper right, 2 lower left, 3
            // lower right. A fifth choice, index 4, shares the upper left quarter with choice 0.
            // The quarters split the design area and not the whole screen.
            EXPECT_EQ(r.left >= layoutRect.left + designWidth / 2, i % 4 == 1 || i % 4 == 3) << i;
            EXPECT_EQ(r.top >= layoutRect.top + designHeight / 2, i % 4 == 2 || i % 4 == 3) << i;
            const TRect& c = card->boardRect;
            // The zone is tested with the choice's top left corner, so the left and top sides have
            // one card size more than the right and bottom, to allow for the choice's own extent.
            // A card from x 100 to 180 forbids left edges between -61 and 261, but only where the
            // vertical range is hit as well.
            EXPECT_FALSE(c.left - 2 * c.Width() - 1 < r.left && r.left < c.right + c.Width() + 1 &&
                         c.top - 2 * c.Height() - 1 < r.top && r.top < c.bottom + c.Height() + 1)
                << "choice " << i << " near the card";
            // Holds the choices placed before this one and the whole row of letters. Later choices
            // are left out because the pair is compared when their own turn comes.
            std::vector<const CLitCyf*> earlier(exercise.choices.begin(),
                                                exercise.choices.begin() + i);
            earlier.insert(earlier.end(), exercise.letters.begin(), exercise.letters.end());
            for (const CLitCyf* other : earlier) {
                const TRect& e = other->boardRect;
                // The clearance is 0.8 of the vehicle's size, with the other tile's width added on
                // the left for the choice's own extent. With a vehicle 50 wide and a tile from 200
                // to 260, left edges between 99 and 301 are too near. Being near on one axis alone
                // is allowed.
                const bool nearX =
                    e.left - 0.8 * vw - e.Width() - 1 < r.left && r.left < e.right + 0.8 * vw + 1;
                const bool nearY =
                    e.top - 0.8 * vh - e.Height() - 1 < r.top && r.top < e.bottom + 0.8 * vh + 1;
                EXPECT_FALSE(nearX && nearY) << "choice " << i << " near " << other->name.str();
            }
        }
    }

    // The vehicle starts inside the play area, a tenth of its size clear of every item.
    void ExpectVehicleStart(const CSchemat9& exercise) {
        const TRect& v = vehicle->rect;
        const int w = vehicle->width, h = vehicle->height;
        EXPECT_GT(v.left, exercise.playArea.left);
        EXPECT_LT(v.left, exercise.playArea.right - w);
        EXPECT_GT(v.top, exercise.playArea.top);
        EXPECT_LT(v.top, exercise.playArea.bottom - h);
        std::vector<const CBoardItem*> items{exercise.wordCard};
        items.insert(items.end(), exercise.choices.begin(), exercise.choices.end());
        items.insert(items.end(), exercise.letters.begin(), exercise.letters.end());
        for (const CBoardItem* item : items) {
            const TRect& r = item->boardRect;
            // The left and top margins are 1.1 vehicle sizes because they include the vehicle
            // itself; the right and bottom ones are only the tenth. A vehicle 40 wide must not
            // have its left edge between 55 and 165 beside an item from 100 to 160, unless it is
            // clear vertically.
            EXPECT_FALSE(r.left - 1.1 * w - 1 < v.left && v.left < r.right + 0.1 * w + 1 &&
                         r.top - 1.1 * h - 1 < v.top && v.top < r.bottom + 0.1 * h + 1);
        }
    }
};

} // namespace

// ---- Words and codes --------------------------------------------------------------------------

// The flag code is the sound the split marks, whichever way it is written.
TEST(MissingLetter, TheFlagCodeOfEveryWordIsItsMarkedSound) {
    // Collects the codes that occur, so that the last comparison also proves the table has at
    // least one word for each of the twelve sounds. A sound without a word would fail there even
    // if the remaining words are consistent.
    std::set<int> codes;
    for (const CSlowo& word : wordTable) {
        const int flagCode = CSchemat9::WordFlagCode(word.flags);
        const int marked = CSuperSchemat::SibilantCodeOfSplit(word.split);
        EXPECT_TRUE(flagCode == marked || CSuperSchemat::SameSound(flagCode, marked))
            << word.word.str() << ": " << flagCode << " " << marked;
        codes.insert(flagCode);
    }
    EXPECT_EQ(codes, (std::set<int>{1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(CSchemat9::WordFlagCode(kInitial), 0);
}

// The limit is inclusive: szalik and ananas have six characters and pass, autobus has seven and
// does not. Being short is not sufficient, as the default CSlowo shows.
TEST(MissingLetter, OnlyStemsOfAtMostSixCharactersAreSpelled) {
    EXPECT_TRUE(CSchemat9::FitsStrip(wordTable.at(WordNumber("szalik"))));
    EXPECT_TRUE(CSchemat9::FitsStrip(wordTable.at(WordNumber("ananas"))));
    EXPECT_FALSE(CSchemat9::FitsStrip(wordTable.at(WordNumber("autobus"))));
    EXPECT_FALSE(CSchemat9::FitsStrip(CSlowo())) << "a word without a marked sound";
}

// A distractor is never the word's own code; a code used already is drawn again only until the
// 1000th draw; a series that keeps giving the word's own code ends the set-up attempt.
TEST(MissingLetter, DistractorDrawsSkipTheWordsCodeAndRepeatsUntilTheBound) {
    // A scripted stretch of the random series: the code comes up this many times in a row before
    // the next run starts.
    struct Run {
        int code, times; // the last run goes on for ever
    };
    // In the cases below the word's own code is 13. Own codes are refused without regard to this
    // bound, so bound + 200 of them followed by a 9 take bound + 201 draws. Used codes are refused
    // only below it, so a series of nothing but 11 is accepted exactly at the bound.
    const int bound = CSchemat9::kRepeatDrawTries;
    const struct {
        const char* what;
        std::vector<Run> runs;
        std::vector<int> used;
        int code;  // the result; 0 for CBlad 3
        int draws; // how many were drawn
    } cases[] = {
        {"a new code at once", {{9, 1}}, {1}, 9, 1},
        {"the word's code is passed over", {{13, 2}, {10, 1}}, {1}, 10, 3},
        {"a used code is passed over", {{1, 1}, {11, 1}, {12, 1}}, {1, 11}, 12, 3},
        {"from the 1000th draw on a used code stands", {{11, 1}}, {1, 11}, 11, bound},
        {"the word's code is passed over after that too",
         {{13, bound + 200}, {9, 1}},
         {},
         9,
         bound + 201},
        {"only the word's code: the set-up gives up",
         {{11, 1}, {13, 1}},
         {11},
         0,
         CSchemat9::kCodeDrawTries},
    };
    for (const auto& c : cases) {
        int draws = 0;
        // Adds up the run lengths until they reach the current draw. With two 13s and then a 10,
        // draws 1 and 2 fall in the first run and draw 3 in the second. Past the end the last code
        // is repeated, which makes the endless series the two limits need.
        auto draw = [&] {
            int passed = 0;
            ++draws;
            for (const Run& run : c.runs) {
                passed += run.times;
                if (draws <= passed)
                    return run.code;
            }
            return c.runs.back().code;
        };
        if (c.code == 0) {
            // The counter is captured by reference and so keeps its value when the draw ends in an
            // exception. The comparison after this block can thus check the number of draws for
            // failed cases too.
            try {
                CSchemat9::DrawDistractorCode(draw, 13, c.used);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const CBlad& error) {
                EXPECT_EQ(error.code, 3) << c.what;
            }
        } else {
            EXPECT_EQ(CSchemat9::DrawDistractorCode(draw, 13, c.used), c.code) << c.what;
        }
        EXPECT_EQ(draws, c.draws) << c.what;
    }
}

// Every tile a word of the table can give, its red copy and every distractor have their pictures
// in both designs.
TEST(MissingLetter, EveryTileOfEveryFittingWordHasAPicture) {
    // The file names below are relative to the game folder, so the working directory is changed
    // and put back at the end. The checks between are EXPECTs, because a failed ASSERT would
    // return before the directory is restored.
    const auto previous = fs::current_path();
    fs::current_path(TRELVISTANO_GAME_DIR);
    std::set<std::string> names;
    for (const CSlowo& word : wordTable) {
        if (!CSchemat9::FitsStrip(word))
            continue;
        for (const AnsiString& sound : SplitTokens(word.split)) {
            names.insert(CSuperSchemat::LetterFileName(sound).str());
            // Only a marked sound is ever shown in red, so only its tile needs a second picture.
            if (sound[1] == U'_')
                names.insert(CSuperSchemat::LetterFileName(sound).str() + "_red");
        }
    }
    // Keeps the test from passing on an empty or nearly empty word list, where the loop over the
    // names would have little to check.
    EXPECT_GT(names.size(), 20u);
    for (int code : SeriesCodes(7))
        names.insert(CSuperSchemat::CodeName(code).str());
    for (const std::string& name : names)
        for (const char* size : {"_s", "_b"})
            EXPECT_TRUE(FileExists(AnsiString("Lib/MIV/" + name + size + ".bmp"))) << name << size;
    EXPECT_TRUE(FileExists("Data/Res/Snd/Pol/S9.snd"));
    fs::current_path(previous);
}

// ---- Set-up -----------------------------------------------------------------------------------

// Over a thousand seeded set-ups in every series and both levels: each one ends, with every
// promise of the set-up kept.
TEST_P(MissingLetterTest, EverySetUpSpellsAShortWordWithAGapAndScattersTheChoices) {
    int made = 0;
    std::set<std::string> words;
    for (std::int16_t gloski = 1; gloski <= 7; ++gloski)
        for (std::int16_t poziom : {4, 8})
            for (int round = 0; round < 72; ++round) {
                // The seeds of two combinations never overlap: series 1 uses 1400 to 1471 and 1800
                // to 1871, series 2 starts at 2400. Seven series, two levels and 72 rounds make
                // the 1008 set-ups counted below.
                GameSrand(1000 * gloski + 100 * poziom + round);
                SCOPED_TRACE(testing::Message()
                             << "gloski " << gloski << " poziom " << poziom << " round " << round);
                auto exercise = Make(gloski, poziom);
                ExpectSetUpOf(*exercise, gloski, poziom);
                words.insert(exercise->wordCard->word.word.str());
                ++made;
                if (HasFailure())
                    return;
            }
    EXPECT_EQ(made, 1008);
    EXPECT_GT(words.size(), 50u) << "many different words are drawn";
    EXPECT_EQ(words.count("autobus"), 0u);
}

// One series at level IV: three codes serve four distractors, one of them twice.
TEST_P(MissingLetterTest, OneSeriesAtLevelFourRepeatsOneDistractor) {
    auto exercise = MakeWithWord("szalik", 4, 8);
    ASSERT_NE(exercise, nullptr);
    // A multiset keeps the repeated code, while the set built from it at the end shows which codes
    // took part: four distractors, three values.
    std::multiset<int> codes;
    for (int i = 1; i < 5; ++i)
        codes.insert(exercise->choices[i]->value);
    EXPECT_EQ(codes.count(13), 0u) << "sz is the word's own";
    EXPECT_EQ(std::set<int>(codes.begin(), codes.end()), (std::set<int>{14, 15, 16}));
}

// A word whose marked sound takes two letters gets one tile for it; the right choice is named
// like it.
TEST_P(MissingLetterTest, AMarkedSoundOfTwoLettersIsOneTile) {
    auto exercise = MakeWithWord("brzuch", 6);
    ASSERT_NE(exercise, nullptr);
    std::vector<std::string> names;
    for (const CLitCyf* letter : exercise->letters)
        names.push_back(letter->name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "rz", "u", "ch"}));
    EXPECT_EQ(exercise->gapIndex, 1);
    EXPECT_EQ(exercise->choices[0]->name, AnsiString("rz"));
    // Series 6 covers codes 9 to 16, so 14 is among the codes that could be drawn and has to be
    // held back for this word.
    for (int i = 1; i < 3; ++i)
        EXPECT_NE(exercise->choices[i]->value, 14) << "ż sounds like rz";
}

// ---- Playing ----------------------------------------------------------------------------------

TEST_P(MissingLetterTest, TheRightSibilantGlidesIntoTheGapAndRestartTakesItBack) {
    // Taken before the search for the word, so the last comparison also covers the exercises that
    // were built and dropped on the way to the right seed.
    const int empty = game->ComponentCount();
    auto exercise = MakeWithWord("szalik", 4);
    ASSERT_NE(exercise, nullptr);
    exercise->FirstShow(&background, &screen, &scene);
    const double s = layoutScale;

    // The letters stand on the strip, the gap among them framed yellow.
    TBitmap leftEnd, middle;
    leftEnd.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
    middle.LoadFromFile(AnsiString("Data\\Res\\srodek") + SizeSuffix() + "_W.xbi");
    const int stripTop = layoutRect.top + designHeight - leftEnd.Height();
    // The row of middle pieces starts after the left end, and each piece carries one letter, 15
    // design units in from its edge. With stripX 300, pieces 90 wide and scale 1, the letters
    // stand at 315, 405 and 495.
    const int stripX = layoutRect.left + exercise->stripLeft + leftEnd.Width();
    for (int k = 0; k < static_cast<int>(exercise->letters.size()); ++k) {
        EXPECT_EQ(exercise->letters[k]->boardRect.left,
                  stripX + k * middle.Width() + static_cast<int>(15 * s))
            << k;
        EXPECT_EQ(exercise->letters[k]->boardRect.top, stripTop + static_cast<int>(15 * s)) << k;
    }
    CLitCyf* gap = exercise->letters[exercise->gapIndex];
    EXPECT_EQ(exercise->gapX, gap->boardRect.left);
    EXPECT_EQ(exercise->gapY, gap->boardRect.top);
    EXPECT_FALSE(gap->Visible());
    EXPECT_EQ(MissingFrame(*gap, ramkaYellow), 0) << "the gap is framed yellow";
    EXPECT_EQ(MissingFrame(*exercise->letters[1], ramkaGreen), 0) << "a letter is framed green";
    EXPECT_FALSE(ShowsPicture(screen, gap->boardRect, gap->Picture())) << "the gap is empty";

    // Wrong, then a hint.
    EXPECT_FALSE(exercise->Choose(1, false));
    EXPECT_EQ(exercise->stat.GetWrong(), 1);
    EXPECT_EQ(exercise->choices[1]->frame, ramkaRed);
    EXPECT_TRUE(exercise->choices[1]->active) << "a wrong choice stays choosable";
    exercise->Help();
    EXPECT_EQ(exercise->choices[0]->frame, ramkaBlue);
    EXPECT_EQ(exercise->stat.GetHints(), 1);

    // Right: the red copy stands in the gap with a green frame.
    CLitCyf* chosen = exercise->choices[0];
    // Counted before the right answer, so that the red copy shows up as exactly one component more
    // and its removal as a return to this number.
    const int components = game->ComponentCount();
    TBitmap gapPicture;
    gapPicture.Assign(gap->Picture());
    EXPECT_TRUE(exercise->Choose(0, false));
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_EQ(exercise->placedChoice, chosen);
    EXPECT_FALSE(chosen->Visible()) << "the chosen tile is no longer drawn";
    // The right answer swaps the copy into the place of choice 0, and placedChoice keeps the
    // original tile. Restart depends on that pointer to put the original back under the same
    // index.
    CLitCyf* red = exercise->choices[0];
    ASSERT_NE(red, chosen);
    EXPECT_EQ(red->name, AnsiString("sz_red"));
    EXPECT_EQ(red->value, chosen->value);
    EXPECT_FALSE(red->active);
    EXPECT_EQ(red->frame, ramkaGreen);
    EXPECT_EQ(red->boardRect.left, exercise->gapX);
    EXPECT_EQ(red->boardRect.top, exercise->gapY);
    EXPECT_TRUE(ShowsPicture(screen, red->boardRect, red->Picture()))
        << "the red letter in the gap";
    EXPECT_EQ(MissingFrame(*red, ramkaGreen), 0) << "with its green frame";
    // The pixels are copied now because Restart deletes the red tile, and the later check that the
    // gap is empty still needs its picture.
    TBitmap redPicture;
    redPicture.Assign(red->Picture());
    // The copy belongs to the game form's controls only as long as the exercise keeps it.
    EXPECT_EQ(red->Owner(), game);
    EXPECT_EQ(game->ComponentCount(), components + 1);

    // Once finished nothing is judged or hinted.
    EXPECT_FALSE(exercise->Choose(0, false));
    EXPECT_FALSE(exercise->Choose(2, false));
    exercise->Help();
    EXPECT_EQ(exercise->stat.GetCorrect(), 1);
    EXPECT_EQ(exercise->stat.GetWrong(), 1);
    EXPECT_EQ(exercise->stat.GetHints(), 1);

    // Shown again, the gap's yellow frame lies over the copy's green one.
    exercise->Draw();
    EXPECT_EQ(MissingFrame(*gap, ramkaYellow), 0);

    // From here on the pointer red refers to a deleted tile and must not be used. Restart also
    // opens a second attempt in the statistics, and the first does not count as unfinished because
    // it ended with the right answer.
    exercise->Restart(nullptr);
    EXPECT_EQ(game->ComponentCount(), components) << "the red copy is gone";
    EXPECT_FALSE(exercise->finished);
    EXPECT_EQ(exercise->placedChoice, nullptr);
    EXPECT_EQ(exercise->choices[0], chosen);
    EXPECT_EQ(exercise->stat.attempts.size(), 2u);
    EXPECT_EQ(exercise->stat.unfinished, 0) << "the closed attempt was finished";
    for (int i = 0; i < 3; ++i) {
        const CLitCyf* choice = exercise->choices[i];
        EXPECT_TRUE(choice->Visible()) << i;
        EXPECT_TRUE(choice->active) << i;
        EXPECT_EQ(choice->frame, ramkaNone) << i;
        EXPECT_EQ(choice->boardRect.left, exercise->positions[i].x) << i;
        EXPECT_EQ(choice->boardRect.top, exercise->positions[i].y) << i;
        EXPECT_TRUE(ShowsPicture(screen, choice->boardRect, choice->Picture())) << i;
    }
    EXPECT_FALSE(ShowsPicture(screen, gap->boardRect, &redPicture)) << "the gap is empty again";
    EXPECT_FALSE(ShowsPicture(screen, gap->boardRect, &gapPicture));
    EXPECT_EQ(MissingFrame(*gap, ramkaYellow), 0) << "and framed yellow";
    ExpectVehicleStart(*exercise);

    // A second right answer after the restart; the exercise then goes with its copy.
    EXPECT_TRUE(exercise->Choose(0, false));
    EXPECT_EQ(game->ComponentCount(), components + 1);
    exercise.reset();
    EXPECT_EQ(game->ComponentCount(), empty) << "every tile and the card went, the copy once";
}

// A red picture that cannot be read: the answer is refused with code 1 and the exercise stays
// as it was, so that a restart and the destructor delete every tile once.
TEST_P(MissingLetterTest, AMissingRedPictureLeavesTheExerciseAsItWas) {
    // The tile library without the red "sz" in either size.
    const fs::path root = fs::temp_directory_path() / ("missing-red-" + std::to_string(::getpid()));
    // The MIV folder is real and filled link by link, so that single files can be left out; the
    // other two are linked whole. The link targets are made absolute because a relative one would
    // be looked up from the scratch folder. The process number in the name keeps test runs at the
    // same time apart.
    fs::create_directories(root / "MIV");
    for (const char* library : {"KSEN", "VRD"})
        fs::create_directory_symlink(fs::absolute("Lib") / library, root / library);
    for (const auto& entry : fs::directory_iterator("Lib/MIV"))
        if (entry.path().filename().string().rfind("sz_red", 0) != 0)
            fs::create_symlink(fs::absolute(entry.path()), root / "MIV" / entry.path().filename());
    SetPictureLibraryRootForTesting(root.string());

    auto exercise = MakeWithWord("szalik", 4);
    ASSERT_NE(exercise, nullptr);
    exercise->FirstShow(&background, &screen, &scene);
    CLitCyf* chosen = exercise->choices[0];
    // After the refused answer this number must be unchanged, which shows that a copy whose
    // picture failed to load does not stay behind among the form's components.
    const int components = game->ComponentCount();
    try {
        exercise->Choose(0, false);
        ADD_FAILURE() << "no error";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.code, 1);
    }
    EXPECT_EQ(exercise->placedChoice, nullptr);
    EXPECT_EQ(exercise->choices[0], chosen);
    EXPECT_TRUE(chosen->active);
    EXPECT_TRUE(chosen->Visible());
    EXPECT_FALSE(exercise->finished);
    EXPECT_EQ(exercise->stat.GetCorrect(), 0);
    EXPECT_EQ(game->ComponentCount(), components);
    exercise->Restart(nullptr);
    EXPECT_EQ(exercise->choices[0], chosen);
    EXPECT_TRUE(ShowsPicture(screen, chosen->boardRect, chosen->Picture()));
    exercise.reset();

    // The library root is shared by the whole process, so it is set back for the tests that
    // follow. Deleting the scratch folder removes the links, not the pictures they point to.
    SetPictureLibraryRootForTesting("Lib");
    fs::remove_all(root);
}

// ---- Vehicle ----------------------------------------------------------------------------------

TEST_P(MissingLetterTest, TheCardAndTheWordsLettersStopTheVehicleWithoutAnAnswer) {
    GameSrand(41);
    auto exercise = Make(7, 8);
    exercise->FirstShow(&background, &screen, &scene);
    PutVehicleOn(exercise->wordCard);
    const TRect before = vehicle->rect;
    // The first pass tests the card as FirstShow leaves it, the second after Leave(). It has to
    // stop the vehicle in both states, and the hit test itself must not move the vehicle.
    for (bool shown : {false, true}) {
        if (shown)
            exercise->Leave();
        const HitTestResult onCard = exercise->HitTest(0, 0);
        EXPECT_EQ(onCard.index, -1) << "shown " << shown;
        EXPECT_EQ(onCard.state, -1) << "shown " << shown;
        EXPECT_EQ(vehicle->rect, before);
    }
    for (int i = 0; i < 5; ++i) {
        PutVehicleOn(exercise->choices[i]);
        const HitTestResult onChoice = exercise->HitTest(0, 0);
        EXPECT_EQ(onChoice.index, i);
        EXPECT_EQ(onChoice.state, 1);
    }
    const int lastLetter = static_cast<int>(exercise->letters.size()) - 1;
    // Picks a letter that is not the gap: the last one, or the first if the gap is last. With five
    // letters and the gap at 4 this gives 0.
    const int letter = exercise->gapIndex == lastLetter ? 0 : lastLetter;
    PutVehicleOn(exercise->letters[letter]);
    const HitTestResult onLetter = exercise->HitTest(0, 0);
    EXPECT_EQ(onLetter.index, -1);
    EXPECT_EQ(onLetter.state, -1);

    EXPECT_TRUE(exercise->Choose(0, false));
    // Choice 0 is the red copy by now, so the vehicle is put on the tile in the gap. The hit still
    // reports index 0, and only the state tells that it can no longer be chosen.
    PutVehicleOn(exercise->choices[0]);
    const HitTestResult onCopy = exercise->HitTest(0, 0);
    EXPECT_EQ(onCopy.index, 0);
    EXPECT_EQ(onCopy.state, -1) << "the red copy in the gap is no answer";
}

// ---- Scanning ---------------------------------------------------------------------------------

// Position 0 is the word card, then the choices by left edge; the card says the instruction when
// selected, a highlighted choice is chosen.
TEST_P(MissingLetterTest, ScanningVisitsTheCardThenTheChoicesByLeftEdge) {
    GameSrand(57);
    auto exercise = Make(3, 8);
    exercise->FirstShow(&background, &screen, &scene);
    exercise->Leave();
    const DynamicArray<CLitCyf*>& choices = exercise->choices;

    EXPECT_FALSE(exercise->ScanStep()) << "position 0 ends no cycle";
    // Maps scan positions to choices, with -1 for the card. The copy is taken after the first step
    // and serves as the reference for the steps that follow.
    const DynamicArray<int> order = exercise->scanOrder;
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], -1);
    EXPECT_EQ(std::set<int>(order.begin() + 1, order.end()), (std::set<int>{0, 1, 2, 3, 4}));
    for (int p = 2; p <= 5; ++p)
        EXPECT_LE(choices[order[p - 1]]->Left(), choices[order[p]]->Left()) << p;
    EXPECT_EQ(exercise->wordCard->frame, ramkaOrange);
    EXPECT_EQ(exercise->ScannedRect(), nullptr) << "the card is no target";
    EXPECT_TRUE(exercise->PresentScanned());
    EXPECT_FALSE(exercise->ActivateScanned()) << "selecting the card says the instruction";
    EXPECT_EQ(exercise->stat.GetCorrect() + exercise->stat.GetWrong(), 0);

    // Every wrong choice on the way is judged and stays in the cycle.
    int wrong = 0;
    // p is the scan position, order[p] the choice there. With the order -1, 3, 0, 1, 4, 2 the loop
    // judges choice 3 as wrong at position 1 and stops at position 2 on choice 0. p keeps that
    // position for the checks after the loop, and a p of 6 would mean that the right choice was
    // never reached.
    int p = 1;
    for (; p <= 5; ++p) {
        EXPECT_EQ(exercise->ScanStep(), p == 5) << p;
        EXPECT_EQ(choices[order[p]]->frame, ramkaOrange) << p;
        if (p == 1) {
            EXPECT_EQ(exercise->wordCard->frame, ramkaNone) << "the card loses the highlight";
        }
        if (order[p] == 0)
            break;
        EXPECT_FALSE(exercise->ActivateScanned());
        EXPECT_EQ(exercise->stat.GetWrong(), ++wrong);
    }
    ASSERT_LE(p, 5);
    // ScannedRect hands over a rectangle that the caller has to delete, hence the smart pointer;
    // null means that there is nothing to aim at.
    std::unique_ptr<TRect> target(exercise->ScannedRect());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target, Bounds(choices[0]->Left(), choices[0]->Top(), choices[0]->Width(),
                              choices[0]->Height()));
    EXPECT_TRUE(exercise->ActivateScanned()) << "the right sibilant finishes the exercise";
    EXPECT_TRUE(exercise->finished);
    EXPECT_EQ(exercise->ScannedRect(), nullptr) << "the red copy is no target";

    // The copy is passed over from now on.
    std::set<int> visited;
    // Five positions are left, the card and four wrong choices, so twelve steps go round more than
    // twice. The position of the finished choice would turn up if the scan did not skip it.
    for (int step = 0; step < 12; ++step) {
        exercise->ScanStep();
        visited.insert(exercise->scanPos);
    }
    EXPECT_EQ(visited.count(p), 0u);
    EXPECT_EQ(visited.size(), 5u);
    EXPECT_EQ(choices[0]->frame, ramkaGreen);

    // The first call ends a running scan and says so; the second finds none. With no position
    // selected, presenting and activating do nothing and return false.
    EXPECT_TRUE(exercise->ScanStop());
    EXPECT_FALSE(exercise->ScanStop());
    EXPECT_FALSE(exercise->PresentScanned());
    EXPECT_FALSE(exercise->ActivateScanned());
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, MissingLetterTest, BothDesigns(), DesignName);

// Screens taller than the design, a portrait one among them: the layout stands lower, and the
// choices still find places in every quarter.
class MissingLetterTallTest : public MissingLetterTest {};

TEST_P(MissingLetterTallTest, SetUpOnAScreenTallerThanTheDesign) {
    // Guards the purpose of the test: without a clear offset at the top, a place worked out from
    // the screen's edge instead of the layout's would go unnoticed.
    ASSERT_GT(layoutRect.top, 200);
    TBitmap leftEnd;
    leftEnd.LoadFromFile(AnsiString("Data\\Res\\lewo") + SizeSuffix() + "_W.xbi");
    const int stripTop = layoutRect.top + designHeight - leftEnd.Height();
    for (std::int16_t gloski : {1, 2, 4, 7})
        for (int round = 0; round < 10; ++round) {
            GameSrand(300 * gloski + round);
            SCOPED_TRACE(testing::Message() << "gloski " << gloski << " round " << round);
            auto exercise = Make(gloski, 8);
            // Has to come before FirstShow, since it expects the card still hidden and the letters
            // on their set-up line. After the first display the letters are measured against the
            // strip instead.
            ExpectSetUpOf(*exercise, gloski, 8);
            exercise->FirstShow(&background, &screen, &scene);
            EXPECT_EQ(exercise->letters[0]->boardRect.top,
                      stripTop + static_cast<int>(15 * layoutScale))
                << "the letters stand on the strip, on the layout's bottom";
            if (HasFailure())
                return;
        }
}

INSTANTIATE_TEST_SUITE_P(TallScreens, MissingLetterTallTest,
                         ::testing::Values(Screen{1200, 1920}, Screen{1280, 1600}), DesignName);
