#include "SoundNames.h"

#include "TileSoundName.h"
#include "WordTable.h"

#include <algorithm>
#include <set>

namespace {

const std::string kSoundDir = "Data/Res/Snd/";

// The comparison signs, which have no code (the other signs are CodeName's -1 to -4).
constexpr const char* kComparisonSigns[] = {"wiekszy", "mniejszy"};

// The letters that the ordering exercise puts in order: a to z without q, v and x.
constexpr const char* kOrderingLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h",
                                            "i", "j", "k", "l", "m", "n", "o", "p",
                                            "r", "s", "t", "u", "w", "y", "z"};

// Each exercise's instruction name; the two word-and-letter variants of the same-sound
// exercise append their digit, the ordering exercises "a" (ascending) or "b" (descending),
// and the hidden-operator exercise "a".
constexpr const char* kInstructionNames[] = {
    "S1_2", "S1_6", "S1_8", "S1a", "S1b", "S2_1", "S2a", "S2b", "S3",  "S3_11", "S3_4a", "S4_4",
    "S4a",  "S5",   "S6",   "S9",  "S10", "S11",  "S12", "S15", "S17", "S171",  "S172",
};

std::vector<std::string> Sorted(std::set<std::string> names) {
    return {names.begin(), names.end()};
}

} // namespace

std::vector<std::string> TileNames() {
    std::set<std::string> names;
    // The sibilant letters 1 to 17 in both colours, the number words 40 to 49, the digits 50
    // to 59 and the signs -4 to -1 of the code table.
    for (int code = 1; code <= 17; ++code) {
        names.insert(CodeName(code).str());
        names.insert(CodeName(code).str() + "_red");
    }
    for (int code = 40; code <= 59; ++code)
        names.insert(CodeName(code).str());
    for (int code = -4; code <= -1; ++code)
        names.insert(CodeName(code).str());
    for (const char* name : kComparisonSigns)
        names.insert(name);
    for (const char* name : kOrderingLetters)
        names.insert(name);

    // The missing-letter exercise spells a word with one tile per sound of its split and
    // shows the practised sound red; the scattered-letters exercise makes one tile per letter.
    for (const CSlowo& word : wordTable) {
        for (const AnsiString& token : SplitTokens(word.split)) {
            if (token.IsEmpty())
                continue;
            const std::string name = LetterFileName(token).str();
            names.insert(name);
            if (token[1] == U'_')
                names.insert(name + "_red");
            for (char32_t letter : token.Chars())
                if (letter != U'_')
                    names.insert(LetterFileName(AnsiString(letter)).str());
        }
    }
    return Sorted(std::move(names));
}

std::vector<std::string> InstructionNames() {
    return Sorted({std::begin(kInstructionNames), std::end(kInstructionNames)});
}

std::vector<std::string> WordSounds() {
    std::set<std::string> files;
    for (const CSlowo& word : wordTable)
        files.insert(kSoundDir + word.word.str() + ".snd");
    return Sorted(std::move(files));
}

std::vector<std::string> LetterSounds() {
    std::set<std::string> files;
    for (const std::string& tile : TileNames())
        files.insert(kSoundDir + "LC/" + TileSoundName(tile).str() + ".snd");
    return Sorted(std::move(files));
}

std::vector<std::string> FeedbackSounds() {
    std::set<std::string> files;
    for (int n = 1; n <= 15; ++n) {
        files.insert(kSoundDir + "g" + std::to_string(n) + ".snd");
        files.insert(kSoundDir + "b" + std::to_string(n) + ".snd");
    }
    return Sorted(std::move(files));
}

std::vector<std::string> InstructionSounds() {
    std::set<std::string> files;
    for (const std::string& name : InstructionNames())
        files.insert(kSoundDir + "Pol/" + name + ".snd");
    return Sorted(std::move(files));
}

std::vector<std::string> MenuMusic() {
    return {kSoundDir + "Men/s.snd"};
}

std::vector<std::string> AllSoundFiles() {
    std::vector<std::string> all;
    for (auto list : {WordSounds, LetterSounds, FeedbackSounds, InstructionSounds, MenuMusic}) {
        const std::vector<std::string> part = list();
        all.insert(all.end(), part.begin(), part.end());
    }
    std::sort(all.begin(), all.end());
    return all;
}
