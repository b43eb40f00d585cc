#include "Loudness.h"
#include "SoundNames.h"
#include "SoundTexts.h"
#include "TileSoundName.h"
#include "WordTable.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// POSIX leaves the declaration of environ to the program; posix_spawn below needs it to hand the
// child this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Listed names such as "Data/Res/Snd/Men/s.snd" are relative to this directory and are appended to
// it with "/".
const fs::path kGameDir = TRELVISTANO_GAME_DIR;

bool Listed(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Reads a whole file unformatted, so whitespace bytes are kept. A file that cannot be opened gives
// an empty vector rather than an error, which the parsers then report as a missing header.
std::vector<std::uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian read, without a bounds check: the caller must know that four bytes follow at. The
// top byte is made unsigned before the shift, because a byte of 0x80 or more shifted by 24 does
// not fit in an int.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// Big-endian read of n bytes, at most 4, as MIDI stores its numbers; the bytes 01 E0 with n = 2
// give 480. Like Le32 it does not check bounds.
std::uint32_t Be(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | b[at + i];
    return v;
}
// Checks the length first, so it may be asked about an offset near or past the end and then
// answers false. Success also proves that four bytes at that offset can be read.
bool TagAt(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
    return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + at);
}

// What a RIFF/WAVE file holds, or why it is not 16-bit mono PCM.
struct WaveInfo {
    // Empty means the file passed. The error returns fill in this member alone, so seconds and
    // peak stay 0 whenever it is set.
    std::string error;
    double seconds = 0;
    int peak = 0;
};

// Walks the RIFF chunks from offset 12 up to the first "data" chunk and returns there; anything
// after that chunk is not examined, though the RIFF size must still cover it.
WaveInfo ExamineWave(const std::vector<std::uint8_t>& b) {
    WaveInfo info;
    if (!TagAt(b, 0, "RIFF") || !TagAt(b, 8, "WAVE"))
        return {"no RIFF/WAVE header"};
    // The RIFF size leaves out the tag and the size field themselves: a file of 1044 bytes must
    // say 1036.
    if (Le32(b, 4) + 8 != b.size())
        return {"RIFF size does not match the file"};
    // Zero doubles as "no fmt chunk seen yet"; the fmt branch rejects a rate of 0, so the two
    // cases cannot be confused.
    std::uint32_t rate = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Le32(b, at + 4);
        const std::size_t body = at + 8;
        // Must come before the chunk is read: the branches below index into the body relying on it
        // lying wholly inside the file.
        if (body + size > b.size())
            return {"chunk runs past the end"};
        if (TagAt(b, at, "fmt ")) {
            // The size test stands first so that the reads up to body + 15 stay within the chunk.
            // The fields tested are the format tag (1 is PCM), the channel count and the bits per
            // sample.
            if (size < 16 || Le16(b, body) != 1 || Le16(b, body + 2) != 1 ||
                Le16(b, body + 14) != 16)
                return {"not 16-bit mono PCM"};
            rate = Le32(b, body + 4);
            // One mono sample takes 2 bytes, so the byte rate must be twice the sample rate and
            // the block size 2; 22050 Hz needs 44100 bytes per second.
            if (rate == 0 || Le32(b, body + 8) != rate * 2 || Le16(b, body + 12) != 2)
                return {"inconsistent rates"};
        } else if (TagAt(b, at, "data")) {
            if (rate == 0)
                return {"data before fmt"};
            // Widening to int before abs matters for the lowest sample: -32768 gives 32768, which
            // a 16-bit value cannot hold. An odd last byte is ignored.
            for (std::size_t i = body; i + 1 < body + size; i += 2)
                info.peak = std::max(info.peak, std::abs(int(std::int16_t(Le16(b, i)))));
            info.seconds = double(size / 2) / rate;
            return info;
        }
        // RIFF chunks start at even offsets, so an odd size is followed by a pad byte it does not
        // count: a body of 5 bytes advances by 6.
        at = body + size + (size & 1);
    }
    return {"no data chunk"};
}

// The notes and structure of a standard MIDI file, or why it is not one.
struct MidiInfo {
    // Empty means the file passed. With an error the other members keep their defaults, as the
    // counts gathered so far are dropped.
    std::string error;
    int format = -1;
    int tracks = 0;
    int notes = 0;
};

// Reads 7 bits per byte, highest first, until a byte with its top bit clear, and moves at past
// them: 81 48 is 1 * 128 + 72 = 200. More than four bytes, or reaching end first, throws;
// ExamineMidi turns that into its error text.
std::uint32_t VarLen(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t end) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4 && at < end; ++i) {
        const std::uint8_t byte = b[at++];
        v = v << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return v;
    }
    throw std::runtime_error("bad variable-length number");
}

// Goes through each track event by event, counting note-ons and matching them with their releases.
// Tracks must follow the header without other chunks between them.
MidiInfo ExamineMidi(const std::vector<std::uint8_t>& b) {
    MidiInfo info;
    if (!TagAt(b, 0, "MThd") || Be(b, 4, 4) != 6)
        return {"no MThd header"};
    info.format = int(Be(b, 8, 2));
    const int declared = int(Be(b, 10, 2));
    if (Be(b, 12, 2) == 0)
        return {"zero division"};
    try {
        // The header is 8 bytes of tag and length plus the 6 bytes of data required above, so the
        // first track starts at 14.
        for (std::size_t at = 14; at < b.size();) {
            if (!TagAt(b, at, "MTrk"))
                return {"a chunk that is not MTrk"};
            const std::size_t end = at + 8 + Be(b, at + 4, 4);
            if (end > b.size())
                return {"track runs past the end"};
            ++info.tracks;
            // Begins empty for each track, so a note must be released in the track that started
            // it. Channel 2 (counted from 0), key 60 is entry 2 * 128 + 60 = 316.
            std::map<int, int> sounding; // channel * 128 + key -> open note-ons
            std::uint8_t status = 0;
            bool ended = false;
            for (std::size_t p = at + 8; p < end;) {
                // Tested at the start of the next event, so an end-of-track event passes only as
                // the last thing in its track.
                if (ended)
                    return {"events after end of track"};
                // The delta time before each event is read just to step over it; timing is not
                // checked.
                VarLen(b, p, end);
                // A byte with the top bit set is a new status. Otherwise it is already the first
                // data byte of an event that repeats the previous status, and p stays on it.
                if (b[p] & 0x80)
                    status = b[p++];
                else if (status == 0)
                    return {"running status without a status"};
                if (status == 0xFF) {
                    const std::uint8_t type = b[p++];
                    const std::uint32_t length = VarLen(b, p, end);
                    // Meta event 2F with length 0 is the end of the track.
                    ended = type == 0x2F && length == 0;
                    p += length;
                    // Meta and system-exclusive events end running status, so the next event must
                    // bring its own status byte.
                    status = 0;
                } else if (status == 0xF0 || status == 0xF7) {
                    // VarLen moves p past the length bytes before the length is added, since the
                    // right side of += is evaluated first from C++17 on.
                    p += VarLen(b, p, end);
                    status = 0;
                } else {
                    const int kind = status & 0xF0;
                    // Program change (C0) and channel pressure (D0) carry one data byte, the other
                    // channel messages two.
                    const int data = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
                    const int key = (status & 0x0F) * 128 + b[p];
                    // A note-on with velocity 0 is by the MIDI standard a release, so it falls
                    // through to the next branch and is not counted as a note.
                    if (kind == 0x90 && b[p + 1] > 0) {
                        ++sounding[key];
                        ++info.notes;
                    } else if (kind == 0x80 || kind == 0x90) {
                        // A key not seen before starts at 0 in the map, so a release without a
                        // note-on gives -1 and is caught here.
                        if (--sounding[key] < 0)
                            return {"note-off without note-on"};
                    }
                    p += data;
                }
                if (p > end)
                    return {"event runs past its track"};
            }
            if (!ended)
                return {"track without end-of-track event"};
            // The same key may be struck several times before release; each strike then needs its
            // own note-off for the count to return to 0.
            for (const auto& [key, open] : sounding)
                if (open != 0)
                    return {"a note is never released"};
            at = end;
        }
    } catch (const std::exception& e) {
        return {e.what()};
    }
    // Checked last, when all tracks have been counted; the header's count plays no part in walking
    // the file.
    if (info.tracks != declared)
        return {"track count differs from the header"};
    return info;
}

// ---- phonemes as the synthesiser says them ----

// The phonemes espeak-ng speaks for text with the game's voice, word by word, one string each,
// stress marks and length marks removed; "_" is a pause and ";" a palatal glide.
std::vector<std::vector<std::string>> SpokenWords(const std::string& text) {
    const std::vector<std::string> args = {TRELVISTANO_ESPEAK_NG, "-q", "-x", "--sep= ", "-v",
                                           kSpeechVoice,          text};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, std::size_t(n));
    close(out[0]);
    if (error != 0)
        throw std::runtime_error("cannot start espeak-ng");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("espeak-ng failed on " + text);
    // Phonemes are parted by one space, words by two and clauses by a new line.
    std::string parted;
    for (char c : printed + "\n")
        parted += c == '\n' ? std::string("  ") : std::string(1, c);
    std::vector<std::vector<std::string>> words;
    for (std::size_t at = 0, end; (end = parted.find("  ", at)) != std::string::npos;
         at = end + 2) {
        std::vector<std::string> phonemes;
        std::istringstream word(parted.substr(at, end - at));
        for (std::string p; word >> p;) {
            p.erase(0, p.find_first_not_of("',%="));
            while (!p.empty() && (p.back() == ':' || p.back() == '-'))
                p.pop_back();
            if (!p.empty())
                phonemes.push_back(p);
        }
        if (!phonemes.empty())
            words.push_back(phonemes);
    }
    return words;
}

std::vector<std::string> SpokenPhonemes(const std::string& text) {
    std::vector<std::string> phonemes;
    for (const std::vector<std::string>& word : SpokenWords(text))
        phonemes.insert(phonemes.end(), word.begin(), word.end());
    return phonemes;
}

// The twelve sibilants as espeak-ng's Polish phonemes, by the spellings of a split's tokens.
const std::map<std::string, std::string> kSibilantPhoneme = {
    {"s", "s"},   {"z", "z"},   {"c", "ts"},   {"dz", "dz"},  {"sz", "S"},    {"ż", "Z"},
    {"rz", "Z"},  {"cz", "tS"}, {"dż", "dZ"},  {"ś", "S;"},   {"si", "S;"},   {"ź", "Z;"},
    {"zi", "Z;"}, {"ć", "ts;"}, {"ci", "ts;"}, {"dź", "dz;"}, {"dzi", "dz;"},
};

// Searches the values, since the map is keyed by spelling; several spellings share a phoneme, such
// as "ż" and "rz".
bool IsSibilant(const std::string& phoneme) {
    for (const auto& [spelling, p] : kSibilantPhoneme)
        if (p == phoneme)
            return true;
    return false;
}

// Place and manner of a sibilant phoneme ("soft fricative"), which a neighbour's voice may
// not change; voicing may assimilate, except in the practised sound.
std::string PlaceAndManner(const std::string& phoneme) {
    // Softness is tested before hushing because "S;" contains an S as well. Without the ";" a
    // fricative is one character and an affricate two: "S;" is a soft fricative, "ts;" a soft
    // affricate, "dZ" a hushing affricate. The phoneme must not be empty.
    const bool soft = phoneme.back() == ';';
    const bool hushing = phoneme.find_first_of("SZ") != std::string::npos;
    const bool affricate = phoneme.size() > (soft ? 2u : 1u);
    return std::string(soft      ? "soft "
                       : hushing ? "hushing "
                                 : "hissing ") +
           (affricate ? "affricate" : "fricative");
}

// What is wrong with how text speaks the sibilants of split ("" when nothing is): it must say
// one sibilant phoneme for each sibilant token, in order, each of the token's place and
// manner, and the "_"-marked token exactly as its own phoneme. A hissing letter before the
// token "i" is the soft sound it spells there ("c,i,a," is "cia").
std::string SibilantFault(const std::string& split, const std::string& text) {
    std::vector<std::string> tokens;
    for (const AnsiString& token : SplitTokens(AnsiString(split.c_str())))
        tokens.push_back(token.str());
    std::vector<std::string> expected;
    // Position of the marked token among the expected sibilants, not among the tokens: in
    // "g,u,_zi,k," it is 0. It stays npos, which no index equals, if no marked sibilant is found.
    std::size_t marked = std::string::npos;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const bool isMarked = tokens[i].starts_with("_");
        std::string letters = isMarked ? tokens[i].substr(1) : tokens[i];
        if (!kSibilantPhoneme.count(letters))
            continue;
        // The longer spelling must itself be in the table: "c" before "i" becomes "ci", but "sz"
        // stays, as there is no "szi". The "i" token that follows is then skipped as no sibilant.
        if (i + 1 < tokens.size() && tokens[i + 1] == "i" && kSibilantPhoneme.count(letters + "i"))
            letters += "i";
        if (isMarked)
            marked = expected.size();
        expected.push_back(kSibilantPhoneme.at(letters));
    }
    std::vector<std::string> spoken;
    std::string all;
    for (const std::string& p : SpokenPhonemes(text)) {
        all += p + " ";
        if (IsSibilant(p))
            spoken.push_back(p);
    }
    // Equal counts are needed before the lists can be compared by index.
    if (spoken.size() != expected.size())
        return std::to_string(expected.size()) + " sibilants spelled, " +
               std::to_string(spoken.size()) + " spoken: " + all;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The stricter rule for the marked sound: "cz" said as "dZ" has the right place and manner
        // and would pass the test below, but is a fault here.
        if (i == marked && spoken[i] != expected[i])
            return "practised " + expected[i] + " spoken as " + spoken[i] + ": " + all;
        if (PlaceAndManner(spoken[i]) != PlaceAndManner(expected[i]))
            return expected[i] + " spoken as " + spoken[i] + ": " + all;
    }
    return "";
}

// Returns a reference into texts, so the map must outlive it. The exception names the file, which
// makes a failing test readable.
const Speech& SpeechOf(const std::map<std::string, Speech>& texts, const std::string& file) {
    const auto it = texts.find(file);
    if (it == texts.end())
        throw std::out_of_range("no speech for " + file);
    return it->second;
}

// The words of a written phrase without their punctuation, capitals lowered (a Polish capital
// stays as it is: no word looked for begins with one).
std::vector<std::string> WrittenWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        const std::size_t first = w.find_first_not_of(",.?!:;\"");
        const std::size_t last = w.find_last_not_of(",.?!:;\"");
        if (first == std::string::npos)
            continue;
        w = w.substr(first, last - first + 1);
        std::transform(w.begin(), w.end(), w.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        words.push_back(w);
    }
    return words;
}

// How Polish says each one-letter word (prepositions and conjunctions): "w" and "z" take the
// voice of the next sound ("w chmurce" is "f", "z prawej" is "s"), and "z" the place of a
// hushing or soft one ("z siebie", "z żabą"). A letter's name ("w" read "ł", "z" read "zet")
// is none of these.
const std::map<std::string, std::set<std::string>> kOneLetterWords = {
    {"w", {"v", "f"}}, {"z", {"z", "s", "Z", "S", "Z;", "S;"}},
    {"a", {"a"}},      {"i", {"i"}},
    {"o", {"O"}},      {"u", {"u"}},
};

// What is wrong with how speech says the one-letter words of the written phrase ("" when
// nothing is): the synthesiser speaks it word for word, and each one-letter word is one phoneme
// (its pauses aside) that the word may be said as.
std::string OneLetterWordFault(const std::string& written, const std::string& speech) {
    const std::vector<std::string> words = WrittenWords(written);
    std::vector<std::vector<std::string>> spoken = SpokenWords(speech);
    std::string all;
    for (std::vector<std::string>& word : spoken) {
        std::erase_if(word, [](const std::string& p) { return p.starts_with("_"); });
        for (const std::string& p : word)
            all += p + " ";
        all += "| ";
    }
    if (spoken.size() != words.size())
        return std::to_string(words.size()) + " words written, " + std::to_string(spoken.size()) +
               " spoken: " + all;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto it = kOneLetterWords.find(words[i]);
        if (it != kOneLetterWords.end() &&
            (spoken[i].size() != 1 || !it->second.count(spoken[i].front())))
            return "\"" + words[i] + "\" (word " + std::to_string(i + 1) + ") spoken as " +
                   (spoken[i].empty() ? std::string("nothing") : spoken[i].front()) + ": " + all;
    }
    return "";
}

// ---- levels of the generated speech ----

// Where a sound is audible: 10 ms windows whose RMS level reaches 1 % of the peak sample
// (-40 dB); quieter windows are silence.
struct Audible {
    double lead = 0;  // seconds of quiet before the first audible window
    double sound = 0; // seconds from the first audible window to the end of the last
    double trail = 0; // seconds of quiet after the last
};

// Reads fixed offsets of the 44-byte header, with the rate at 24 and samples from 44 to the end of
// the file. The caller must make sure the file has that layout; a shorter vector must not be
// passed.
Audible MeasureAudible(const std::vector<std::uint8_t>& b) {
    std::uint32_t rate = Le32(b, 24);
    const std::size_t count = (b.size() - 44) / 2;
    auto sample = [&](std::size_t i) { return double(std::int16_t(Le16(b, 44 + 2 * i))); };
    double peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(sample(i)));
    // A hundredth of a second in samples, rounded down: 220 at 22050 Hz. The last window may be
    // shorter, so its mean is taken over its real length.
    const std::size_t window = rate / 100;
    // Starting with first at the end and last at 0 lets the first audible window set both; later
    // ones only move last. Quiet windows between audible ones therefore count as sound.
    std::size_t first = count, last = 0;
    for (std::size_t at = 0; at < count; at += window) {
        const std::size_t end = std::min(count, at + window);
        double energy = 0;
        for (std::size_t i = at; i < end; ++i)
            energy += sample(i) * sample(i);
        if (std::sqrt(energy / double(end - at)) >= 0.01 * peak) {
            first = std::min(first, at);
            last = end;
        }
    }
    // With no samples the loop does not run, both are 0, and all three durations are returned as
    // 0.
    if (first >= last)
        return {};
    return {double(first) / rate, double(last - first) / rate, double(count - last) / rate};
}

} // namespace

// ---- the mapping from tile and letter names to sound names ----

TEST(TileSoundName, TranslatesTileNames) {
    // Several tiles share a sound: "rz" and "rz_red" both give "zz". Names outside the mapping
    // come back unchanged, and case counts, so "d7" is "siedem" while "D7" stays.
    const struct {
        const char* tile;
        const char* sound;
    } cases[] = {
        {"d0", "zero"},   {"d7", "siedem"}, {"d9", "dziewiec"},  {"si", "ss"},
        {"zi", "zzz"},    {"ci", "cc"},     {"dzi", "dzzz"},     {"oo", "u"},
        {"rz", "zz"},     {"sz", "sz"},     {"ss", "ss"},        {"zero", "zero"},
        {"ss_red", "ss"}, {"rz_red", "zz"}, {"dzi_red", "dzzz"}, {"sz_red", "sz"},
        {"D7", "D7"},     {"d10", "d10"},   {"a_redzz", "a_r"}, // "_red" anywhere: last four go
    };
    for (const auto& c : cases)
        EXPECT_EQ(TileSoundName(c.tile), AnsiString(c.sound)) << c.tile;
}

TEST(TileSoundName, LetterFileNamesArePlain) {
    // These names are not yet sound names: "ó" gives "oo" here, which TileSoundName above turns
    // into "u". One leading "_" is dropped, so "__s" keeps its second.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"ą", "aa"},     {"ć", "cc"},   {"ę", "ee"},  {"ł", "ll"},   {"ń", "nn"},    {"ś", "ss"},
        {"ó", "oo"},     {"ż", "zz"},   {"ź", "zzz"}, {"dż", "dzz"}, {"dź", "dzzz"}, {"_ż", "zz"},
        {"_dź", "dzzz"}, {"_sz", "sz"}, {"rz", "rz"}, {"ch", "ch"},  {"a", "a"},     {"__s", "_s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterFileName(c.text), AnsiString(c.name)) << c.text;
    EXPECT_THROW(LetterFileName(""), std::out_of_range);
}

// ---- the list of names ----

TEST(SoundNames, ListsAreDisjointSortedAndPortable) {
    const std::vector<std::string> all = AllSoundFiles();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // A set keeps one of each name, so a smaller size reveals a duplicate. Together with the sum
    // of the five list sizes below, this also catches a name that stands in two lists.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size())
        << "a name is listed twice";
    std::size_t parts = 0;
    for (auto list : {WordSounds, LetterSounds, FeedbackSounds, InstructionSounds, MenuMusic})
        parts += list().size();
    EXPECT_EQ(parts, all.size());
    for (const std::string& name : all) {
        EXPECT_EQ(name.rfind("Data/Res/Snd/", 0), 0u) << name;
        EXPECT_TRUE(name.ends_with(".snd")) << name;
        // Bytes of non-ASCII letters fail whether char is signed or not: they are negative in one
        // case and above 127 in the other.
        EXPECT_TRUE(std::all_of(name.begin(), name.end(),
                                [](char c) { return c > ' ' && c < 127 && c != '\\'; }))
            << "not a plain file name: " << name;
    }
    EXPECT_EQ(WordSounds().size(), std::size_t(kWordCount));
    EXPECT_EQ(FeedbackSounds().size(), 30u);
    EXPECT_EQ(MenuMusic(), std::vector<std::string>{"Data/Res/Snd/Men/s.snd"});
}

TEST(SoundNames, EveryWordAndExerciseNameIsListed) {
    const std::vector<std::string> all = AllSoundFiles();
    for (const CSlowo& word : wordTable) {
        std::string path = word.soundFile.str();
        // The word table's paths may use backslashes, while the listed names use forward slashes.
        std::replace(path.begin(), path.end(), '\\', '/');
        EXPECT_TRUE(Listed(all, path)) << path;
    }
    // The instruction names as the exercises build them.
    for (const char* name : {"S1_2", "S6",   "S1_6",  "S1_8",  "S11", "S1a", "S1b", "S2a",
                             "S2b",  "S2_1", "S3_11", "S3_4a", "S12", "S15", "S17", "S171",
                             "S172", "S3",   "S4_4",  "S4a",   "S5",  "S9",  "S10"})
        EXPECT_TRUE(Listed(all, std::string("Data/Res/Snd/Pol/") + name + ".snd")) << name;
    for (const char* name : {"g1", "g15", "b1", "b15"})
        EXPECT_TRUE(Listed(all, std::string("Data/Res/Snd/") + name + ".snd")) << name;
}

TEST(SoundNames, TilesOfEveryExerciseAreNamed) {
    const std::vector<std::string> tiles = TileNames();
    // Sibilant letters plain and red, digits, number words, signs and the ordering alphabet.
    for (const char* name :
         {"ss",   "zzz",      "cc",       "dzzz",   "si",     "zi",      "ci",       "dzi",
          "s",    "z",        "c",        "dz",     "sz",     "zz",      "cz",       "dzz",
          "rz",   "ss_red",   "dzzz_red", "si_red", "rz_red", "dzz_red", "d0",       "d9",
          "zero", "dziewiec", "rowny",    "plus",   "minus",  "wiekszy", "mniejszy", "niewiadoma",
          "a",    "f",        "g",        "h",      "j",      "w",       "y"})
        EXPECT_TRUE(Listed(tiles, name)) << name;
    // Letters of words: a whole sound for the missing-letter exercise, every single letter for
    // the scattered-letters exercise.
    const struct {
        // Each word needs its digraphs whole and also split into letters: "brzuch" needs "rz" and
        // "ch" as well as "r", "z", "c" and "h".
        const char* stem;
        std::vector<const char*> names;
    } words[] = {
        {"brzuch", {"b", "rz", "rz_red", "u", "ch", "c", "h", "r", "z"}},
        {"dzdzownica", {"dzz", "dzz_red", "d", "zz", "o", "w", "n", "i", "c", "a"}},
        {"abecadlo", {"a", "b", "e", "c_red", "d", "ll", "o"}},
    };
    for (const auto& w : words) {
        // A failure here ends the whole test, so the words after it are not checked.
        ASSERT_NO_THROW(WordNumber(w.stem)) << w.stem;
        for (const char* name : w.names)
            EXPECT_TRUE(Listed(tiles, name)) << w.stem << ": " << name;
    }
}

// ---- the generated files ----

TEST(SoundFiles, EveryListedFileExists) {
    int missing = 0;
    for (const std::string& name : AllSoundFiles())
        if (!fs::is_regular_file(kGameDir / name)) {
            ADD_FAILURE() << "missing " << (kGameDir / name).string();
            // Stops after ten failures, so that a directory without generated sounds does not
            // flood the output.
            if (++missing == 10)
                break;
        }
}

TEST(SoundFiles, EveryTileHasItsSound) {
    for (const std::string& tile : TileNames()) {
        // Goes through the name mapping, so a red tile is satisfied by the plain sound: "rz_red"
        // looks for LC/zz.snd.
        const fs::path file = kGameDir / "Data/Res/Snd/LC" / (TileSoundName(tile).str() + ".snd");
        EXPECT_TRUE(fs::is_regular_file(file)) << tile << " -> " << file.string();
    }
}

TEST(SoundFiles, SpeechIsAudiblePcmOfPlausibleLength) {
    const std::vector<std::string> music = MenuMusic();
    for (const std::string& name : AllSoundFiles()) {
        // The menu music has the same .snd ending but holds MIDI data, which ExamineWave would
        // reject.
        if (Listed(music, name))
            continue;
        const WaveInfo wave = ExamineWave(Bytes(kGameDir / name));
        EXPECT_EQ(wave.error, "") << name;
        // After an error the duration and peak are 0 and would only add misleading failures.
        if (!wave.error.empty())
            continue;
        EXPECT_GE(wave.seconds, 0.2) << name;
        EXPECT_LE(wave.seconds, 6.0) << name;
        // About 3 % of the full 16-bit range.
        EXPECT_GE(wave.peak, 1000) << name << " is silent";
    }
}

TEST(SoundMenuMusic, IsStandardMidiFileWithReleasedNotes) {
    const MidiInfo midi = ExamineMidi(Bytes(kGameDir / MenuMusic().front()));
    ASSERT_EQ(midi.error, "");
    EXPECT_TRUE(midi.format == 0 || midi.format == 1) << midi.format;
    // A format 0 file holds a single track by definition; format 1 may have several.
    if (midi.format == 0) {
        EXPECT_EQ(midi.tracks, 1);
    }
    EXPECT_GT(midi.notes, 20);
}

// ---- what the speech says ----

// Every word says its practised sibilant as that sibilant, where its split puts it.
TEST(SoundPhonemes, EveryWordSaysItsPractisedSibilant) {
    const std::map<std::string, Speech> texts = SpeechTexts();
    for (const CSlowo& word : wordTable) {
        const std::string file = "Data/Res/Snd/" + word.word.str() + ".snd";
        // The text is looked up by the file name built from the word, so a word without a speech
        // entry throws and fails the test.
        const std::string& text = SpeechOf(texts, file).text;
        EXPECT_EQ(SibilantFault(word.split.str(), text), "")
            << word.word.str() << " (" << text << ")";
    }
}

// The check itself: spelled as written, these words are said with another sibilant.
TEST(SoundPhonemes, CheckFindsSibilantsTheSpellingMisleads) {
    // The first and last three cases and "liczby" each fail on one phoneme with the count intact:
    // "t,rz,y," expects "Z", a fricative, and "czy" says "tS", an affricate.
    const struct {
        const char* split;
        const char* text;
    } cases[] = {
        {"g,u,_zi,k,", "guzik"},        // a hard z for ź
        {"l,i,_cz,b,y,", "liczby"},     // cz voiced to dż before b
        {"ł,ó,_dź,", "łódź"},           // the final dź loses its voice
        {"d,_rz,e,w,o,", "[[dZ'EvO]]"}, // "dżewo": the affricate, not d and ż
        {"t,rz,y,", "czy"},             // "czy" for "trzy"
        {"_s,o,k,", "[[S;'Ok]]"},       // another series
    };
    for (const auto& c : cases)
        EXPECT_NE(SibilantFault(c.split, c.text), "") << c.text;
}

// Each sibilant tile sounds as its own phoneme and as nothing else; the number words keep
// their sibilants, so that "trzy" is not said as "czy".
TEST(SoundPhonemes, SibilantTilesAndNumberWordsSayTheirOwnSounds) {
    const std::map<std::string, Speech> texts = SpeechTexts();
    const struct {
        const char* sound;
        const char* phoneme;
    } tiles[] = {
        {"s", "s"},   {"z", "z"},    {"c", "ts"},  {"dz", "dz"},  {"sz", "S"},   {"zz", "Z"},
        {"cz", "tS"}, {"dzz", "dZ"}, {"ss", "S;"}, {"zzz", "Z;"}, {"cc", "ts;"}, {"dzzz", "dz;"},
    };
    for (const auto& tile : tiles) {
        const std::string& text =
            SpeechOf(texts, std::string("Data/Res/Snd/LC/") + tile.sound + ".snd").text;
        // Counts the sibilants found, because the loop alone would pass a text that says none. A
        // tile may repeat its sound.
        int said = 0;
        for (const std::string& p : SpokenPhonemes(text)) {
            if (IsSibilant(p)) {
                EXPECT_EQ(p, tile.phoneme) << tile.sound << " (" << text << ")";
                ++said;
            }
        }
        EXPECT_GT(said, 0) << tile.sound << " (" << text << ")";
    }
    const struct {
        const char* sound;
        const char* split;
    } numbers[] = {
        {"zero", "z,e,r,o,"},      {"trzy", "t,rz,y,"},
        {"cztery", "cz,t,e,r,y,"}, {"piec", "p,i,ę,ć,"},
        {"szesc", "sz,e,ś,ć,"},    {"siedem", "si,e,d,e,m,"},
        {"osiem", "o,si,e,m,"},    {"dziewiec", "dzi,e,w,i,ę,ć,"},
    };
    for (const auto& number : numbers) {
        const std::string& text =
            SpeechOf(texts, std::string("Data/Res/Snd/LC/") + number.sound + ".snd").text;
        EXPECT_EQ(SibilantFault(number.split, text), "") << number.sound << " (" << text << ")";
    }
    // Compares the full phoneme lists, not just the sibilants, so the two words must differ
    // somewhere in what is heard.
    EXPECT_NE(SpokenPhonemes(SpeechOf(texts, "Data/Res/Snd/LC/trzy.snd").text),
              SpokenPhonemes("czy"));
}

// Every one-letter word of every phrase (a preposition or a conjunction) is said as the word,
// not as the letter's name.
TEST(SoundPhonemes, OneLetterWordsOfEveryPhraseAreSaidAsWords) {
    const std::map<std::string, Speech> texts = SpeechTexts();
    const std::map<std::string, std::string> phrases = WrittenPhrases();
    std::vector<std::string> expected = InstructionSounds();
    for (const std::string& file : FeedbackSounds())
        expected.push_back(file);
    for (const char* tile : {"rowny", "niewiadoma", "piec", "plus"})
        expected.push_back(std::string("Data/Res/Snd/LC/") + tile + ".snd");
    for (const std::string& file : expected)
        EXPECT_TRUE(phrases.count(file)) << "no written phrase for " << file;
    for (const auto& [file, written] : phrases) {
        const std::string& speech = SpeechOf(texts, file).text;
        EXPECT_EQ(OneLetterWordFault(written, speech), "") << file << " (" << speech << ")";
    }
}

// The check itself: the synthesiser reads a lone "w" before a vowel or a voiced consonant as
// "ł", and a respelling must keep the phrase's words in step.
TEST(SoundPhonemes, CheckFindsOneLetterWordsSaidAsLetters) {
    const struct {
        const char* written;
        const char* speech;
        bool faulty;
    } cases[] = {
        {"do tych w rzędzie", "do tych w rzędzie", true},
        {"tak jak w alfabecie", "tak jak w alfabecie", true},
        {"z domu", "[[zEt]] domu", true},      // the letter's name
        {"w rzędzie", "[[vZ'En^dz;E]]", true}, // two words written, one spoken
        {"w chmurce", "w chmurce", false},     // "f"
        {"Policz i znajdź", "Policz i znajdź", false},
        {"tak jak w alfabecie", "tak jak [[_v]] alfabecie", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneLetterWordFault(c.written, c.speech) != "", c.faulty) << c.speech;
}

// ---- what the phrases say ----

// Praise and regret follow a choice in every exercise, of a picture, a letter, a digit, a
// number word, a sign, a pair or the next in an order, so none names what was chosen: no noun
// of an item and no demonstrative that takes an item's gender. "to" is neuter and points at
// any choice ("Nie, to nie to."); "tym razem" speaks of the turn.
TEST(SoundTexts, PraiseAndRegretNameNoKindOfItem) {
    const std::set<std::string> kinds = {
        "obrazek", "obrazka", "obrazku", "obrazki", "obrazków", "obraz",  "rysunek", "rysunku",
        "karta",   "kartę",   "karty",   "kartka",  "kartkę",   "kartki", "litera",  "literę",
        "litery",  "liter",   "literka", "literkę", "cyfra",    "cyfrę",  "cyfry",   "cyfr",
        "cyferka", "cyferkę", "liczba",  "liczbę",  "liczby",   "liczb",  "znak",    "znaku",
        "znaki",   "znaków",  "słowo",   "słowa",   "wyraz",    "wyrazu", "głoska",  "głoskę",
        "głoski",  "para",    "parę",    "pary",    "par",      "ten",    "ta",      "tę",
        "tą",      "tej",     "tego",    "tamten",  "tamta",    "tamtą",  "tamtego", "tamtej",
    };
    const std::map<std::string, std::string> phrases = WrittenPhrases();
    for (const std::string& file : FeedbackSounds()) {
        const auto it = phrases.find(file);
        ASSERT_NE(it, phrases.end()) << file;
        for (const std::string& word : WrittenWords(it->second))
            EXPECT_FALSE(kinds.count(word))
                << file << " (" << it->second << ") names \"" << word << "\"";
    }
}

// The sign tiles say the words the instruction of their exercise offers, so that the child
// hears the tile say what the instruction asked for.
TEST(SoundTexts, SignTilesSayTheWordsTheirInstructionsOffer) {
    const struct {
        const char* instruction;
        std::vector<const char*> tiles;
    } exercises[] = {
        {"S5", {"wiekszy", "mniejszy", "rowny"}},
        {"S4a", {"plus", "minus"}},
    };
    const std::map<std::string, std::string> phrases = WrittenPhrases();
    for (const auto& exercise : exercises) {
        const std::string file = std::string("Data/Res/Snd/Pol/") + exercise.instruction + ".snd";
        ASSERT_TRUE(phrases.count(file)) << file;
        const std::vector<std::string> offered = WrittenWords(phrases.at(file));
        for (const char* tile : exercise.tiles) {
            const std::string tileFile = std::string("Data/Res/Snd/LC/") + tile + ".snd";
            ASSERT_TRUE(phrases.count(tileFile)) << tileFile;
            const std::vector<std::string> said = WrittenWords(phrases.at(tileFile));
            EXPECT_TRUE(std::search(offered.begin(), offered.end(), said.begin(), said.end()) !=
                        offered.end())
                << exercise.instruction << " (" << phrases.at(file) << ") does not offer \""
                << phrases.at(tileFile) << "\", what the tile " << tile << " says";
        }
    }
}

// ---- how long the speech lasts ----

// The game waits for each sound to end, so a sound ends when its speech does.
TEST(SoundFiles, SpeechStartsAndEndsWithLittleSilence) {
    const std::vector<std::string> music = MenuMusic();
    for (const std::string& name : AllSoundFiles()) {
        if (Listed(music, name))
            continue;
        const std::vector<std::uint8_t> bytes = Bytes(kGameDir / name);
        // MeasureAudible depends on this layout, with the "data" tag at 36 and samples from 44, so
        // the test stops here if a file differs.
        ASSERT_TRUE(bytes.size() > 44 && TagAt(bytes, 36, "data")) << name << " is not canonical";
        const Audible audible = MeasureAudible(bytes);
        EXPECT_GT(audible.sound, 0.1) << name;
        EXPECT_LE(audible.lead, 0.05) << name;
        EXPECT_LE(audible.trail, 0.05) << name;
    }
}

// Fricatives, nasals and liquids are held for about a second, vowels for more than half of
// one.
TEST(SoundFiles, ContinuantTilesAreHeld) {
    const struct {
        std::vector<const char*> sounds;
        double shortest, longest;
    } groups[] = {
        {{"s", "z", "sz", "zz", "ss", "zzz", "f", "h", "ch", "w", "l", "m", "n", "nn", "r"},
         0.8,
         1.4},
        {{"a", "e", "i", "o", "u", "y", "aa", "ee"}, 0.6, 1.4},
    };
    for (const auto& group : groups) {
        for (const char* sound : group.sounds) {
            // Measures the audible stretch rather than the file's length, so silence at either end
            // cannot make a tile seem held.
            const Audible audible =
                MeasureAudible(Bytes(kGameDir / "Data/Res/Snd/LC" / (std::string(sound) + ".snd")));
            EXPECT_GE(audible.sound, group.shortest) << sound;
            EXPECT_LE(audible.sound, group.longest) << sound;
        }
    }
}

// ---- how loud the speech is ----

// Words, tiles, instructions, praise and regret all sound equally loud: the A-weighted level of
// each one's audible part (LoudnessDb, checked on known signals in LoudnessTest) within 1.5 dB
// of the median sound's.
TEST(SoundFiles, EverySpeechIsEquallyLoud) {
    const std::vector<std::string> music = MenuMusic();
    std::vector<std::pair<double, std::string>> levels;
    for (const std::string& name : AllSoundFiles()) {
        if (Listed(music, name))
            continue;
        const std::vector<std::uint8_t> bytes = Bytes(kGameDir / name);
        ASSERT_TRUE(bytes.size() > 44 && TagAt(bytes, 36, "data")) << name << " is not canonical";
        std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::int16_t(Le16(bytes, 44 + 2 * i));
        levels.emplace_back(LoudnessDb(samples, int(Le32(bytes, 24))), name);
    }
    ASSERT_FALSE(levels.empty());
    std::sort(levels.begin(), levels.end());
    const double median = levels[levels.size() / 2].first;
    for (const auto& [level, name] : levels)
        EXPECT_NEAR(level, median, 1.5) << name;
    std::printf("levels: min %.2f dB (%s), median %.2f dB, max %.2f dB (%s)\n",
                levels.front().first, levels.front().second.c_str(), median, levels.back().first,
                levels.back().second.c_str());
}
