#include "SoundTexts.h"

#include "SoundNames.h"
#include "WordTable.h"

#include <cstring>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Words and tiles are spoken slowly, for a child listening closely; phrases a little faster.
constexpr int kWordRate = 140;
constexpr int kPhraseRate = 160;

struct Text {
    const char* name;
    const char* text;
};

// The synthesiser's slowest rate, for held vowels.
constexpr int kHeldVowelRate = 80;

// Held tile sounds. A consonant run (fricative, nasal, liquid) lasts about a second: the
// synthesiser lengthens one phoneme only a little, so it is said as a run of lengthened
// copies, which it joins into one even sound; the counts are measured (nasals and liquids are
// short per copy). Copies of a vowel would pulse like separate syllables, so a vowel is one
// lengthened vowel at the slowest rate, about 0.7 s.
struct Held {
    const char* name;
    const char* phoneme;
    int copies;
    int rate;
};

constexpr Held kHeldSounds[] = {
    // vowels
    {"a", "a", 1, kHeldVowelRate},
    {"e", "E", 1, kHeldVowelRate},
    {"i", "i", 1, kHeldVowelRate},
    {"o", "O", 1, kHeldVowelRate},
    {"u", "u", 1, kHeldVowelRate},
    {"y", "y", 1, kHeldVowelRate},
    {"aa", "O~", 1, kHeldVowelRate},
    {"ee", "E~", 1, kHeldVowelRate},
    // the hissing, hushing and soft fricatives: s, z, sz, ż, ś, ź
    {"s", "s", 6, kWordRate},
    {"z", "z", 5, kWordRate},
    {"sz", "S", 5, kWordRate},
    {"zz", "Z", 6, kWordRate},
    {"ss", "S;", 5, kWordRate},
    {"zzz", "Z;", 5, kWordRate},
    // other continuants
    {"f", "f", 6, kWordRate},
    {"h", "x", 5, kWordRate},
    {"ch", "x", 5, kWordRate},
    {"w", "v", 6, kWordRate},
    {"l", "l", 12, kWordRate},
    {"m", "m", 5, kWordRate},
    {"n", "n", 21, kWordRate},
    {"nn", "n^", 7, kWordRate},
    {"r", "r", 11, kWordRate},
};

// The other tile sounds by sound name ("Data/Res/Snd/LC/" + name + ".snd"). Plosives carry a
// short "y"; voiceless affricates are three short bursts, and voiced ones, which cannot sound
// without a vowel, two short syllables.
constexpr Text kTileSounds[] = {
    // the affricates: c, cz, ć, dz, dż, dź
    {"c", "[[ts_ts_ts]]"},
    {"cz", "[[tS_tS_tS]]"},
    {"cc", "[[ts;_ts;_ts;]]"},
    {"dz", "[[dzy_dzy]]"},
    {"dzz", "[[dZy_dZy]]"},
    {"dzzz", "[[dz;i_dz;i]]"},
    // other consonants
    {"b", "[[b'y]]"},
    {"d", "[[d'y]]"},
    {"g", "[[g'y]]"},
    {"k", "[[k'y]]"},
    {"p", "[[p'y]]"},
    {"t", "[[t'y]]"},
    {"j", "[[j:i:]]"},
    {"ll", "[[w'y]]"},
    // number words (also the sounds of the digit tiles)
    {"zero", "zero"},
    {"jeden", "jeden"},
    {"dwa", "dwa"},
    {"trzy", "trzy"},
    {"cztery", "cztery"},
    {"piec", "pięć"},
    {"szesc", "sześć"},
    {"siedem", "siedem"},
    {"osiem", "osiem"},
    {"dziewiec", "dziewięć"},
    // signs
    {"plus", "plus"},
    {"minus", "minus"},
    // "równa się" reads right both in an equation ("dwa plus trzy równa się pięć") and in a
    // comparison, whose instruction offers the same words
    {"rowny", "równa się"},
    {"wiekszy", "większe"},
    {"mniejszy", "mniejsze"},
    {"niewiadoma", "Czego brakuje?"},
};

// Praise and regret follow a choice in any exercise, of a picture, a letter, a digit, a
// number word or a sign, a pair or the next item in an order: none of them names the kind of
// item chosen.
constexpr const char* kPraise[15] = {
    "Brawo!",     "Super!",        "Świetnie!",    "Doskonale!",  "Bardzo dobrze!",
    "Wspaniale!", "Znakomicie!",   "Pięknie!",     "Dobrze!",     "Tak, właśnie tak!",
    "Ekstra!",    "Dobra robota!", "Tak trzymaj!", "Gratulacje!", "Wyśmienicie!",
};

constexpr const char* kRegret[15] = {
    "Spróbuj jeszcze raz.",
    "Nie, to nie to.",
    "Niestety, nie.",
    "Jeszcze nie.",
    "Jeszcze raz.",
    "Pomyśl jeszcze.",
    "Nie tym razem.",
    "Prawie. Spróbuj jeszcze.",
    "Oj, nie.",
    "Poszukaj dalej.",
    "Zastanów się jeszcze.",
    "Nie, spróbuj inaczej.",
    "Posłuchaj i spróbuj jeszcze raz.",
    "Nie szkodzi, próbuj dalej.",
    "Nie, szukaj dalej.",
};

// What the child is asked to do in each exercise. The model item stands in the cloud of the
// thought picture; answers go onto the strip at the bottom of the screen.
constexpr Text kInstructions[] = {
    // same pictures in two columns
    {"S1_2", "Posłuchaj i połącz w pary takie same obrazki."},
    // the same words with their partner pictures
    {"S6", "Połącz w pary obrazki, które nazywają się tak samo."},
    // associated words
    {"S1_6", "Połącz w pary obrazki, które do siebie pasują."},
    // equal digits
    {"S1_8", "Połącz w pary takie same cyfry."},
    // a number word with its digit
    {"S11", "Połącz każdą liczbę z jej cyfrą."},
    // numbers in order, ascending and descending
    {"S1a", "Ułóż liczby po kolei, od najmniejszej do największej."},
    {"S1b", "Ułóż liczby po kolei, od największej do najmniejszej."},
    // letters in order, ascending and descending
    {"S2a", "Ułóż litery po kolei, tak jak w alfabecie."},
    {"S2b", "Ułóż litery od końca alfabetu."},
    // the card that completes a row of one word group
    {"S2_1", "Który obrazek pasuje do tych w rzędzie? Wybierz go z prawej strony."},
    // four cards of the model's word group
    {"S3_11", "Znajdź cztery obrazki, które pasują do obrazka w chmurce."},
    // four digits like the model
    {"S3_4a", "Znajdź cztery takie same cyfry jak ta w chmurce."},
    // four number words like the model
    {"S12", "Znajdź cztery takie same liczby jak ta w chmurce."},
    // four sibilant letters like the model
    {"S15", "Znajdź cztery takie same litery jak ta w chmurce."},
    // four cards of the model's word
    {"S17", "Znajdź cztery takie same obrazki jak ten w chmurce."},
    // four letters of the sound the model word practises
    {"S171", "Jaką głoskę słychać w tym słowie? Znajdź cztery takie litery."},
    // four words that hold the model letter's sound
    {"S172", "Znajdź cztery obrazki, w których słychać tę głoskę."},
    // the number covered by the question mark, result or term
    {"S3", "Policz i znajdź liczbę, której brakuje."},
    {"S4_4", "Policz i znajdź cyfrę, której brakuje."},
    // the covered operator
    {"S4a", "Co tu pasuje: plus czy minus?"},
    // the relation of two numbers
    {"S5", "Porównaj liczby. Wybierz znak: większe, mniejsze albo równa się."},
    // the missing sibilant of a spelled word
    {"S9", "Jakiej głoski brakuje w tym słowie? Wybierz literę."},
    // the word's letters in order
    {"S10", "Ułóż to słowo z liter, po kolei."},
};

// Words of the phrases that the synthesiser would misread, as phonemes where they stand. A lone
// "w" before a vowel or a voiced consonant is read as the letter's name, "ł". Each respelling
// replaces its written words one for one, so that the words of a phrase and of its speech stay
// in step. A "w" does not voice the consonant before it, yet the synthesiser would make the "k"
// of "jak" a "g": the short pause keeps it voiceless. Before "rzędzie" the voicing comes from
// the "rz" and is right.
struct Respelling {
    const char* written;
    const char* spoken;
};

constexpr Respelling kPhrasePhonemes[] = {
    {"tych w rzędzie", "tych [[v]] rzędzie"},
    {"jak w alfabecie", "jak [[_v]] alfabecie"},
};

// Words the synthesiser would misread from their spelling, by stem, as phonemes. Each is said
// with its practised sibilant as that sibilant: "guzik" would get a hard z for its ź, "liczby"
// the voiced dż for its cz (the short pause stops the assimilation to the b), and the final
// dź of "łabędź" and "łódź" would lose its voice.
constexpr Text kWordPhonemes[] = {
    {"guzik", "[[g'uZ;ik]]"},
    {"liczby", "[[l'itS_by]]"},
    {"labedz", "[[w'abEn^dz;]]"},
    {"lodz", "[[w'udz;]]"},
};

// The word a split spells: its letters without the commas and the practised sound's mark.
std::string Spelled(const std::string& split) {
    std::string word;
    for (char c : split)
        if (c != ',' && c != '_')
            word += c;
    return word;
}

// Adds the speech of each of files from the speeches keyed by prefix + name + ".snd"; throws
// when a file has none or a speech matches no file.
void AddNamed(std::map<std::string, Speech>& out, const std::vector<std::string>& files,
              const std::string& prefix, const std::vector<std::pair<std::string, Speech>>& named) {
    std::map<std::string, Speech> speeches;
    for (const auto& [name, speech] : named)
        if (!speeches.emplace(prefix + name + ".snd", speech).second)
            throw std::logic_error("sound text given twice: " + name);
    for (const std::string& file : files) {
        const auto it = speeches.find(file);
        if (it == speeches.end())
            throw std::logic_error("no text for the sound " + file);
        out[file] = it->second;
        speeches.erase(it);
    }
    if (!speeches.empty())
        throw std::logic_error("text for a sound the game never asks for: " +
                               speeches.begin()->first);
}

std::vector<std::pair<std::string, Speech>> Named(const Text* begin, const Text* end, int rate) {
    std::vector<std::pair<std::string, Speech>> named;
    for (const Text* t = begin; t != end; ++t)
        named.emplace_back(t->name, Speech{t->text, rate});
    return named;
}

// Every sound but the words, each phrase as it is written.
std::map<std::string, Speech> WrittenSpeech() {
    std::map<std::string, Speech> out;
    std::vector<std::pair<std::string, Speech>> tiles =
        Named(std::begin(kTileSounds), std::end(kTileSounds), kWordRate);
    for (const Held& held : kHeldSounds) {
        std::string run;
        for (int n = 0; n < held.copies; ++n)
            run += std::string(held.phoneme) + ":";
        tiles.emplace_back(held.name, Speech{"[[" + run + "]]", held.rate});
    }
    AddNamed(out, LetterSounds(), "Data/Res/Snd/LC/", tiles);
    AddNamed(out, InstructionSounds(), "Data/Res/Snd/Pol/",
             Named(std::begin(kInstructions), std::end(kInstructions), kPhraseRate));
    for (int n = 1; n <= 15; ++n) {
        out["Data/Res/Snd/g" + std::to_string(n) + ".snd"] = Speech{kPraise[n - 1], kPhraseRate};
        out["Data/Res/Snd/b" + std::to_string(n) + ".snd"] = Speech{kRegret[n - 1], kPhraseRate};
    }
    return out;
}

bool IsPhonemes(const std::string& text) {
    return text.starts_with("[[");
}

} // namespace

std::map<std::string, std::string> WrittenPhrases() {
    std::map<std::string, std::string> out;
    for (const auto& [file, speech] : WrittenSpeech())
        if (!IsPhonemes(speech.text))
            out[file] = speech.text;
    return out;
}

std::map<std::string, Speech> SpeechTexts() {
    std::map<std::string, Speech> out = WrittenSpeech();
    std::set<std::string> unused;
    for (const Respelling& r : kPhrasePhonemes)
        unused.insert(r.written);
    for (auto& [file, speech] : out) {
        if (IsPhonemes(speech.text))
            continue;
        for (const Respelling& r : kPhrasePhonemes) {
            for (std::size_t at = 0; (at = speech.text.find(r.written, at)) != std::string::npos;
                 at += std::strlen(r.spoken)) {
                speech.text.replace(at, std::strlen(r.written), r.spoken);
                unused.erase(r.written);
            }
        }
    }
    if (!unused.empty())
        throw std::logic_error("phonemes for words no phrase has: " + *unused.begin());

    std::map<std::string, std::string> phonemes;
    for (const Text& t : kWordPhonemes)
        phonemes.emplace(t.name, t.text);
    for (const CSlowo& word : wordTable) {
        const auto it = phonemes.find(word.word.str());
        out["Data/Res/Snd/" + word.word.str() + ".snd"] =
            Speech{it != phonemes.end() ? it->second : Spelled(word.split.str()), kWordRate};
        if (it != phonemes.end())
            phonemes.erase(it);
    }
    if (!phonemes.empty())
        throw std::logic_error("phonemes for a word not in the table: " + phonemes.begin()->first);
    return out;
}
