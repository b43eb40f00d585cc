/*
 * Builds small WAVE and MIDI files in memory, puts them in temporary folders and captures what the
 * mixer plays through SDL's disk driver. WAVE numbers are stored low byte first and MIDI numbers
 * high byte first, hence the two byte writers. DiskOutput works by changing environment variables
 * of the whole process, so two of them must not overlap, and its folder must still exist when
 * Finish reads the file.
 */
#include "AudioFiles.h"

#include "Sound.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

#include <unistd.h>

namespace {

// Low byte first: 0x1234 in two bytes is written as 34 12, where PutBe writes 12 34.
void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutBe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A MIDI variable-length quantity.
void PutVarLen(std::vector<unsigned char>& out, std::uint32_t value) {
    // Five groups of seven bits hold 35 bits, enough for any 32-bit value.
    unsigned char groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    // Groups were collected lowest first and go out highest first, with the top bit set on all but
    // the last. 200 is 1 * 128 + 72, so it becomes 0x81 0x48; zero still gives one byte.
    while (n-- > 0)
        out.push_back(static_cast<unsigned char>(groups[n] | (n ? 0x80 : 0)));
}

} // namespace

std::vector<unsigned char> ToneWave(int milliseconds, int rate, int channels, double hz, int peak) {
    // The product is formed in 64 bits, as 100000 ms at 22050 would overflow an int. 100 ms at
    // that rate gives 2205 frames.
    const std::uint32_t frames =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(milliseconds) * rate / 1000);
    const std::uint32_t blockAlign = 2 * channels;
    const std::uint32_t dataBytes = frames * blockAlign;
    std::vector<unsigned char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size counts everything after this field: 4 bytes for WAVE, 24 for the format chunk, 8
    // for the data header, then the samples.
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * blockAlign, 4);
    PutLe(out, blockAlign, 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * std::numbers::pi * hz * i / rate;
        // The peak must stay within 32767 to fit a 16-bit sample.
        const auto sample = static_cast<std::int16_t>(std::lround(peak * std::sin(phase)));
        for (int c = 0; c < channels; ++c)
            PutLe(out, static_cast<std::uint16_t>(sample), 2);
    }
    return out;
}

std::vector<unsigned char> MidiNotes(int count, int noteMs, int leadMs, int program) {
    // 500 ticks a quarter note at 500000 microseconds a quarter note: one tick a millisecond.
    std::vector<unsigned char> track;
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}); // tempo
    track.insert(track.end(), {0x00, 0xC0, static_cast<unsigned char>(program)});
    for (int i = 0; i < count; ++i) {
        // Keys climb in steps of 4 from 60 to 80 and start again at the seventh note.
        const unsigned char key = static_cast<unsigned char>(60 + (i * 4) % 24);
        // Times are relative to the previous event, so a zero here starts a note at the tick where
        // the last one ended.
        PutVarLen(track, i == 0 ? leadMs : 0);
        track.insert(track.end(), {0x90, key, 100});
        PutVarLen(track, noteMs);
        track.insert(track.end(), {0x80, key, 64});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00}); // end of track

    std::vector<unsigned char> out{'M', 'T', 'h', 'd'};
    PutBe(out, 6, 4);
    PutBe(out, 0, 2); // format 0
    PutBe(out, 1, 2); // one track
    PutBe(out, 500, 2);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBe(out, static_cast<std::uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

TestFolder::TestFolder() {
    static std::atomic<int> made{0};
    // The process id keeps parallel runs apart, and the counter keeps folders within one run
    // apart.
    path_ = std::filesystem::temp_directory_path() /
            ("trelvistano-sound-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TestFolder::~TestFolder() {
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TestFolder::Write(const std::string& name,
                              const std::vector<unsigned char>& bytes) const {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return WindowsPath(name);
}

std::string TestFolder::WindowsPath(const std::string& name) const {
    std::string path = (path_ / name).string();
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::optional<bool> DeviceExpected() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver)
        return std::nullopt;
    if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0)
        return true;
    if (std::strcmp(driver, "trelvistano_no_device") == 0)
        return false;
    return std::nullopt;
}

DiskOutput::DiskOutput(const TestFolder& folder) : file_(folder.Path() / "output.raw") {
    // Copied into a string, since the setenv below may invalidate the pointer. An empty driver_
    // records that the variable was unset, and the destructor then unsets it again.
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"))
        driver_ = driver;
    ShutdownSound();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
}

DiskOutput::~DiskOutput() {
    ShutdownSound();
    if (driver_)
        setenv("SDL_AUDIODRIVER", driver_->c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

std::vector<std::int16_t> DiskOutput::Finish() {
    // The shutdown comes first so that the output is finished before it is read.
    ShutdownSound();
    std::ifstream in(file_, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Rounds down to whole samples, so 5 bytes would give 2 samples.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}
