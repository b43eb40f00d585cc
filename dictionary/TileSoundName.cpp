/*
 * Maps exercise codes and letter spellings to the plain names of tile pictures and sounds.
 * CodeName turns a number into a name, TileSoundName leads from a picture's name to the sound it
 * speaks, and LetterFileName from a written letter to its picture. The last two share Translate,
 * each with its own table.
 */
#include "TileSoundName.h"

#include <iterator>
#include <stdexcept>

namespace {

struct Rename {
    const char* from;
    const char* to;
};

constexpr const char* kNumberWords[] = {"zero", "jeden", "dwa",    "trzy",  "cztery",
                                        "piec", "szesc", "siedem", "osiem", "dziewiec"};

// Besides the digits "d0".."d9", which speak their number words.
constexpr Rename kTileSounds[] = {
    {"si", "ss"}, {"zi", "zzz"}, {"dzi", "dzzz"}, {"ci", "cc"}, {"oo", "u"}, {"rz", "zz"},
};

constexpr Rename kPlainLetters[] = {
    {"ą", "aa"}, {"ć", "cc"},   {"ę", "ee"},    {"ł", "ll"}, {"ń", "nn"},  {"ś", "ss"},
    {"ó", "oo"}, {"dż", "dzz"}, {"dź", "dzzz"}, {"ż", "zz"}, {"ź", "zzz"},
};

// Compares whole names and stops at the first match, so a result is not translated again; a name
// without an entry comes back as it is.
AnsiString Translate(const AnsiString& name, const Rename* begin, const Rename* end) {
    for (const Rename* r = begin; r != end; ++r)
        if (name == AnsiString(r->from))
            return r->to;
    return name;
}

} // namespace

AnsiString NumberWord(int number) {
    if (number < 0 || number > 9)
        return AnsiString();
    return kNumberWords[number];
}

AnsiString CodeName(int code) {
    static const char* const sibilants[17] = {"ss", "zzz", "cc", "dzzz", "si", "zi",
                                              "ci", "dzi", "s",  "z",    "c",  "dz",
                                              "sz", "zz",  "cz", "dzz",  "rz"};
    static const char* const signs[4] = {"rowny", "plus", "minus", "niewiadoma"};
    if (code >= 1 && code <= 17)
        return sibilants[code - 1];
    if (code >= 40 && code <= 49)
        return NumberWord(code - 40);
    if (code >= 50 && code <= 59)
        return "d" + IntToStr(code - 50);
    // Negated and shifted by one to index signs: -2 gives signs[1], "plus".
    if (code >= -4 && code <= -1)
        return signs[-code - 1];
    return AnsiString();
}

AnsiString TileSoundName(const AnsiString& tileName) {
    AnsiString name = tileName;
    if (name.Pos("_red") > 0)
        name = name.SubString(1, name.Length() - 4);
    // Has to follow the cut of "_red": "d5_red" becomes "d5", which passes this test and speaks
    // "piec".
    if (name.Length() == 2 && name[1] == U'd' && name[2] >= U'0' && name[2] <= U'9')
        return NumberWord(static_cast<int>(name[2] - U'0'));
    return Translate(name, std::begin(kTileSounds), std::end(kTileSounds));
}

AnsiString LetterFileName(const AnsiString& text) {
    if (text.IsEmpty())
        throw std::out_of_range("LetterFileName of an empty text");
    AnsiString letter = text;
    // The mark goes first because the table holds bare sounds: "_dź" becomes "dź", then "dzzz".
    if (letter[1] == U'_')
        letter.Delete(1, 1);
    return Translate(letter, std::begin(kPlainLetters), std::end(kPlainLetters));
}
