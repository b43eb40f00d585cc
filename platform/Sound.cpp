#include "Sound.h"

#include "Files.h"
#include "Mci.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kKnownFlags = SND_ASYNC | SND_NODEFAULT | SND_NOSTOP | SND_FILENAME;

// The one mixer channel that carries this program's sounds.
constexpr int kChannel = 0;

// How long past its length a synchronous sound may keep the caller waiting for the mixer to
// finish it; only a stalled audio thread ever gets there.
constexpr auto kMixerGrace = std::chrono::seconds(2);

enum class Device { Untried, Open, Absent };

// Guards everything below. The audio thread never takes it: no mixer callback is installed,
// so calling into the mixer while holding it cannot deadlock.
std::mutex g_mutex;
Device g_device = Device::Untried;
// The chunk on kChannel, freed when the next sound starts or the sound is stopped.
Mix_Chunk* g_chunk = nullptr;
// The channel is busy at least until then, device or not.
Clock::time_point g_busyUntil{};
// Changes whenever a sound starts or is stopped, so that a synchronous caller knows that its
// sound is no longer the one on the channel.
std::uint64_t g_serial = 0;

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The playing time of a RIFF/WAVE file: its "fmt " chunk followed, somewhere later, by its
// "data" chunk, in an encoding the mixer decodes. A data chunk that claims more bytes than the
// file holds counts only what is there. Nothing when the file is no such wave or holds no
// whole frame.
std::optional<Clock::duration> WaveLength(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;

    bool haveFormat = false;
    std::uint16_t tag = 0, channels = 0, blockAlign = 0;
    std::uint32_t rate = 0, byteRate = 0;
    std::size_t at = 12;
    while (bytes.size() - at >= 8) {
        const unsigned char* header = bytes.data() + at;
        const std::size_t size = std::min<std::size_t>(Le32(header + 4), bytes.size() - at - 8);
        const unsigned char* body = header + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (size < 16)
                return std::nullopt;
            tag = Le16(body);
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            byteRate = Le32(body + 8);
            blockAlign = Le16(body + 12);
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat || channels == 0 || rate == 0 || blockAlign == 0)
                return std::nullopt;
            const std::size_t blocks = size / blockAlign;
            if (blocks == 0)
                return std::nullopt;
            switch (tag) {
            case 0x0001: // PCM
            case 0x0003: // IEEE float
            case 0x0006: // A-law
            case 0x0007: // mu-law
            case 0xFFFE: // extensible, in practice PCM or float
                return std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(static_cast<double>(blocks) / rate));
            case 0x0002: // Microsoft ADPCM
            case 0x0011: // IMA ADPCM: a block holds many frames; the byte rate tells the time
                if (byteRate == 0)
                    return std::nullopt;
                return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                    static_cast<double>(blocks * blockAlign) / byteRate));
            default:
                return std::nullopt;
            }
        }
        // A chunk of odd size is followed by a pad byte, which a cut-off file may lack.
        at += 8 + size;
        if ((size & 1) && at < bytes.size())
            ++at;
    }
    return std::nullopt;
}

// The bytes of a regular file; nothing when it is no regular file or cannot be read to its
// end.
std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path) {
    if (!FileExists(path))
        return std::nullopt;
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

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its own lines to stderr when it finds no sound card, on every start of a machine
// without one; a missing device is normal here, so they are turned off. The library stays
// loaded, so that SDL, which loads it by the same name, gets the same quiet one.
void SilenceAlsa() {
    static const bool done = [] {
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
            using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
            using SetHandler = int (*)(Handler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(QuietAlsa);
        }
        return true;
    }();
    (void)done;
}

// Opens the device on the first use after start or shutdown; one failed try is final until
// ShutdownSound. The caller holds g_mutex.
bool DeviceOpenLocked() {
    if (g_device == Device::Untried) {
        g_device = Device::Absent;
        SilenceAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            // MIDI playback is loaded up front so that opening music later finds it ready; it
            // may be missing, and then only music stays silent.
            Mix_Init(MIX_INIT_MID);
            if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
                Mix_AllocateChannels(kChannel + 1);
                g_device = Device::Open;
            } else {
                Mix_Quit();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    return g_device == Device::Open;
}

// Stops the sound on the channel, if any, and frees it. The caller holds g_mutex.
void StopLocked() {
    if (g_chunk) {
        Mix_HaltChannel(kChannel);
        Mix_FreeChunk(g_chunk);
        g_chunk = nullptr;
    }
    g_busyUntil = Clock::now();
    ++g_serial;
}

// The channel is busy while its sound's length has not passed, and with a device also while
// the mixer still plays it. The caller holds g_mutex.
bool PlayingLocked() {
    if (Clock::now() < g_busyUntil)
        return true;
    return g_chunk && Mix_Playing(kChannel) != 0;
}

} // namespace

bool PlaySoundA(const char* fileName, void* module, unsigned flags) {
    (void)module;
    if (flags & ~kKnownFlags)
        return false;

    std::unique_lock lock(g_mutex);
    const bool device = DeviceOpenLocked();
    if (!fileName) {
        StopLocked();
        return true;
    }
    if ((flags & SND_NOSTOP) && PlayingLocked())
        return false;

    const auto bytes = ReadWholeFile(ToLinuxPath(fileName));
    if (!bytes || bytes->size() > INT_MAX) {
        ReportLoadFailure("sound", fileName, bytes ? "too large" : "cannot be read");
        return false;
    }
    const auto length = WaveLength(*bytes);
    if (!length) {
        ReportLoadFailure("sound", fileName, "not a wave file the mixer plays");
        return false;
    }
    Mix_Chunk* chunk = nullptr;
    if (device) {
        SDL_RWops* source = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        if (source)
            chunk = Mix_LoadWAV_RW(source, 1);
        if (!chunk) {
            ReportLoadFailure("sound", fileName, SDL_GetError());
            return false;
        }
    }

    StopLocked();
    if (chunk && Mix_PlayChannel(kChannel, chunk, 0) < 0) {
        Mix_FreeChunk(chunk);
        return false;
    }
    g_chunk = chunk;
    const auto start = Clock::now();
    g_busyUntil = start + *length;
    const std::uint64_t serial = ++g_serial;
    if (flags & SND_ASYNC)
        return true;

    // Synchronous: wait, without holding the lock, until the length has passed and the mixer
    // has played the sound out, or until the sound is no longer ours.
    const auto giveUp = g_busyUntil + kMixerGrace;
    for (;;) {
        if (g_serial != serial)
            break;
        const auto now = Clock::now();
        const bool clockDone = now >= g_busyUntil;
        if (clockDone && !(g_chunk && Mix_Playing(kChannel) != 0))
            break;
        if (now >= giveUp) {
            StopLocked();
            break;
        }
        const auto nap =
            clockDone ? std::chrono::milliseconds(2)
                      : std::min<Clock::duration>(g_busyUntil - now, std::chrono::milliseconds(10));
        lock.unlock();
        std::this_thread::sleep_for(nap);
        lock.lock();
    }
    return true;
}

bool SoundDeviceOpen() {
    std::lock_guard lock(g_mutex);
    return DeviceOpenLocked();
}

void ShutdownSound() {
    // The music goes first: its aliases hold mixer objects that must not outlive the device.
    mciSendStringA("close all", nullptr, 0, nullptr);
    std::lock_guard lock(g_mutex);
    StopLocked();
    if (g_device == Device::Open) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_device = Device::Untried;
}
