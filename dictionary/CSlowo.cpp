/*
 * Turns a word's split, such as "k,o,_sz,", into the practised sound and its place in the word.
 * SplitTokens cuts the text at the commas, SplitFlags finds the marked token and combines two
 * bits, and the CSlowo constructor stores the result, so an invalid split throws before a record
 * exists.
 */
#include "CSlowo.h"

#include <stdexcept>
#include <string_view>

namespace {

struct SibilantToken {
    std::string_view token;
    std::int32_t bit;
};

constexpr SibilantToken kSibilantTokens[] = {
    {"sz", kSz},      {"ż", kZhRz},      {"rz", kZhRz},     {"cz", kCz},       {"dż", kDzh},
    {"s", kS},        {"z", kZ},         {"c", kC},         {"dz", kDz},       {"ś", kSoftS},
    {"si", kSoftS},   {"ź", kSoftZ},     {"zi", kSoftZ},    {"ć", kSoftC},     {"ci", kSoftC},
    {"dź", kSoftDz},  {"dzi", kSoftDz},
};

} // namespace

DynamicArray<AnsiString> SplitTokens(const AnsiString& split) {
    DynamicArray<AnsiString> tokens;
    const std::string& text = split.str();
    std::size_t begin = 0;
    for (std::size_t comma; (comma = text.find(',', begin)) != std::string::npos;
         begin = comma + 1)
        tokens.emplace_back(text.substr(begin, comma - begin));
    // A closing comma ends the last token instead of starting an empty one, so "a,b," and "a,b"
    // both give two tokens.
    if (begin < text.size())
        tokens.emplace_back(text.substr(begin));
    return tokens;
}

std::int32_t SplitFlags(const AnsiString& split) {
    const DynamicArray<AnsiString> tokens = SplitTokens(split);
    std::int32_t flags = 0;
    int marked = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i][1] != U'_')
            continue;
        ++marked;
        const std::string_view sound = std::string_view(tokens[i].str()).substr(1);
        std::int32_t bit = 0;
        for (const SibilantToken& candidate : kSibilantTokens)
            if (candidate.token == sound)
                bit = candidate.bit;
        if (bit == 0)
            throw std::invalid_argument("split marks no sibilant: " + split.str());
        // The first place wins over the last, so a lone token counts as initial. In "k,o,_sz," the
        // mark is at i = 2 of 3 tokens, giving kSz | kFinal = 0x4001.
        const std::int32_t position = i == 0                   ? kInitial
                                      : i + 1 == tokens.size() ? kFinal
                                                               : kMedial;
        flags = bit | position;
    }
    // No mark leaves flags at 0 and a second mark overwrites the first, so the count rejects both
    // cases.
    if (marked != 1)
        throw std::invalid_argument("split must mark exactly one sound: " + split.str());
    return flags;
}

CSlowo::CSlowo(const AnsiString& stem, const AnsiString& wordSplit)
    : word(stem), flags(SplitFlags(wordSplit)), soundFile("Data\\Res\\Snd\\" + stem + ".snd"),
      split(wordSplit) {}
