/*
 * Checks the word records against each other and against fixed counts, reading the table without
 * changing it. A record's split lists the word's tokens with one of them marked, and its flags
 * must give that token's sibilant and position. The helpers rebuild the Polish spelling from the
 * split, which the ordering and stem tests then use. Last come inputs that SplitFlags and
 * WordNumber must reject.
 */
#include "WordTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace {

int Count(std::int32_t mask) {
    int n = 0;
    for (const CSlowo& w : wordTable)
        if (w.flags & mask)
            ++n;
    return n;
}

// The word a split spells: its tokens joined without commas and the marker.
std::string Spelled(const AnsiString& split) {
    // Going byte by byte works for UTF-8, since a comma or underscore byte never occurs inside a
    // multi-byte letter: "_dż,dż,o,w,n,i,c,a," gives "dżdżownica".
    std::string word;
    for (char c : split.str())
        if (c != ',' && c != '_')
            word += c;
    return word;
}

// Rank of a letter in the Polish alphabet.
int Rank(char32_t c) {
    // The index in this string is the rank, because code points would put ą after z. Here a is 0,
    // ą is 1 and b is 2.
    static const std::u32string alphabet = U"aąbcćdeęfghijklłmnńoóprsśtuvwxyzźż";
    const auto at = alphabet.find(c);
    EXPECT_NE(at, std::u32string::npos) << "letter outside the alphabet: " << int(c);
    return static_cast<int>(at);
}

} // namespace

TEST(WordTable, EdgeRecords) {
    struct Case {
        int number;
        const char* stem;
        const char* split;
        std::int32_t flags;
    } cases[] = {
        {0, "abecadlo", "a,b,e,_c,a,d,ł,o,", 0x2040},
        {15, "brzuch", "b,_rz,u,ch,", 0x2002},
        {67, "dzik", "_dzi,k,", 0x1800},
        {74, "dzdzownica", "_dż,dż,o,w,n,i,c,a,", 0x1008},
        {377, "zyrandol", "_ż,y,r,a,n,d,o,l,", 0x1002},
    };
    for (const Case& c : cases) {
        const CSlowo& w = wordTable[c.number];
        EXPECT_EQ(w.word, AnsiString(c.stem));
        EXPECT_EQ(w.split, AnsiString(c.split));
        EXPECT_EQ(w.flags, c.flags) << c.stem;
        EXPECT_EQ(w.soundFile, "Data\\Res\\Snd\\" + AnsiString(c.stem) + ".snd");
    }
}

TEST(WordTable, CountsPerSibilantSeriesAndPosition) {
    const std::pair<std::int32_t, int> perBit[] = {
        {0x1, 56},  {0x2, 43},  {0x4, 46},  {0x8, 11},  {0x10, 86},  {0x20, 30},
        {0x40, 35}, {0x80, 5},  {0x100, 23}, {0x200, 8}, {0x400, 15}, {0x800, 20},
    };
    for (const auto& [bit, words] : perBit)
        EXPECT_EQ(Count(bit), words) << std::hex << bit;
    // The three series add up to 156 + 156 + 66 = 378 records, as do the positions below with 160
    // + 160 + 58, since a record has one bit of either kind.
    EXPECT_EQ(Count(kHushingMask), 156);
    EXPECT_EQ(Count(kHissingMask), 156);
    EXPECT_EQ(Count(kSoftMask), 66);
    EXPECT_EQ(Count(kInitial), 160);
    EXPECT_EQ(Count(kMedial), 160);
    EXPECT_EQ(Count(kFinal), 58);
}

TEST(WordTable, MarkedTokenCounts) {
    std::map<std::string, int> marked;
    for (const CSlowo& w : wordTable)
        for (const AnsiString& token : SplitTokens(w.split))
            if (token[1] == U'_')
                ++marked[token.str()];
    // Different spellings can share one sibilant bit: the 30 _ż and 13 _rz make up the 43 records
    // counted for 0x2. Comparing whole maps also catches a marked token that is not listed.
    const std::map<std::string, int> expected = {
        {"_s", 86},  {"_sz", 56}, {"_cz", 46}, {"_c", 35}, {"_z", 30}, {"_ż", 30},
        {"_dzi", 17}, {"_rz", 13}, {"_ci", 12}, {"_si", 12}, {"_dż", 11}, {"_ś", 11},
        {"_zi", 7},  {"_dz", 5},  {"_dź", 3},  {"_ć", 3},  {"_ź", 1},
    };
    EXPECT_EQ(marked, expected);
}

TEST(WordTable, EveryRecordIsConsistent) {
    std::set<std::string> stems;
    for (const CSlowo& w : wordTable) {
        const AnsiString& split = w.split;
        EXPECT_TRUE(stems.insert(w.word.str()).second) << "duplicate stem " << w.word.str();
        EXPECT_GE(w.word.Length(), 3);
        EXPECT_LE(w.word.Length(), 11);
        // AnsiString counts characters from 1, so Length() is the index of the last one.
        EXPECT_EQ(split[split.Length()], U',') << split.str();
        const auto tokens = SplitTokens(split);
        EXPECT_GE(tokens.size(), 2u);
        EXPECT_LE(tokens.size(), 10u);
        int markers = 0;
        for (char c : split.str())
            markers += c == '_';
        EXPECT_EQ(markers, 1) << split.str();
        // flags hold exactly one sibilant bit and one position bit
        const std::int32_t sibilant = w.flags & kSibilantMask;
        const std::int32_t position = w.flags & ~kSibilantMask;
        // x & (x - 1) clears the lowest set bit, so a single bit leaves zero: 0x40 & 0x3f is 0,
        // but 0x30 & 0x2f is 0x20. The first operand rules out having no bit at all.
        EXPECT_TRUE(sibilant && !(sibilant & (sibilant - 1))) << split.str();
        EXPECT_TRUE(position == kInitial || position == kMedial || position == kFinal);
        // The address of w gives its index, which works only because the loop takes w by
        // reference.
        EXPECT_EQ(WordNumber(w.word), &w - wordTable.data());
    }
}

TEST(WordTable, PolishAlphabeticalOrderOfTheSpelledWords) {
    for (int n = 1; n < kWordCount; ++n) {
        const auto before = AnsiString(Spelled(wordTable[n - 1].split)).Chars();
        const auto after = AnsiString(Spelled(wordTable[n].split)).Chars();
        std::vector<int> a, b;
        for (char32_t c : before)
            a.push_back(Rank(c));
        for (char32_t c : after)
            b.push_back(Rank(c));
        // Vectors compare rank by rank with a prefix coming first, and the strict comparison also
        // rejects two equal neighbours.
        EXPECT_LT(a, b) << n;
    }
    // Words, not stems, are in order: dźwig comes before dżdżownica.
    EXPECT_LT(WordNumber("dzwig"), WordNumber("dzdzownica"));
    EXPECT_LT(WordNumber("zupa"), WordNumber("zrebie"));
    EXPECT_LT(WordNumber("zrebie"), WordNumber("zaba"));
}

TEST(WordTable, StemsSpellTheWordPlainly) {
    // Plain spelling of the split's word equals the stem, except the two stems with extra letters.
    const std::map<char32_t, char> plain = {{U'ą', 'a'}, {U'ć', 'c'}, {U'ę', 'e'},
                                            {U'ł', 'l'}, {U'ń', 'n'}, {U'ó', 'o'},
                                            {U'ś', 's'}, {U'ź', 'z'}, {U'ż', 'z'}};
    for (const CSlowo& w : wordTable) {
        std::string spelled;
        // The cast to char keeps only ASCII letters intact, so an accented letter needs an entry
        // in plain.
        for (char32_t c : AnsiString(Spelled(w.split)).Chars())
            spelled += plain.count(c) ? plain.at(c) : static_cast<char>(c);
        if (w.word == "losss")
            EXPECT_EQ(spelled, "los");
        else if (w.word == "zebraa")
            EXPECT_EQ(spelled, "zebra");
        else
            EXPECT_EQ(spelled, w.word.str());
    }
}

TEST(WordTable, SplitFlagsRejectsBadSplits) {
    // The three bad splits have, in turn, no marker, a marker on a token that is no sibilant, and
    // two markers.
    EXPECT_THROW(SplitFlags("a,b,"), std::invalid_argument);
    EXPECT_THROW(SplitFlags("_a,b,"), std::invalid_argument);
    EXPECT_THROW(SplitFlags("_s,_z,"), std::invalid_argument);
    EXPECT_EQ(SplitFlags("k,o,_ś,"), kSoftS | kFinal);
    EXPECT_THROW(WordNumber("nosuchword"), std::out_of_range);
}
