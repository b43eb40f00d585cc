/*
 * Checks that AnsiString works in whole characters over UTF-8 bytes, counts positions from 1, and
 * clips or answers zero for positions out of range.
 */
#include "AnsiString.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(AnsiString, CountsAndIndexesPolishLettersAsOneCharacter) {
    const AnsiString word = "żółw,ść";
    // Five of the seven characters take two bytes each in UTF-8, so 5 * 2 + 2 gives 12.
    EXPECT_EQ(word.ByteLength(), 12);
    EXPECT_EQ(word.Length(), 7);
    EXPECT_EQ(word[1], U'ż');
    EXPECT_EQ(word[2], U'ó');
    EXPECT_EQ(word[3], U'ł');
    EXPECT_EQ(word[5], U',');
    EXPECT_EQ(word[7], U'ć');
    EXPECT_EQ(word[0], 0u);
    EXPECT_EQ(word[8], 0u);
}

TEST(AnsiString, SubStringWorksInCharactersAndClips) {
    const AnsiString split = "_ż,ą,d,ł,o,";
    // A start before 1 still uses up the count: (0, 2) covers positions 0 and 1 and yields one
    // character, while (-3, 2) ends before the text begins.
    struct Case {
        int index, count;
        const char* expected;
    } cases[] = {
        {1, 2, "_ż"}, {2, 1, "ż"}, {4, 3, "ą,d"}, {10, 5, "o,"}, {11, 1, ","},
        {12, 1, ""},  {3, 0, ""},  {0, 2, "_"},   {-3, 2, ""},  {1, 100, "_ż,ą,d,ł,o,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split.SubString(c.index, c.count), AnsiString(c.expected))
            << c.index << "," << c.count;
    // The last two characters of a name, as callers take them.
    const AnsiString name = "cyfra_źć";
    EXPECT_EQ(name.SubString(name.Length() - 1, 2), AnsiString("źć"));
}

TEST(AnsiString, PosDeleteInsertCountCharacters) {
    AnsiString text = "ćma_ś,ć";
    EXPECT_EQ(text.Pos("_"), 4);
    EXPECT_EQ(text.Pos("ś,"), 5);
    EXPECT_EQ(text.Pos("x"), 0);
    EXPECT_EQ(text.Pos(""), 0);
    text.Delete(4, 1);
    EXPECT_EQ(text, AnsiString("ćmaś,ć"));
    // Only two characters remain from position 5, so the count of 10 is cut to them.
    text.Delete(5, 10);
    EXPECT_EQ(text, AnsiString("ćmaś"));
    text.Insert("ż", 2);
    EXPECT_EQ(text, AnsiString("ćżmaś"));
    text.Insert("!", 99);
    EXPECT_EQ(text, AnsiString("ćżmaś!"));
}

TEST(AnsiString, MalformedBytesCountOneEach) {
    // The literal is split because b is a hex digit and would join the escape before it. 0xC5
    // opens a two-byte sequence that b cannot continue, so it counts alone and reads back as its
    // byte value.
    const AnsiString broken(std::string("a\xC5") + "b\xFF");
    EXPECT_EQ(broken.Length(), 4);
    EXPECT_EQ(broken[2], 0xC5u);
    EXPECT_EQ(broken.SubString(3, 1), AnsiString("b"));
}

TEST(AnsiString, CharacterConstructorAndChars) {
    EXPECT_EQ(AnsiString(U'ź'), AnsiString("ź"));
    EXPECT_EQ(AnsiString(U'a') + "ń", AnsiString("ań"));
    const std::vector<char32_t> expected = {U'd', U'ż', U','};
    EXPECT_EQ(AnsiString("dż,").Chars(), expected);
}

TEST(AnsiString, NumberConversions) {
    EXPECT_EQ(IntToStr(-42), AnsiString("-42"));
    EXPECT_EQ(StrToInt("1500"), 1500);
    EXPECT_EQ(AnsiString("-7").ToInt(), -7);
    EXPECT_EQ(AnsiString("12a").ToIntDef(3), 3);
    EXPECT_EQ(AnsiString("").ToIntDef(5), 5);
    EXPECT_THROW(StrToInt("x"), std::invalid_argument);
    // Too large for a 32-bit int; overflow raises the same exception type as text that is no
    // number.
    EXPECT_THROW(StrToInt("99999999999"), std::invalid_argument);
}

TEST(AnsiString, LineBreaksAndTyposAreKeptVerbatim) {
    const AnsiString message =
        "Aplikacja jest aktualnie uruchomiona.\n\nZamknij proces aplikajcji lub uruchom ponownie "
        "komputer.";
    EXPECT_EQ(message[38], U'\n');
    EXPECT_GT(message.Pos("aplikajcji"), 0);
}
