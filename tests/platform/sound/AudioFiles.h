#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Sound files made by the tests themselves.

// A RIFF/WAVE file of 16-bit PCM: a sine tone of hz at the given peak, on every channel.
std::vector<unsigned char> ToneWave(int milliseconds, int rate = 22050, int channels = 1,
                                    double hz = 440.0, int peak = 8000);

// A Standard MIDI File of format 0: count notes of the General MIDI program (0 is the piano)
// one after another, each noteMs long, after a pause of leadMs.
std::vector<unsigned char> MidiNotes(int count, int noteMs, int leadMs = 0, int program = 0);

// A fresh folder for one test's files, removed with the object.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // Writes bytes to the file name in the folder and returns its path as the game writes
    // paths: with "\" between the parts.
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    // The path of name in the folder, in the same form, whether or not the file exists.
    std::string WindowsPath(const std::string& name) const;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Whether this run should have a real audio device, by SDL_AUDIODRIVER: true for SDL's dummy
// and disk drivers, false for "trelvistano_no_device", nothing for any other setting.
std::optional<bool> DeviceExpected();

// Sends the mixer's output to a file through SDL's disk driver while it lives. The sound is
// shut down on both ends, so that the device opens anew with the driver and after it.
class DiskOutput {
public:
    explicit DiskOutput(const TestFolder& folder);
    ~DiskOutput();
    DiskOutput(const DiskOutput&) = delete;
    DiskOutput& operator=(const DiskOutput&) = delete;

    // Shuts the sound down and returns what was written: 16-bit samples, stereo interleaved,
    // at 44100 frames a second.
    std::vector<std::int16_t> Finish();

private:
    std::filesystem::path file_;
    std::optional<std::string> driver_;
};
