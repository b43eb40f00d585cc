/*
 * Checks the tables that FillCourseTables builds against expected counts and sample entries. The
 * fixture fills both anew before each test, so no test sees another's changes. The groups hold
 * word lists cut into consecutive hushing, hissing and soft runs, while the pair table is indexed
 * by level, then set, then pair. List entries are indices into wordTable, which the tests turn
 * back into stems.
 */
#include "CourseTables.h"
#include "WordTable.h"

#include <gtest/gtest.h>

namespace {

class CourseTablesTest : public ::testing::Test {
protected:
    void SetUp() override { FillCourseTables(groups, pairTable); }

    static std::vector<std::string> Stems(const DynamicArray<int>& words, int from, int count) {
        std::vector<std::string> stems;
        for (int i = from; i < from + count; ++i)
            stems.push_back(wordTable.at(words.at(i)).word.str());
        return stems;
    }

    DynamicArray<CGrupa> groups;
    PoziomGrupaPara pairTable;
};

} // namespace

TEST_F(CourseTablesTest, RunLengthsMatchTheLists) {
    ASSERT_EQ(groups.size(), 20u);
    for (const CGrupa& g : groups) {
        // The list has to be exactly as long as its three runs together, or offsets computed from
        // the run lengths would land in the wrong run. Group 0 has 3 + 4 + 2 = 9 words.
        EXPECT_EQ(int(g.groupWords.size()), g.groupHushing + g.groupHissing + g.groupSoft);
        EXPECT_EQ(int(g.otherWords.size()), g.otherHushing + g.otherHissing + g.otherSoft);
        for (int word : g.groupWords)
            EXPECT_TRUE(word >= 0 && word < kWordCount);
    }
}

TEST_F(CourseTablesTest, GroupZero) {
    const CGrupa& g = groups[0];
    EXPECT_EQ(g.levels, 32);
    EXPECT_EQ(g.groupHushing, 3);
    EXPECT_EQ(g.groupHissing, 4);
    EXPECT_EQ(g.groupSoft, 2);
    EXPECT_EQ(g.usableHushing, 0);
    EXPECT_EQ(g.usableHissing, 1);
    EXPECT_EQ(g.usableSoft, 0);
    // The hissing run starts after the hushing run; its first word is the level-III model.
    EXPECT_EQ(Stems(g.groupWords, 0, 3), (std::vector<std::string>{"ptaszek", "grzyb", "jezyna"}));
    EXPECT_EQ(Stems(g.groupWords, g.groupHushing, 1), std::vector<std::string>{"las"});
    // The soft run starts at 3 + 4 = 7 and is 2 long, so this covers all of it.
    EXPECT_EQ(Stems(g.groupWords, 7, 2), (std::vector<std::string>{"losss", "dziupla"}));
    EXPECT_EQ(g.otherHushing, 11);
    EXPECT_EQ(g.otherHissing, 11);
    EXPECT_EQ(g.otherSoft, 10);
    // The other list holds 11 + 11 + 10 = 32 words, so index 31 is the last soft word.
    EXPECT_EQ(Stems(g.otherWords, 31, 1), std::vector<std::string>{"dziadek"});
}

TEST_F(CourseTablesTest, GroupsSixAndEighteen) {
    EXPECT_EQ(groups[6].groupWords.size(), 32u);
    EXPECT_EQ(groups[6].groupHushing, 9);
    EXPECT_EQ(groups[6].groupHissing, 16);
    EXPECT_EQ(groups[6].groupSoft, 7);
    EXPECT_EQ(groups[6].levels, 16);
    EXPECT_EQ(groups[18].otherSoft, 6);
    EXPECT_EQ(groups[18].groupSoft, 0);
    // Runs stay as stored: soft words in the hissing run of group 18.
    EXPECT_EQ(Stems(groups[18].groupWords, 2 + 5, 2), (std::vector<std::string>{"mis", "misie"}));
}

TEST_F(CourseTablesTest, LevelsUsableCountsAndLargestLists) {
    size_t mostGroup = 0, mostOther = 0;
    for (int g = 0; g < 20; ++g) {
        const CGrupa& group = groups[g];
        const int usable = group.usableHushing + group.usableHissing + group.usableSoft;
        EXPECT_EQ(group.levels, g < 6 ? 32 : 16) << g;
        EXPECT_EQ(usable, g < 6 ? 1 : 0) << g;
        mostGroup = std::max(mostGroup, group.groupWords.size());
        mostOther = std::max(mostOther, group.otherWords.size());
    }
    // Testing the maxima for equality shows both that no list is longer and that some group
    // reaches the limit.
    EXPECT_EQ(mostGroup, 32u);
    EXPECT_EQ(mostOther, 33u);
    for (int g : {3, 4, 7, 13, 14})
        EXPECT_EQ(groups[g].otherWords.size(), 33u) << g;
    for (int g : {3, 5, 9, 12, 13, 14, 16, 18})
        EXPECT_EQ(groups[g].groupSoft, 0) << g;
    EXPECT_EQ(groups[13].otherWords, groups[14].otherWords);
}

TEST_F(CourseTablesTest, PairTableShape) {
    // Levels serve directly as indices, so nine slots are needed to reach level 8, and the slots
    // between the used levels stay empty. A wrong size ends the test here, before anything is
    // indexed.
    ASSERT_EQ(pairTable.size(), 9u);
    for (int empty : {0, 1, 3, 5, 6, 7})
        EXPECT_TRUE(pairTable[empty].empty()) << empty;
    const struct {
        int level;
        size_t sets, pairs;
    } levels[] = {{2, 25, 47}, {4, 16, 37}, {8, 30, 59}};
    for (const auto& level : levels) {
        const GrupaPara& entry = pairTable[level.level];
        EXPECT_EQ(entry.size(), level.sets);
        size_t pairs = 0;
        for (size_t s = 0; s < entry.size(); ++s) {
            EXPECT_GE(entry[s].size(), 1u);
            EXPECT_LE(entry[s].size(), 10u);
            // Each pair repeats the zero-based position of its set, so moving a set means
            // renumbering its pairs.
            for (const CPara& p : entry[s])
                EXPECT_EQ(p.setIndex, int(s));
            pairs += entry[s].size();
        }
        EXPECT_EQ(pairs, level.pairs) << level.level;
    }
}

TEST_F(CourseTablesTest, PairsAsStored) {
    const CPara& first = pairTable[8][0][0];
    const CPara& second = pairTable[8][0][1];
    EXPECT_EQ(first.wordA, WordNumber("sznur"));
    EXPECT_EQ(first.wordB, WordNumber("wezel"));
    // Set 0 of level 8 stores the same pair twice, and the duplicate has to survive.
    EXPECT_EQ(second.wordA, first.wordA);
    EXPECT_EQ(second.wordB, first.wordB);
    EXPECT_EQ(pairTable[2][0][1].wordA, WordNumber("czapka"));
    EXPECT_EQ(pairTable[2][0][1].wordB, WordNumber("szalik"));
    EXPECT_EQ(pairTable[4][15].back().wordA, WordNumber("kasa"));
    EXPECT_EQ(pairTable[2][8].size(), 10u);
}

TEST_F(CourseTablesTest, FillingTwiceGivesTheSameTables) {
    // Both tables passed in are already full, which tells replacing from appending: appending
    // would turn the 20 groups into 40 and the two pairs checked at the end into four.
    DynamicArray<CGrupa> again = groups;
    PoziomGrupaPara pairsAgain = pairTable;
    FillCourseTables(again, pairsAgain);
    ASSERT_EQ(again.size(), groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
        EXPECT_EQ(again[g].groupWords, groups[g].groupWords);
    EXPECT_EQ(pairsAgain.size(), 9u);
    EXPECT_EQ(pairsAgain[8][0].size(), 2u);
}
