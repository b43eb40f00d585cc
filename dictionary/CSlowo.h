#pragma once

#include "AnsiString.h"
#include "DynamicArray.h"

#include <cstdint>

// Sibilant bits of a word's flags: which sound the word practises.
enum SibilantFlag : std::int32_t {
    kSz = 0x1,
    kZhRz = 0x2, // ż or rz
    kCz = 0x4,
    kDzh = 0x8, // dż
    kS = 0x10,
    kZ = 0x20,
    kC = 0x40,
    kDz = 0x80,
    kSoftS = 0x100,  // ś or si
    kSoftZ = 0x200,  // ź or zi
    kSoftC = 0x400,  // ć or ci
    kSoftDz = 0x800, // dź or dzi
};

// Series masks over the sibilant bits.
constexpr std::int32_t kHushingMask = 0xF;
constexpr std::int32_t kHissingMask = 0xF0;
constexpr std::int32_t kSoftMask = 0xF00;
constexpr std::int32_t kSibilantMask = 0xFFF;

// Position bits: where the practised sound stands in the word.
constexpr std::int32_t kInitial = 0x1000;
constexpr std::int32_t kMedial = 0x2000;
constexpr std::int32_t kFinal = 0x4000;

// One word of the dictionary.
struct CSlowo {
    AnsiString word;      // file-name stem, Polish letters written plainly
    std::int32_t flags{}; // one sibilant bit ORed with one position bit
    AnsiString soundFile; // "Data\Res\Snd\" + word + ".snd"
    AnsiString split;     // sounds in order, each followed by ",", the practised one after "_"

    CSlowo() = default;
    // A record from its stem and split; flags and sound file follow from them.
    CSlowo(const AnsiString& stem, const AnsiString& wordSplit);
};

// The flags of a split: the sibilant bit of its "_"-marked token ORed with that token's
// position bit. Throws std::invalid_argument when the split has no single marked sibilant.
std::int32_t SplitFlags(const AnsiString& split);

// The tokens of a split in order, without their commas (the marked one keeps its "_").
DynamicArray<AnsiString> SplitTokens(const AnsiString& split);
