#include "TileSoundName.h"

#include <iterator>
#include <stdexcept>

namespace {

struct Rename {
    const char* from;
    const char* to;
};

constexpr Rename kTileSounds[] = {
    {"d0", "zero"},   {"d1", "jeden"},    {"d2", "dwa"},   {"d3", "trzy"},
    {"d4", "cztery"}, {"d5", "piec"},     {"d6", "szesc"}, {"d7", "siedem"},
    {"d8", "osiem"},  {"d9", "dziewiec"}, {"si", "ss"},    {"zi", "zzz"},
    {"dzi", "dzzz"},  {"ci", "cc"},       {"oo", "u"},     {"rz", "zz"},
};

constexpr Rename kPlainLetters[] = {
    {"ą", "aa"}, {"ć", "cc"},   {"ę", "ee"},    {"ł", "ll"}, {"ń", "nn"},  {"ś", "ss"},
    {"ó", "oo"}, {"dż", "dzz"}, {"dź", "dzzz"}, {"ż", "zz"}, {"ź", "zzz"},
};

AnsiString Translate(const AnsiString& name, const Rename* begin, const Rename* end) {
    for (const Rename* r = begin; r != end; ++r)
        if (name == AnsiString(r->from))
            return r->to;
    return name;
}

} // namespace

AnsiString TileSoundName(const AnsiString& tileName) {
    AnsiString name = tileName;
    if (name.Pos("_red") > 0)
        name = name.SubString(1, name.Length() - 4);
    return Translate(name, std::begin(kTileSounds), std::end(kTileSounds));
}

AnsiString LetterFileName(const AnsiString& text) {
    if (text.IsEmpty())
        throw std::out_of_range("LetterFileName of an empty text");
    AnsiString letter = text;
    if (letter[1] == U'_')
        letter.Delete(1, 1);
    return Translate(letter, std::begin(kPlainLetters), std::end(kPlainLetters));
}
