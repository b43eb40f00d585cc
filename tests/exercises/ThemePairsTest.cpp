// The theme-pair exercise CSchemat1_6 on the generated game folder, with the game form's course
// tables, in both designs and on a screen larger than the large design.

#include "CBlad.h"
#include "CButton.h"
#include "CKarta.h"
#include "CLudek.h"
#include "CSchemat1_6.h"
#include "Gra.h"
#include "Layout.h"
#include "Random.h"
#include "WordTable.h"

#include "ExerciseScreen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Stem(const CKarta* card) {
    return card->word.word.str();
}

// The word-flag mask of a series set: soft 0xF00, hissing 0xF0, hushing 0xF.
std::int32_t SeriesMask(int gloski) {
    // Each bit of gloski picks one four-bit group, with the lowest bit picking the highest group:
    // 1 gives 0xF00, 4 gives 0xF, and 6 gives 0xF0 | 0xF = 0xFF.
    return (gloski & 1 ? 0xF00 : 0) | (gloski & 2 ? 0xF0 : 0) | (gloski & 4 ? 0xF : 0);
}

// Checks that the five drawn pairs are pairs of sets (the level's table), each from another
// set, with no first word and no second word twice, both words of the series gloski.
void ExpectFivePairsOfTheTable(const CSchemat1_6& exercise, const GrupaPara& sets, int gloski) {
    // A failed ASSERT leaves only this helper, not the test that called it, so callers look at
    // HasFailure() before they go on.
    const std::vector<CKarta*>& cards = exercise.cards;
    ASSERT_EQ(cards.size(), 10u);
    ASSERT_EQ(exercise.pairNo.size(), 10u);
    std::set<std::string> firstWords, secondWords;
    std::set<int> setsUsed;
    for (int pair = 0; pair < 5; ++pair) {
        EXPECT_EQ(exercise.pairNo[pair], pair) << "left cards in draw order";
        // Indices 0 to 4 are the left column and 5 to 9 the right. Since each of the five numbers
        // must be found among five right cards, the right half of pairNo has to be a permutation
        // of 0 to 4.
        int right = -1;
        for (int k = 5; k < 10; ++k)
            if (exercise.pairNo[k] == pair)
                right = k;
        ASSERT_GE(right, 5) << "pair " << pair << " has a right card";
        const CKarta* first = cards[pair];
        const CKarta* second = cards[right];
        EXPECT_EQ(first->id, second->id);
        // The id is used as an index into sets just below, so its range is asserted first.
        ASSERT_GE(first->id, 0);
        ASSERT_LT(first->id, static_cast<int>(sets.size()));
        // The order within a pair counts: wordA must be on the left card and wordB on the right.
        // Texts are compared, not table indices, because a card carries its word and not the index
        // it came from.
        bool inSet = false;
        for (const CPara& p : sets[first->id])
            inSet = inSet || (wordTable[p.wordA].word.str() == Stem(first) &&
                              wordTable[p.wordB].word.str() == Stem(second));
        EXPECT_TRUE(inSet) << Stem(first) << " - " << Stem(second) << " in set " << first->id;
        // One common bit is enough, so a word belonging to several series passes when any of them
        // is in gloski.
        for (const CKarta* card : {first, second})
            EXPECT_NE(card->word.flags & SeriesMask(gloski), 0) << Stem(card);
        firstWords.insert(Stem(first));
        secondWords.insert(Stem(second));
        setsUsed.insert(first->id);
    }
    // Five inserts that leave five elements prove that no value came twice.
    EXPECT_EQ(firstWords.size(), 5u) << "no first word twice";
    EXPECT_EQ(secondWords.size(), 5u) << "no second word twice";
    EXPECT_EQ(setsUsed.size(), 5u) << "five different sets";
}

// The exercise screen with the course tables filled and a "pomoc" button of the game form's
// own (the form deletes it).
class ThemePairsTest : public ExerciseScreenTest {
protected:
    void SetUp() override {
        ExerciseScreenTest::SetUp();
        game->FillCourseTables();
        for (TBitmap* b : {&panel, &panelBackground}) {
            b->SetPixelFormat(pf24bit);
            b->SetSize(GetParam().width, GetParam().height);
        }
        game->pomocButton = new CButton(game, &panel, &panelBackground, DesignX(1170), DesignY(291),
                                        "pomoc", nullptr, nullptr);
    }
    void TearDown() override {
        ExerciseScreenTest::TearDown();
        // Only the missing-picture test sets scratch, so for the others there is nothing to
        // delete. remove_all deletes symbolic links themselves and does not follow them, so the
        // game folder behind the links stays whole.
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    static CWybor Settings(int gloski, int poziom) {
        CWybor settings;
        settings.gloski = static_cast<std::int16_t>(gloski);
        settings.poziom = static_cast<std::int16_t>(poziom);
        return settings;
    }
    // The draw and the card loading happen during construction, so a failing set-up shows up as a
    // CBlad thrown out of this call. The form may be null, which one of the failure cases uses.
    std::unique_ptr<CSchemat1_6> Make(CWybor settings, TfmGry* form) {
        return std::make_unique<CSchemat1_6>(screen.Canvas(), background.Canvas(), scene.Canvas(),
                                             vehicle.get(), settings, form);
    }
    std::unique_ptr<CSchemat1_6> Shown(unsigned seed) {
        // The seed must be set before Make, because the constructor already draws the pairs. The
        // settings 6 and 2 mean the hissing and hushing series at level II.
        GameSrand(seed);
        std::unique_ptr<CSchemat1_6> exercise = Make(Settings(6, 2), game);
        exercise->FirstShow(&background, &screen, &scene);
        return exercise;
    }

    // The right-column card of drawn pair number pair.
    static int RightCardOf(const CSchemat1_6& exercise, int pair) {
        // Gives an index from 5 to 9, or -1 when no right card carries the number.
        for (int k = 5; k < 10; ++k)
            if (exercise.pairNo[k] == pair)
                return k;
        return -1;
    }

    bool HelpOn() const { return game->pomocButton->Enabled(); }

    fs::path scratch;
    TBitmap panel, panelBackground;
};

// The tests that glide cards into pairs run in the two designs only.
class ThemePairsPlayTest : public ThemePairsTest {};

} // namespace

TEST_P(ThemePairsTest, SetUpDrawsFivePairsOfDifferentSetsOfTheLevelAndShufflesTheRightColumn) {
    const double s = layoutScale;
    // The offset is scaled and added first and the sum is cut to an integer last. With scale 1 and
    // a layout starting at 0 the columns stand at 190 and 950 and the first row at 138.
    const int leftX = static_cast<int>(layoutRect.left + 190 * s);
    const int rightX = static_cast<int>(layoutRect.left + 950 * s);
    const int firstTop = static_cast<int>(layoutRect.top + 138 * s);
    // The level codes are single bits, 2, 4 and 8 for levels II, III and IV, and serve directly as
    // indices into pairTable.
    for (int poziom : {2, 4, 8}) {
        const GrupaPara& sets = game->pairTable[poziom];
        std::set<int> firstRightPlace; // the pair numbers seen at the top of the right column
        // The range starts at 2 because the soft series alone, gloski 1, cannot fill five pairs; a
        // later test covers that failure.
        for (int gloski = 2; gloski <= 7; ++gloski) {
            for (int round = 0; round < 6; ++round) {
                SCOPED_TRACE(testing::Message()
                             << "poziom " << poziom << " gloski " << gloski << " round " << round);
                // Every combination gets its own seed, for example level 2, gloski 3, round 4
                // gives 2034; round stays below 10, so the parts never overlap.
                GameSrand(1000 * poziom + 10 * gloski + round);
                // The button is switched on beforehand, so that finding it off afterwards can only
                // be the work of the set-up.
                game->pomocButton->SetEnabled(true);
                std::unique_ptr<CSchemat1_6> exercise = Make(Settings(gloski, poziom), game);
                EXPECT_FALSE(HelpOn()) << "the set-up switches pomoc off";
                EXPECT_EQ(exercise->instruction, AnsiString("S1_6"));
                ASSERT_NE(exercise->picture, nullptr);
                const std::vector<CKarta*>& cards = exercise->cards;
                ASSERT_EQ(cards.size(), 10u);
                ASSERT_EQ(exercise->pairNo.size(), 10u);
                ASSERT_EQ(exercise->startPositions.size(), 10u);

                const int height = cards[0]->boardRect.Height();
                int top = firstTop;
                for (int row = 0; row < 5; ++row) {
                    // The left and right card of a row share one top, so both are checked before
                    // top moves on.
                    for (int index : {row, row + 5}) {
                        const CKarta* card = cards[index];
                        EXPECT_EQ(card->boardRect.left, index < 5 ? leftX : rightX) << index;
                        EXPECT_EQ(card->boardRect.top, top) << index;
                        EXPECT_EQ(exercise->startPositions[index].x, card->boardRect.left);
                        EXPECT_EQ(exercise->startPositions[index].y, card->boardRect.top);
                        EXPECT_TRUE(card->active);
                        EXPECT_EQ(card->frame, ramkaNone);
                        EXPECT_EQ(card->dir, AnsiString("Data//Res//Kar//Nor//"));
                    }
                    // The fraction is dropped at every row, not once at the end. With a step of 25
                    // * 1.25 = 31.25 beside the card height, four rows add 124 and not 125, so a
                    // formula multiplying by the row number would not match.
                    top = static_cast<int>(height + 25 * s + top);
                }

                ExpectFivePairsOfTheTable(*exercise, sets, gloski);
                // Card 5 is the top of the right column. Over the 36 draws of a level each of the
                // five pair numbers must appear there at least once.
                firstRightPlace.insert(exercise->pairNo[5]);
                if (HasFailure())
                    return;
            }
        }
        EXPECT_EQ(firstRightPlace.size(), 5u)
            << "poziom " << poziom << ": any pair may come first on the right";
    }
}

TEST_P(ThemePairsTest, RepeatedWordsAndSetsOfManyPairsAreDrawnOnceAtMost) {
    // Seven sets of hushing words: sets 0 and 1 share a first word, sets 2 and 3 a second
    // word, set 4 holds two pairs. Five fitting pairs take one of sets 0 and 1, one of sets 2
    // and 3, one pair of set 4 and sets 5 and 6.
    std::vector<int> words;
    // Collects 14 table indices of words with hushing flags only, so that series set 4 fits them
    // all. Texts already taken are skipped, which leaves the repeats in layout as the only
    // repeated words.
    for (int w = 0; w < kWordCount && words.size() < 14; ++w) {
        bool seen = false;
        for (int earlier : words)
            seen = seen || wordTable[earlier].word == wordTable[w].word;
        if ((wordTable[w].flags & 0xF) != 0 && (wordTable[w].flags & 0xFF0) == 0 && !seen)
            words.push_back(w);
    }
    ASSERT_EQ(words.size(), 14u);
    // The outer index is the set number and the inner numbers are positions in words. Position 0
    // occurs in sets 0 and 1, position 4 in sets 2 and 3, and there are eight pairs in total.
    const std::vector<std::vector<std::pair<int, int>>> layout = {
        {{0, 1}}, {{0, 2}}, {{3, 4}}, {{5, 4}}, {{6, 7}, {8, 9}}, {{10, 11}}, {{12, 13}}};
    // This is a reference into the form's own table, so the replacement must be complete before
    // Make draws from it, and the same sets then serve for checking the result.
    GrupaPara& sets = game->pairTable[4];
    sets.assign(layout.size(), DynamicArray<CPara>());
    for (std::size_t set = 0; set < layout.size(); ++set)
        for (const auto& [a, b] : layout[set])
            sets[set].push_back(CPara{words[a], words[b], static_cast<int>(set)});

    std::set<std::string> pairsSeen;
    // Sets 5 and 6 are in every draw, while the other three places each have two possible pairs.
    // Twenty rounds are there to bring up both sides of each choice.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        GameSrand(500 + round);
        std::unique_ptr<CSchemat1_6> exercise = Make(Settings(4, 4), game);
        ExpectFivePairsOfTheTable(*exercise, sets, 4);
        // The pair number of a right card is also the index of its left partner, since the left
        // cards stand in draw order.
        for (int k = 5; k < 10; ++k)
            pairsSeen.insert(Stem(exercise->cards[exercise->pairNo[k]]) + " - " +
                             Stem(exercise->cards[k]));
        if (HasFailure())
            return;
    }
    // Every one of the eight pairs turns up: the draw is not bound to the table's order.
    EXPECT_EQ(pairsSeen.size(), 8u);
}

TEST_P(ThemePairsPlayTest, PartnersAreTheTwoCardsOfOneDrawnPairWhateverTheWordsShow) {
    // A right card of another pair made to show the selected card's word, or its partner's
    // word: neither makes it a partner.
    for (bool sameAsSelected : {true, false}) {
        SCOPED_TRACE(sameAsSelected ? "the selected card's word" : "the partner's word");
        std::unique_ptr<CSchemat1_6> exercise = Shown(31);
        const std::vector<CKarta*>& cards = exercise->cards;
        const int partner = RightCardOf(*exercise, 0);
        const int other = RightCardOf(*exercise, 1);
        ASSERT_GE(partner, 5);
        ASSERT_GE(other, 5);
        // Word and id are both copied, so the decoy differs from the true partner only in its
        // pairNo entry, and a comparison by text or by set would accept it.
        cards[other]->word = cards[sameAsSelected ? 0 : partner]->word;
        cards[other]->id = cards[0]->id;

        // Choose returns true only when the whole exercise is finished. The first call selects
        // card 0, the second is a mistake that keeps card 0 selected, so the partner can be chosen
        // later without selecting again.
        EXPECT_FALSE(exercise->Choose(0, false));
        EXPECT_FALSE(exercise->Choose(other, false));
        EXPECT_EQ(cards[other]->frame, ramkaRed);
        EXPECT_EQ(exercise->stat.GetWrong(), 1);
        EXPECT_EQ(exercise->pairsDone, 0);
        EXPECT_EQ(exercise->selected, 0);
        EXPECT_TRUE(cards[other]->active);

        exercise->Help();
        for (int k = 5; k < 10; ++k)
            EXPECT_EQ(cards[k]->frame == ramkaBlue, k == partner) << k;
        EXPECT_EQ(exercise->stat.GetHints(), 1);

        EXPECT_FALSE(exercise->Choose(partner, false));
        // pairsDone counts cards, so one matched pair makes 2 and a finished exercise 10.
        EXPECT_EQ(exercise->pairsDone, 2);
        EXPECT_EQ(cards[0]->frame, ramkaGreen);
        EXPECT_EQ(cards[partner]->frame, ramkaGreen);
        EXPECT_EQ(cards[other]->frame, ramkaNone) << "the pair clears the red mark";
    }
}

TEST_P(ThemePairsPlayTest, FivePairsFromEitherSideFinishAndRestartKeepsTheDrawnColumns) {
    const int gap = GetParam().width == 1024 ? 9 : 10;
    std::unique_ptr<CSchemat1_6> exercise = Shown(52);
    const std::vector<CKarta*>& cards = exercise->cards;
    // A copy, not a reference, so that it still holds the first draw when compared after Restart.
    const DynamicArray<std::int32_t> pairsBefore = exercise->pairNo;
    std::vector<std::string> wordsBefore;
    for (const CKarta* card : cards)
        wordsBefore.push_back(Stem(card));

    for (int pair = 0; pair < 5; ++pair) {
        SCOPED_TRACE(testing::Message() << "pair " << pair);
        const int right = RightCardOf(*exercise, pair);
        const TRect partnerRect = cards[pair]->boardRect;
        // Odd pairs start in the right column.
        EXPECT_FALSE(exercise->Choose(pair % 2 ? right : pair, false));
        // The help button is on only while one card waits for its partner, and goes off again once
        // the pair is complete.
        EXPECT_TRUE(HelpOn());
        const bool done = exercise->Choose(pair % 2 ? pair : right, false);
        EXPECT_EQ(done, pair == 4);
        EXPECT_EQ(exercise->pairsDone, 2 * (pair + 1));
        EXPECT_EQ(exercise->stat.GetCorrect(), pair + 1);
        EXPECT_FALSE(HelpOn());
        EXPECT_FALSE(cards[pair]->active);
        EXPECT_FALSE(cards[right]->active);
        EXPECT_EQ(cards[pair]->boardRect, partnerRect) << "the left card stays";
        // Whichever side was chosen first, the right card is the one that moves: it ends beside
        // the left card, with its right edge gap pixels before the partner's left edge.
        EXPECT_EQ(cards[right]->boardRect.right, partnerRect.left - gap);
        EXPECT_EQ(cards[right]->boardRect.top, partnerRect.top);
    }
    EXPECT_TRUE(exercise->finished);

    exercise->Restart(nullptr);
    EXPECT_FALSE(exercise->finished);
    EXPECT_EQ(exercise->pairsDone, 0);
    EXPECT_EQ(exercise->pairNo, pairsBefore);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(cards[i]->boardRect.left, exercise->startPositions[i].x) << i;
        EXPECT_EQ(cards[i]->boardRect.top, exercise->startPositions[i].y) << i;
        EXPECT_TRUE(cards[i]->active) << i;
        EXPECT_EQ(cards[i]->frame, ramkaNone) << i;
        EXPECT_EQ(Stem(cards[i]), wordsBefore[i]) << i;
    }
    // The new attempt pairs as the first did.
    EXPECT_FALSE(exercise->Choose(RightCardOf(*exercise, 3), false));
    EXPECT_FALSE(exercise->Choose(3, false));
    EXPECT_EQ(exercise->pairsDone, 2);
}

TEST_P(ThemePairsTest, VehicleStartsMidwayBetweenTheColumnsHalfTheDesignBelowTheLayoutTop) {
    std::unique_ptr<CSchemat1_6> exercise = Shown(9);
    const int leftX = static_cast<int>(layoutRect.left + 190 * layoutScale);
    const int rightX = static_cast<int>(layoutRect.left + 950 * layoutScale);
    const TPoint start = exercise->FigureStart(vehicle.get());
    EXPECT_EQ(start.x, leftX + (rightX - leftX) / 2);
    // The height is halved in design pixels without layoutScale, unlike the column positions
    // above.
    EXPECT_EQ(start.y, layoutRect.top + designHeight / 2);
}

TEST_P(ThemePairsTest, LeavingKeepsTheSelectionAndPomocServesTheNextScreen) {
    std::unique_ptr<CSchemat1_6> exercise = Shown(5);
    // Leaving switches the help button on whatever is selected, while coming back sets it by the
    // selection: off here, on after card 7 has been chosen.
    exercise->SetEnabled(false);
    EXPECT_TRUE(HelpOn());
    EXPECT_FALSE(exercise->cards[2]->Enabled());
    exercise->SetEnabled(true);
    EXPECT_FALSE(HelpOn()) << "nothing selected";
    EXPECT_TRUE(exercise->cards[2]->Enabled());

    exercise->Choose(7, false);
    exercise->SetEnabled(false);
    EXPECT_TRUE(HelpOn());
    exercise->SetEnabled(true);
    EXPECT_TRUE(HelpOn());
    EXPECT_EQ(exercise->selected, 7);
    EXPECT_EQ(exercise->cards[7]->frame, ramkaYellow);
}

TEST_P(ThemePairsTest, ATableWithoutFivePairsForTheSettingsEndsTheSetUpWithTooFewWords) {
    struct Case {
        const char* name;
        int gloski, poziom;
        bool withForm;
    };
    // The soft series alone has fitting pairs in two sets of level II and none above; level I
    // and codes outside the table have no sets; without a game form there is no table.
    const Case cases[] = {
        {"soft alone, level II", 1, 2, true}, {"soft alone, level III", 1, 4, true},
        {"soft alone, level IV", 1, 8, true}, {"level I", 7, 1, true},
        {"level code 16", 7, 16, true},       {"no game form", 7, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both starting states are tried, because a set-up that always left the button on, or
        // always off, would pass with just one of them.
        for (bool helpBefore : {true, false}) {
            game->pomocButton->SetEnabled(helpBefore);
            GameSrand(17);
            try {
                // The call is expected to throw; the line after it is reached only when the set-up
                // wrongly succeeds.
                Make(Settings(c.gloski, c.poziom), c.withForm ? game : nullptr);
                ADD_FAILURE() << "the set-up should fail";
            } catch (const CBlad& error) {
                EXPECT_EQ(error.code, 9);
                EXPECT_EQ(error.text, AnsiString("Za malo slow do losowania"));
            }
            EXPECT_EQ(HelpOn(), helpBefore);
        }
    }
}

TEST_P(ThemePairsTest, AMissingCardPictureFailsTheSetUpWithMissingResources) {
    // The game folder linked into a scratch folder, without the normal card pictures.
    scratch = fs::temp_directory_path() / ("theme-pairs-test-" + std::to_string(getpid()) + "-" +
                                           std::to_string(GetParam().width));
    // The name holds the process id and the screen width, so parallel runs do not share a folder;
    // anything left under the same name is cleared first.
    fs::remove_all(scratch);
    // These folders are created as real directories, the empty path being the root, and everything
    // else in them is linked. They must be real down to Kar, because a link to Data as a whole
    // would bring the Nor pictures back.
    const std::set<fs::path> open = {fs::path(), "Data", "Data/Res", "Data/Res/Kar"};
    for (const fs::path& folder : open) {
        fs::create_directories(scratch / folder);
        for (const auto& entry : fs::directory_iterator(fs::path(TRELVISTANO_GAME_DIR) / folder)) {
            const fs::path rel = folder / entry.path().filename();
            if (rel != fs::path("Data/Res/Kar/Nor") && !open.count(rel))
                fs::create_symlink(entry.path(), scratch / rel);
        }
    }
    // The card pictures are looked up by a path relative to the working directory, so moving there
    // is what hides them.
    fs::current_path(scratch);
    for (bool helpBefore : {true, false}) {
        game->pomocButton->SetEnabled(helpBefore);
        GameSrand(3);
        try {
            Make(Settings(6, 2), game);
            ADD_FAILURE() << "the set-up should fail";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 1);
        }
        EXPECT_EQ(HelpOn(), helpBefore);
    }
    // The same seed and settings now succeed, which shows that the absent folder alone caused the
    // failure and that the form can still be used after it.
    fs::current_path(TRELVISTANO_GAME_DIR);
    GameSrand(3);
    EXPECT_EQ(Make(Settings(6, 2), game)->cards.size(), 10u) << "the whole folder serves";
}

// googletest instantiates parameters per fixture class, so the derived play fixture needs its own
// line and does not take the screens of its base.
INSTANTIATE_TEST_SUITE_P(BothDesigns, ThemePairsPlayTest, BothDesigns(), DesignName);
INSTANTIATE_TEST_SUITE_P(Screens, ThemePairsTest,
                         ::testing::Values(Screen{1024, 768}, Screen{1280, 960},
                                           Screen{1600, 1200}),
                         DesignName);
