#include "Mci.h"

#include "Files.h"
#include "Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dlfcn.h>

namespace {

struct Sequence {
    // The file's bytes: the mixer's music may read from them for as long as it lives.
    std::vector<unsigned char> bytes;
    // Null without a device, or when the mixer cannot play the file: then the alias is silent.
    Mix_Music* music = nullptr;
    bool playing = false;
};

// Guards everything below. Taken before the sound module's own lock (SoundDeviceOpen), never
// after it.
std::mutex g_mutex;
// By lower-case alias; std::map keeps each Sequence (and so its bytes) in place.
std::map<std::string, Sequence> g_sequences;
// The alias that holds the place in the mixer, playing, paused or played out; empty when
// none. Only this alias can go on from where it stopped. Kept the same way without a device,
// so that the modes do not depend on one.
std::string g_current;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Splits a command into words at blanks; double quotes keep blanks and are dropped.
std::optional<std::vector<std::string>> Words(std::string_view command, unsigned& error) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = MCIERR_NO_CLOSING_QUOTE;
        return std::nullopt;
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::uint32_t Be32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// A Standard MIDI File: a header chunk of format 0, 1 or 2 with at least one track and a
// nonzero division, followed by the header of a track chunk.
bool IsMidiFile(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0)
        return false;
    const std::uint32_t headerLength = Be32(bytes.data() + 4);
    const unsigned char* header = bytes.data() + 8;
    const unsigned format = (header[0] << 8) | header[1];
    const unsigned tracks = (header[2] << 8) | header[3];
    const unsigned division = (header[4] << 8) | header[5];
    if (headerLength < 6 || format > 2 || tracks == 0 || division == 0)
        return false;
    const std::size_t track = 8 + static_cast<std::size_t>(headerLength);
    return bytes.size() >= track + 8 && std::memcmp(bytes.data() + track, "MTrk", 4) == 0;
}

// Takes the words from index from on: "wait" and "notify", which change nothing, and the one
// keyword valued (none when empty) with the value that follows it, at most once.
unsigned Options(const std::vector<std::string>& words, std::size_t from, std::string_view valued,
                 std::optional<std::string>& value) {
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::string word = Lower(words[i]);
        if (word == "wait" || word == "notify")
            continue;
        if (valued.empty() || word != valued)
            return MCIERR_UNRECOGNIZED_KEYWORD;
        if (value)
            return MCIERR_DUPLICATE_FLAGS;
        if (i + 1 >= words.size())
            return word == "alias" ? MCIERR_MISSING_STRING_ARGUMENT : MCIERR_MISSING_PARAMETER;
        value = words[++i];
    }
    return 0;
}

// The bytes of a file; nothing when it cannot be read to its end.
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    unsigned char block[16384];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return bytes;
}

// The mixer's MIDI synthesiser reads its sound font in an OpenMP team, which by default has a
// thread for every core; the runtime keeps them for the rest of the run, idle. One thread
// reads the font no slower (measured against fifteen). The team size is
// the calling thread's, so it is set here, on the thread that loads the music, and only when
// the synthesiser brought the runtime along.
void LoadFontOnThisThreadOnly() {
    using SetNumThreads = void (*)(int);
    static const auto setNumThreads =
        reinterpret_cast<SetNumThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (setNumThreads)
        setNumThreads(1);
}

// Gives up the mixer's place if alias holds it: its music is halted and its place lost. The
// caller holds g_mutex.
void LeaveMixerLocked(const std::string& alias) {
    if (g_current.empty() || g_current != alias)
        return;
    const auto it = g_sequences.find(alias);
    if (it != g_sequences.end() && it->second.music)
        Mix_HaltMusic();
    g_current.clear();
}

void CloseLocked(std::map<std::string, Sequence>::iterator it) {
    LeaveMixerLocked(it->first);
    if (it->second.music)
        Mix_FreeMusic(it->second.music);
    g_sequences.erase(it);
}

unsigned Open(const std::vector<std::string>& words) {
    if (words.size() < 2)
        return MCIERR_MISSING_DEVICE_NAME;
    const std::string& device = words[1];
    const std::size_t bang = device.find('!');
    if (bang == std::string::npos)
        return MCIERR_DEVICE_TYPE_REQUIRED;
    if (Lower(device.substr(0, bang)) != "sequencer")
        return MCIERR_INVALID_DEVICE_NAME;
    const std::string file = device.substr(bang + 1);
    if (file.empty())
        return MCIERR_FILE_NOT_FOUND;

    std::optional<std::string> aliasWord;
    if (unsigned error = Options(words, 2, "alias", aliasWord))
        return error;
    if (!aliasWord)
        return MCIERR_MISSING_PARAMETER;
    const std::string alias = Lower(*aliasWord);
    if (alias == "all")
        return MCIERR_INVALID_DEVICE_NAME;

    std::lock_guard lock(g_mutex);
    if (g_sequences.count(alias))
        return MCIERR_DUPLICATE_ALIAS;
    if (!FileExists(file)) {
        ReportLoadFailure("music", file, "no such file");
        return MCIERR_FILE_NOT_FOUND;
    }
    auto bytes = ReadWholeFile(ToLinuxPath(file));
    if (!bytes || bytes->size() > INT_MAX || !IsMidiFile(*bytes)) {
        ReportLoadFailure("music", file, bytes ? "not a MIDI file" : "cannot be read");
        return MCIERR_INVALID_FILE;
    }

    Sequence& sequence = g_sequences[alias];
    sequence.bytes = std::move(*bytes);
    if (SoundDeviceOpen()) {
        SDL_RWops* source =
            SDL_RWFromConstMem(sequence.bytes.data(), static_cast<int>(sequence.bytes.size()));
        if (source) {
            LoadFontOnThisThreadOnly();
            sequence.music = Mix_LoadMUSType_RW(source, MUS_MID, 1);
        }
        if (!sequence.music)
            ReportLoadFailure("music", file, SDL_GetError());
    }
    return 0;
}

unsigned Play(Sequence& sequence, const std::string& alias) {
    sequence.playing = true;
    if (g_current == alias) {
        if (sequence.music)
            Mix_ResumeMusic();
        return 0;
    }
    if (!g_current.empty()) {
        // The other alias loses its place: it starts from the start when played again.
        g_sequences[g_current].playing = false;
        LeaveMixerLocked(g_current);
    }
    g_current = alias;
    // Music that the mixer refuses to start stays silent, as without a device.
    if (sequence.music)
        Mix_PlayMusic(sequence.music, 1);
    return 0;
}

unsigned Status(const Sequence& sequence, const std::vector<std::string>& items, char* returnBuffer,
                unsigned bufferLength) {
    if (items.empty())
        return MCIERR_MISSING_PARAMETER;
    if (items.size() > 1 || Lower(items[0]) != "mode")
        return MCIERR_UNSUPPORTED_FUNCTION;
    const std::string_view answer = sequence.playing ? "playing" : "stopped";
    if (!returnBuffer)
        return 0;
    if (bufferLength < answer.size() + 1)
        return MCIERR_PARAM_OVERFLOW;
    std::memcpy(returnBuffer, answer.data(), answer.size());
    returnBuffer[answer.size()] = '\0';
    return 0;
}

} // namespace

unsigned mciSendStringA(const char* command, char* returnBuffer, unsigned bufferLength,
                        HWND callback) {
    (void)callback;
    if (returnBuffer && bufferLength > 0)
        returnBuffer[0] = '\0';
    if (!command)
        return MCIERR_MISSING_COMMAND_STRING;
    unsigned error = 0;
    const auto words = Words(command, error);
    if (!words)
        return error;
    if (words->empty())
        return MCIERR_MISSING_COMMAND_STRING;

    const std::string verb = Lower((*words)[0]);
    if (verb == "open")
        return Open(*words);
    if (verb != "play" && verb != "stop" && verb != "seek" && verb != "close" && verb != "status")
        return MCIERR_UNRECOGNIZED_COMMAND;
    if (words->size() < 2)
        return MCIERR_MISSING_DEVICE_NAME;
    const std::string alias = Lower((*words)[1]);

    // status takes the items it reports as plain words; the rest take options.
    std::optional<std::string> target;
    std::vector<std::string> items;
    if (verb == "status") {
        for (std::size_t i = 2; i < words->size(); ++i) {
            const std::string word = Lower((*words)[i]);
            if (word != "wait")
                items.push_back(word);
        }
    } else if (unsigned optionError = Options(*words, 2, verb == "seek" ? "to" : "", target)) {
        return optionError;
    }

    std::lock_guard lock(g_mutex);
    if (verb == "close" && alias == "all") {
        while (!g_sequences.empty())
            CloseLocked(g_sequences.begin());
        return 0;
    }
    const auto it = g_sequences.find(alias);
    if (it == g_sequences.end())
        return MCIERR_INVALID_DEVICE_NAME;
    Sequence& sequence = it->second;

    if (verb == "play")
        return Play(sequence, alias);
    if (verb == "stop") {
        sequence.playing = false;
        if (g_current == alias && sequence.music)
            Mix_PauseMusic();
        return 0;
    }
    if (verb == "seek") {
        if (!target)
            return MCIERR_MISSING_PARAMETER;
        if (Lower(*target) != "start")
            return MCIERR_UNSUPPORTED_FUNCTION;
        sequence.playing = false;
        LeaveMixerLocked(alias);
        return 0;
    }
    if (verb == "close") {
        CloseLocked(it);
        return 0;
    }
    return Status(sequence, items, returnBuffer, bufferLength);
}
