/*
 * Drives the music through MCI command strings and checks each step from up to three sides: the
 * error code returned, the mode that "status" reports, and what SDL_mixer is doing. Error codes
 * and modes are expected to be the same with or without an audio device, so most mixer checks
 * stand behind SoundDeviceOpen. Every test gets its own folder with a long MIDI file, and the
 * sound is shut down after it so that no alias carries over. The last test listens instead,
 * measuring the samples that SDL's disk driver wrote.
 */
#include "Mci.h"
#include "AudioFiles.h"
#include "Sound.h"

#include <SDL_mixer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// For commands whose answer is not wanted: no return buffer is passed, and the result is the MCI
// error code, 0 for success.
unsigned Send(const std::string& command) {
    return mciSendStringA(command.c_str(), nullptr, 0, nullptr);
}

class Mci : public ::testing::Test {
protected:
    // 20 notes of 500 ms make about 10 seconds of music.
    void SetUp() override {
        // Long enough never to end by itself during a test.
        music_ = folder_.Write("s.snd", MidiNotes(20, 500));
    }
    // Runs before the fixture's members are destroyed, so the sound is shut down before the folder
    // with its files is removed.
    void TearDown() override { ShutdownSound(); }

    // Puts a failure into the returned text as "error" and its number, so that one comparison
    // covers both outcomes. A call that succeeds but writes nothing shows up as "unset".
    std::string Mode(const std::string& alias) {
        char answer[32] = "unset";
        const unsigned error =
            mciSendStringA(("status " + alias + " mode").c_str(), answer, sizeof answer, nullptr);
        return error ? "error " + std::to_string(error) : answer;
    }

    // What the mixer's music does; only meaningful with a device.
    static std::string Mixer() {
        // SDL_mixer counts paused music as playing, so "idle" has to be ruled out first and the
        // pause asked about second.
        if (!Mix_PlayingMusic())
            return "idle";
        return Mix_PausedMusic() ? "paused" : "playing";
    }

    TestFolder folder_;
    std::string music_;
};

TEST_F(Mci, StopAndPlayResumeWhileSeekStartsOver) {
    const bool device = SoundDeviceOpen();
    // The game's own command strings, in mixed case.
    ASSERT_EQ(Send("OPEN Sequencer!" + music_ + " ALIAS Muzyka wait"), 0u);
    EXPECT_EQ(Mode("muzyka"), "stopped");
    if (device) {
        EXPECT_EQ(Mixer(), "idle");
    }

    // Each row starts from the state the row before it left, so the order matters. Both stop and
    // seek give the mode "stopped"; only the mixer tells them apart, as stop pauses the music and
    // keeps its position while seek drops it. In the last row there is nothing left to pause, so
    // the mixer stays idle.
    const struct {
        const char* command;
        const char* mode;
        const char* mixer;
    } steps[] = {
        {"play muzyka notify", "playing", "playing"},
        {"stop muzyka wait", "stopped", "paused"},
        // No seek before play: the music goes on from where it stopped.
        {"play muzyka notify", "playing", "playing"},
        {"play MUZYKA notify", "playing", "playing"},
        {"seek muzyka to start wait", "stopped", "idle"},
        {"play muzyka notify", "playing", "playing"},
        {"stop muzyka wait", "stopped", "paused"},
        {"seek muzyka to start wait", "stopped", "idle"},
        {"stop muzyka wait", "stopped", "idle"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Send(step.command), 0u) << step.command;
        EXPECT_EQ(Mode("muzyka"), step.mode) << step.command;
        if (device) {
            EXPECT_EQ(Mixer(), step.mixer) << step.command;
        }
    }

    // The table ends with an idle mixer, so the music is started again; otherwise the idle state
    // after close would prove nothing.
    EXPECT_EQ(Send("play muzyka notify"), 0u);
    EXPECT_EQ(Send("close muzyka wait"), 0u);
    EXPECT_EQ(Mode("muzyka"), "error " + std::to_string(MCIERR_INVALID_DEVICE_NAME));
    if (device) {
        EXPECT_EQ(Mixer(), "idle") << "closing stops the music";
    }
}

// The mode follows the commands given, not the mixer: it stays "playing" after the music has run
// out.
TEST_F(Mci, ModeStaysPlayingAfterTheNaturalEnd) {
    const std::string shortMusic = folder_.Write("short.snd", MidiNotes(1, 100));
    const bool device = SoundDeviceOpen();
    ASSERT_EQ(Send("open sequencer!" + shortMusic + " alias m wait"), 0u);
    ASSERT_EQ(Send("play m notify"), 0u);
    if (device) {
        const auto start = Clock::now();
        // Waits for the real end, as loading and the note's release take longer than its 100 ms;
        // the 15 seconds only keep a hang from blocking the run.
        while (Mix_PlayingMusic() && Clock::now() - start < std::chrono::seconds(15))
            std::this_thread::sleep_for(milliseconds(50));
        ASSERT_EQ(Mixer(), "idle") << "the music never ended";
    } else {
        std::this_thread::sleep_for(milliseconds(500));
    }
    EXPECT_EQ(Mode("m"), "playing") << "no window is told of the end";

    // From the end, play stays silent; after a seek it plays again.
    EXPECT_EQ(Send("play m notify"), 0u);
    if (device) {
        EXPECT_EQ(Mixer(), "idle");
    }
    EXPECT_EQ(Send("seek m to start wait"), 0u);
    EXPECT_EQ(Send("play m notify"), 0u);
    EXPECT_EQ(Mode("m"), "playing");
    if (device) {
        EXPECT_EQ(Mixer(), "playing");
    }
}

// The mixer plays one music at a time, so starting one alias turns the mode of the other to
// "stopped", in both directions.
TEST_F(Mci, PlayingAnotherAliasTakesTheMixerOver) {
    const std::string other = folder_.Write("other.mid", MidiNotes(20, 500));
    ASSERT_EQ(Send("open sequencer!" + music_ + " alias a wait"), 0u);
    ASSERT_EQ(Send("open sequencer!" + other + " alias b wait"), 0u);
    EXPECT_EQ(Send("play a notify"), 0u);
    EXPECT_EQ(Send("play b notify"), 0u);
    EXPECT_EQ(Mode("a"), "stopped");
    EXPECT_EQ(Mode("b"), "playing");
    EXPECT_EQ(Send("play a notify"), 0u);
    EXPECT_EQ(Mode("a"), "playing");
    EXPECT_EQ(Mode("b"), "stopped");
    if (SoundDeviceOpen()) {
        EXPECT_EQ(Mixer(), "playing");
    }
    // The word "all" closes both aliases with one command.
    EXPECT_EQ(Send("close all"), 0u);
    EXPECT_EQ(Mode("a"), "error " + std::to_string(MCIERR_INVALID_DEVICE_NAME));
    EXPECT_EQ(Mode("b"), "error " + std::to_string(MCIERR_INVALID_DEVICE_NAME));
}

// Every round opens the same alias again, which would fail with MCIERR_DUPLICATE_ALIAS if the
// close before it had not freed the name.
TEST_F(Mci, AliasesCanBeClosedWithoutWaitAndOpenedAgain) {
    for (const char* close : {"close m", "close m wait", "CLOSE M"}) {
        ASSERT_EQ(Send("open sequencer!" + music_ + " alias m wait"), 0u) << close;
        EXPECT_EQ(Send("play m notify"), 0u);
        EXPECT_EQ(Send(close), 0u) << close;
        EXPECT_EQ(Send("play m notify"), MCIERR_INVALID_DEVICE_NAME) << close;
    }
}

TEST_F(Mci, PathsInEitherWindowsFormAndQuotedWithBlanks) {
    std::string slashes = music_;
    // Turns each backslash into two slashes, so that a\b becomes a//b, and steps over the pair
    // just written.
    for (std::size_t at = 0; (at = slashes.find('\\', at)) != std::string::npos; at += 2)
        slashes.replace(at, 1, "//");
    const std::string blanks = folder_.Write("menu song.snd", MidiNotes(2, 100));
    // The quotes may enclose the device and file together, or the file alone. The quoted alias is
    // later asked for without quotes, so they are not part of the name.
    const std::string commands[] = {
        "open sequencer!" + slashes + " alias a wait",
        "open \"sequencer!" + blanks + "\" alias b wait",
        "open sequencer!\"" + blanks + "\" alias \"c\" wait",
    };
    for (const auto& command : commands)
        EXPECT_EQ(Send(command), 0u) << command;
    for (const char* alias : {"a", "b", "c"})
        EXPECT_EQ(Mode(alias), "stopped") << alias;
}

TEST_F(Mci, BadCommandsFailAndChangeNothing) {
    ASSERT_EQ(Send("open sequencer!" + music_ + " alias m wait"), 0u);
    ASSERT_EQ(Send("play m notify"), 0u);

    const std::string wave = folder_.Write("wave.snd", ToneWave(200));
    const std::string empty = folder_.Write("empty.snd", {});
    const std::string garbage = folder_.Write("garbage.snd", std::vector<unsigned char>(500, 7));
    std::vector<unsigned char> noTrack = MidiNotes(2, 100);
    // A MIDI header chunk is 14 bytes long (4 of name, 4 of length, 6 of data), so this keeps the
    // header and cuts off the track it announces.
    noTrack.resize(14);
    const std::string headerOnly = folder_.Write("header.snd", noTrack);
    std::vector<unsigned char> noTracks = MidiNotes(2, 100);
    // Bytes 10 and 11 hold the track count, high byte first; a format 0 file has one track, so
    // clearing the low byte makes it 0.
    noTracks[11] = 0; // track count 0
    const std::string zeroTracks = folder_.Write("zero.snd", noTracks);

    // All rows run against the same open and playing "m", which none of them may disturb. Those
    // that try to open "x" must leave no such alias, or later rows expecting another error would
    // get MCIERR_DUPLICATE_ALIAS.
    const struct {
        std::string command;
        unsigned error;
    } cases[] = {
        {"", MCIERR_MISSING_COMMAND_STRING},
        {"   ", MCIERR_MISSING_COMMAND_STRING},
        {"jump m", MCIERR_UNRECOGNIZED_COMMAND},
        {"play", MCIERR_MISSING_DEVICE_NAME},
        {"open", MCIERR_MISSING_DEVICE_NAME},
        {"play x notify", MCIERR_INVALID_DEVICE_NAME},
        {"stop x wait", MCIERR_INVALID_DEVICE_NAME},
        {"seek x to start wait", MCIERR_INVALID_DEVICE_NAME},
        {"close x", MCIERR_INVALID_DEVICE_NAME},
        {"status x mode", MCIERR_INVALID_DEVICE_NAME},
        {"play m fast", MCIERR_UNRECOGNIZED_KEYWORD},
        {"seek m", MCIERR_MISSING_PARAMETER},
        {"seek m to", MCIERR_MISSING_PARAMETER},
        {"seek m to 1000", MCIERR_UNSUPPORTED_FUNCTION},
        {"seek m to start to start", MCIERR_DUPLICATE_FLAGS},
        {"status m", MCIERR_MISSING_PARAMETER},
        {"status m length", MCIERR_UNSUPPORTED_FUNCTION},
        {"play \"m notify", MCIERR_NO_CLOSING_QUOTE},
        {"open sequencer!" + music_ + " alias m wait", MCIERR_DUPLICATE_ALIAS},
        {"open sequencer!" + music_ + " alias M wait", MCIERR_DUPLICATE_ALIAS},
        {"open sequencer!" + music_ + " wait", MCIERR_MISSING_PARAMETER},
        {"open sequencer!" + music_ + " alias", MCIERR_MISSING_STRING_ARGUMENT},
        {"open sequencer!" + music_ + " alias x alias y", MCIERR_DUPLICATE_FLAGS},
        {"open sequencer!" + music_ + " alias x loud", MCIERR_UNRECOGNIZED_KEYWORD},
        {"open sequencer!" + music_ + " alias all", MCIERR_INVALID_DEVICE_NAME},
        {"open " + music_ + " alias x", MCIERR_DEVICE_TYPE_REQUIRED},
        {"open waveaudio!" + wave + " alias x", MCIERR_INVALID_DEVICE_NAME},
        {"open sequencer! alias x", MCIERR_FILE_NOT_FOUND},
        {"open sequencer!" + folder_.WindowsPath("none.mid") + " alias x", MCIERR_FILE_NOT_FOUND},
        {"open sequencer!" + folder_.WindowsPath("") + " alias x", MCIERR_FILE_NOT_FOUND},
        {"open sequencer!" + wave + " alias x", MCIERR_INVALID_FILE},
        {"open sequencer!" + empty + " alias x", MCIERR_INVALID_FILE},
        {"open sequencer!" + garbage + " alias x", MCIERR_INVALID_FILE},
        {"open sequencer!" + headerOnly + " alias x", MCIERR_INVALID_FILE},
        {"open sequencer!" + zeroTracks + " alias x", MCIERR_INVALID_FILE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Send(c.command), c.error) << c.command;
    // A null command counts as an empty one.
    EXPECT_EQ(mciSendStringA(nullptr, nullptr, 0, nullptr), MCIERR_MISSING_COMMAND_STRING);

    EXPECT_EQ(Mode("m"), "playing") << "the open alias is untouched";
    if (SoundDeviceOpen()) {
        EXPECT_EQ(Mixer(), "playing");
    }
    EXPECT_EQ(Mode("x"), "error " + std::to_string(MCIERR_INVALID_DEVICE_NAME))
        << "no failed open left an alias behind";
}

// "playing" takes 7 characters and a terminating zero: a length of 8 is just enough, while 7 gives
// MCIERR_PARAM_OVERFLOW and an empty string, not a cut one.
TEST_F(Mci, ReturnBuffer) {
    ASSERT_EQ(Send("open sequencer!" + music_ + " alias m wait"), 0u);
    ASSERT_EQ(Send("play m"), 0u);
    const struct {
        const char* command;
        unsigned length;
        unsigned error;
        const char* answer;
    } cases[] = {
        {"status m mode", 8, 0, "playing"},
        {"status m mode wait", 64, 0, "playing"},
        {"status m mode", 7, MCIERR_PARAM_OVERFLOW, ""},
        {"play m notify", 64, 0, ""},
        {"jump m", 64, MCIERR_UNRECOGNIZED_COMMAND, ""},
    };
    for (const auto& c : cases) {
        // The filler shows what was written. An expected answer of "" needs a zero in the first
        // byte, so the buffer must be emptied on errors and by commands without an answer too.
        std::vector<char> buffer(64, 'x');
        EXPECT_EQ(mciSendStringA(c.command, buffer.data(), c.length, nullptr), c.error)
            << c.command;
        EXPECT_STREQ(buffer.data(), c.answer) << c.command;
        // Only the rows with lengths 8 and 7 leave bytes to check here; at 64 the range is empty.
        EXPECT_TRUE(
            std::all_of(buffer.begin() + c.length, buffer.end(), [](char b) { return b == 'x'; }))
            << c.command << ": wrote past the length given";
    }
    // Asking for an answer without giving a buffer is no error.
    EXPECT_EQ(mciSendStringA("status m mode", nullptr, 0, nullptr), 0u);
}

// The threads of this process.
long ThreadCount() {
    // Linux keeps one entry per thread in this folder, and directory_iterator leaves out "." and
    // "..".
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator{});
}

// Music needs no threads besides the device's: the synthesiser reads its sound font on the
// thread that opens the music, and renders on the device's thread.
TEST_F(Mci, MusicAddsNoThreadsToTheDevicesOwn) {
    // An empty optional does not equal false, so only a run that is known to have no device is
    // skipped; an unknown driver goes on and must open.
    if (DeviceExpected() == false)
        GTEST_SKIP() << "music is loaded only with a device";
    // The device has to be open before the first count, so that its own thread is in both figures.
    ASSERT_TRUE(SoundDeviceOpen());
    const long before = ThreadCount();
    ASSERT_EQ(Send("open sequencer!" + music_ + " alias m wait"), 0u);
    ASSERT_EQ(Send("play m notify"), 0u);
    // Without this check, music that failed to load would pass the test by adding no threads.
    ASSERT_TRUE(Mix_PlayingMusic()) << "no music: is a General MIDI sound font installed?";
    EXPECT_EQ(ThreadCount(), before);
}

TEST_F(Mci, StoppedMusicGoesOnFromWhereItStopped) {
    // One held organ note of 800 ms, then nothing. Stopped in the middle and played again, the
    // note sounds 800 ms in all, however long the first part took; started over, it would
    // sound that first part longer.
    const int organ = 19;
    const std::string note = folder_.Write("organ.snd", MidiNotes(1, 800, 0, organ));
    if (DeviceExpected() == false)
        GTEST_SKIP() << "the output is heard only with a device";
    // Made before the first command, so that the device opens with the disk driver.
    DiskOutput output(folder_);
    ASSERT_EQ(Send("open sequencer!" + note + " alias m wait"), 0u);
    ASSERT_TRUE(SoundDeviceOpen()) << "the disk driver is missing";
    ASSERT_EQ(Send("play m notify"), 0u);
    // About 500 ms of the note sound here and 300 ms are left for the second play; the 1200 ms
    // after it cover that rest and the release.
    std::this_thread::sleep_for(milliseconds(500));
    ASSERT_EQ(Send("stop m wait"), 0u);
    std::this_thread::sleep_for(milliseconds(300));
    ASSERT_EQ(Send("play m notify"), 0u);
    std::this_thread::sleep_for(milliseconds(1200));
    ASSERT_EQ(Send("close m"), 0u);
    const std::vector<std::int16_t> samples = output.Finish();

    // Loudness of the left channel in windows of 10 ms.
    constexpr std::size_t window = 441;
    std::vector<double> loudness;
    // The index counts frames while the samples are interleaved in pairs, hence the factor 2 here
    // and the even indices below. A last window that is not full is dropped.
    for (std::size_t at = 0; (at + window) * 2 <= samples.size(); at += window) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += static_cast<double>(samples[2 * i]) * samples[2 * i];
        loudness.push_back(std::sqrt(sum / window));
    }
    // With no samples there is no maximum to read; 0 makes the next check fail instead.
    const double loudest =
        loudness.empty() ? 0 : *std::max_element(loudness.begin(), loudness.end());
    ASSERT_GT(loudest, 300.0) << "silent: is a General MIDI sound font installed?";
    // The threshold is relative to the loudest window, so it does not depend on how loud the sound
    // font is. The silence between stop and play falls below it and is not counted.
    const auto sounding = std::count_if(loudness.begin(), loudness.end(),
                                        [&](double l) { return l > 0.3 * loudest; });
    // 80 windows of the note and a few of its release.
    EXPECT_GT(sounding, 60) << "the note was cut short";
    // Started over, the note would fill about 50 windows before the stop and 80 after it, some 130
    // in all, well above this limit.
    EXPECT_LT(sounding, 105) << "the note sounded longer: it was played from the start again";
}

} // namespace
