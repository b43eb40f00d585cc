/*
 * Drives PlaySoundA the way a caller would and judges it mainly by its return value and by
 * wall-clock time. Most tests write wave files into the fixture's folder, start a sound, then
 * probe with no-stop requests to learn when the channel comes free. Lower bounds sit a little
 * under a sound's length and upper bounds well over it, which leaves room for a loaded machine.
 * The channel is shared by the whole process, so the fixture shuts sound down after each test. The
 * last test checks the samples that reached the output instead.
 */
#include "Sound.h"
#include "AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds from start until a no-stop request gets through, that is until the channel is
// free; the request plays the short probe sound. Negative when it never got through in
// limitMs.
double MsUntilChannelFree(Clock::time_point start, const std::string& probe, double limitMs) {
    while (MsSince(start) < limitMs) {
        // The request that gets through starts the probe, so the channel is busy again when this
        // returns. A refused one leaves the current sound alone, so polling does not shorten what
        // is being measured.
        if (PlaySoundA(probe.c_str(), nullptr, SND_ASYNC | SND_NOSTOP | SND_FILENAME))
            return MsSince(start);
        std::this_thread::sleep_for(milliseconds(10));
    }
    return -1;
}

class Sound : public ::testing::Test {
protected:
    void SetUp() override { probe_ = folder_.Write("probe.snd", ToneWave(50)); }
    // Runs before folder_ is destroyed, so sound is shut down while the files it may be playing
    // still exist.
    void TearDown() override { ShutdownSound(); }

    TestFolder folder_;
    std::string probe_;
};

TEST_F(Sound, DeviceOpensAsTheDriverSettingSays) {
    // Three outcomes: a device is expected, none is, or the driver is unknown and nothing can be
    // checked.
    const auto expected = DeviceExpected();
    if (!expected)
        GTEST_SKIP() << "SDL_AUDIODRIVER names a driver this test does not know";
    EXPECT_EQ(SoundDeviceOpen(), *expected);
}

TEST_F(Sound, SynchronousSoundReturnsAfterItsLength) {
    const struct {
        int ms, rate, channels;
    } cases[] = {{300, 22050, 1}, {600, 44100, 2}, {450, 8000, 1}};
    for (const auto& c : cases) {
        const std::string file = folder_.Write("tone.snd", ToneWave(c.ms, c.rate, c.channels));
        const auto start = Clock::now();
        EXPECT_TRUE(PlaySoundA(file.c_str(), nullptr, SND_SYNC | SND_NODEFAULT | SND_FILENAME));
        const double took = MsSince(start);
        // For the 300 ms case the call must take at least 240 ms and less than 1800 ms.
        EXPECT_GE(took, 0.8 * c.ms) << c.ms << " ms at " << c.rate;
        EXPECT_LT(took, c.ms + 1500.0) << c.ms << " ms at " << c.rate;
        // Returned because the sound has ended: the channel is free.
        EXPECT_TRUE(PlaySoundA(probe_.c_str(), nullptr, SND_ASYNC | SND_NOSTOP)) << c.ms;
        // Outlasts the 50 ms probe just started, so the next case begins on a free channel.
        std::this_thread::sleep_for(milliseconds(150));
    }
}

TEST_F(Sound, DataChunkLongerThanTheFilePlaysWhatIsThere) {
    // The header claims 2 s; 300 ms of frames follow.
    std::vector<unsigned char> wave = ToneWave(2000);
    // 44 bytes of header, then 300 * 22050 / 1000 = 6615 frames of 2 bytes, 13274 bytes in all.
    // Multiplying before dividing keeps the integer arithmetic exact.
    wave.resize(44 + 300 * 22050 / 1000 * 2);
    const std::string file = folder_.Write("cut.snd", wave);
    const auto start = Clock::now();
    EXPECT_TRUE(PlaySoundA(file.c_str(), nullptr, SND_SYNC));
    const double took = MsSince(start);
    EXPECT_GE(took, 240.0);
    // Below the 2000 ms that the header claims, so a wait based on the claimed length fails here.
    EXPECT_LT(took, 1800.0);
}

TEST_F(Sound, NoStopRequestsAreDroppedWhileASoundPlays) {
    const std::string first = folder_.Write("first.snd", ToneWave(1000));
    // Long enough that, had a dropped request been queued, the channel would stay busy
    // well past the first sound's end.
    const std::string second = folder_.Write("second.snd", ToneWave(2000));

    // Taken before the request, so that freeAfter below counts from the start of the first sound.
    const auto start = Clock::now();
    ASSERT_TRUE(PlaySoundA(first.c_str(), nullptr, SND_ASYNC | SND_NODEFAULT));
    EXPECT_LT(MsSince(start), 500.0) << "an asynchronous sound returns at once";

    EXPECT_FALSE(PlaySoundA(second.c_str(), nullptr, SND_ASYNC | SND_NOSTOP));
    const auto syncTry = Clock::now();
    EXPECT_FALSE(PlaySoundA(second.c_str(), nullptr, SND_SYNC | SND_NOSTOP));
    EXPECT_LT(MsSince(syncTry), 500.0) << "a dropped synchronous request returns at once";

    const double freeAfter = MsUntilChannelFree(start, probe_, 5000);
    EXPECT_GE(freeAfter, 800.0) << "the first sound keeps the channel for its length";
    // Had the second sound been queued, the channel would come free only after about 1000 + 2000 =
    // 3000 ms, past this limit of 2500.
    EXPECT_LT(freeAfter, 1000.0 + 1500.0) << "nothing was queued behind it";
}

TEST_F(Sound, NewSoundReplacesThePlayingOne) {
    const std::string longSound = folder_.Write("long.snd", ToneWave(4000));
    const std::string shortSound = folder_.Write("short.snd", ToneWave(300));
    for (const unsigned mode : {SND_ASYNC, SND_SYNC}) {
        ASSERT_TRUE(PlaySoundA(longSound.c_str(), nullptr, SND_ASYNC));
        // Lets the long sound get going, so that the next request replaces a playing sound.
        std::this_thread::sleep_for(milliseconds(100));
        const auto start = Clock::now();
        EXPECT_TRUE(PlaySoundA(shortSound.c_str(), nullptr, mode));
        if (mode == SND_SYNC) {
            const double took = MsSince(start);
            EXPECT_GE(took, 240.0) << "waits for the new sound";
            EXPECT_LT(took, 1800.0) << "not for the one it replaced";
        }
        // The channel is free once the short sound has played: the long one is gone.
        const double freeAfter = MsUntilChannelFree(start, probe_, 6000);
        // A synchronous call was already timed above, so 0.0 only rejects the -1 of a channel that
        // never came free.
        EXPECT_GE(freeAfter, mode == SND_SYNC ? 0.0 : 240.0) << mode;
        // About 3900 ms of the long sound were left at start, so had it gone on playing this limit
        // would be passed.
        EXPECT_LT(freeAfter, 1800.0) << mode;
        // Stops the probe that the polling started, so the second mode begins with nothing
        // playing.
        PlaySoundA(nullptr, nullptr, 0);
    }
}

TEST_F(Sound, NullNameStopsTheSound) {
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0)) << "nothing playing";
    const std::string longSound = folder_.Write("long.snd", ToneWave(4000));
    ASSERT_TRUE(PlaySoundA(longSound.c_str(), nullptr, SND_ASYNC));
    // Proves that the long sound holds the channel; without this, the test would also pass if
    // nothing had been playing to stop.
    ASSERT_FALSE(PlaySoundA(probe_.c_str(), nullptr, SND_ASYNC | SND_NOSTOP));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
    const auto start = Clock::now();
    const double freeAfter = MsUntilChannelFree(start, probe_, 3000);
    EXPECT_GE(freeAfter, 0.0);
    EXPECT_LT(freeAfter, 1000.0);
}

TEST_F(Sound, SynchronousWaitEndsWhenAnotherThreadStopsTheSound) {
    const std::string longSound = folder_.Write("long.snd", ToneWave(4000));
    // The 300 ms delay lets the main thread enter its synchronous call first; a stop that came
    // earlier would find nothing to end.
    std::thread stopper([] {
        std::this_thread::sleep_for(milliseconds(300));
        PlaySoundA(nullptr, nullptr, 0);
    });
    const auto start = Clock::now();
    // A wait cut short by a stop still counts as success.
    EXPECT_TRUE(PlaySoundA(longSound.c_str(), nullptr, SND_SYNC));
    stopper.join();
    EXPECT_LT(MsSince(start), 2500.0);
}

TEST_F(Sound, BadFilesFailAndLeaveThePlayingSoundAlone) {
    // Bytes 20 and 21 hold the format tag, low byte first: 0x55 is stored as 55 00. Byte 22,
    // changed below, is the low byte of the channel count.
    auto withTag = [](std::uint16_t tag) {
        std::vector<unsigned char> wave = ToneWave(300);
        wave[20] = static_cast<unsigned char>(tag);
        wave[21] = static_cast<unsigned char>(tag >> 8);
        return wave;
    };
    auto withChannels = [](std::uint16_t channels) {
        std::vector<unsigned char> wave = ToneWave(300);
        wave[22] = static_cast<unsigned char>(channels);
        return wave;
    };
    std::vector<unsigned char> dataFirst = ToneWave(300);
    {
        // "data" moved before "fmt ": the format is unknown when the frames come.
        std::vector<unsigned char> moved(dataFirst.begin(), dataFirst.begin() + 12);
        // The data chunk starts at byte 36 and the 24-byte format chunk at 12, so swapping them
        // keeps every byte and only changes the order.
        moved.insert(moved.end(), dataFirst.begin() + 36, dataFirst.end());
        moved.insert(moved.end(), dataFirst.begin() + 12, dataFirst.begin() + 36);
        dataFirst = moved;
    }
    const std::vector<unsigned char> garbage(5000, 0x5A);
    const std::vector<unsigned char> tone = ToneWave(300);
    const std::vector<unsigned char> headerOnly(tone.begin(), tone.begin() + 12);
    // Ends right after the data chunk's header, which still claims 300 ms of frames.
    const std::vector<unsigned char> noFrames(tone.begin(), tone.begin() + 44);
    // A last chunk that claims more than is left, with an odd number of bytes after its header:
    // its pad byte would lie past the end of the file.
    auto oddTail = [](std::vector<unsigned char> wave, std::size_t after) {
        // With after = 1 the file has 12 + 8 + 1 = 21 bytes, while its chunk claims 0xFFFFFFFF.
        wave.resize(12); // RIFF, size, WAVE
        for (const char c : std::string("junk\xFF\xFF\xFF\xFF", 8))
            wave.push_back(static_cast<unsigned char>(c));
        wave.insert(wave.end(), after, 0x11);
        return wave;
    };
    std::vector<unsigned char> formatThenOddTail(tone.begin(), tone.begin() + 36);
    for (const char c : std::string("LIST\xFF\xFF\xFF\xFF\x01\x02\x03", 11))
        formatThenOddTail.push_back(static_cast<unsigned char>(c));

    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"missing", folder_.WindowsPath("missing.snd")},
        {"a folder", folder_.WindowsPath("")},
        {"empty", folder_.Write("empty.snd", {})},
        {"garbage", folder_.Write("garbage.snd", garbage)},
        {"RIFF header only", folder_.Write("header.snd", headerOnly)},
        {"no frames", folder_.Write("noframes.snd", noFrames)},
        {"data before fmt", folder_.Write("datafirst.snd", dataFirst)},
        {"no channels", folder_.Write("nochannels.snd", withChannels(0))},
        {"MPEG layer 3 tag", folder_.Write("mp3.snd", withTag(0x55))},
        {"a MIDI file", folder_.Write("music.snd", MidiNotes(3, 200))},
        {"21 bytes, a huge odd chunk", folder_.Write("oddjunk.snd", oddTail(tone, 1))},
        {"a huge chunk of 3 bytes", folder_.Write("oddjunk3.snd", oddTail(tone, 3))},
        {"format, then a huge odd chunk", folder_.Write("oddlist.snd", formatThenOddTail)},
    };

    // Must outlast all 26 calls below, 13 files in two modes, or the final check would find the
    // channel free without any bad file having stopped it.
    const std::string longSound = folder_.Write("long.snd", ToneWave(5000));
    ASSERT_TRUE(PlaySoundA(longSound.c_str(), nullptr, SND_ASYNC));
    for (const auto& c : cases) {
        for (const unsigned mode : {SND_ASYNC, SND_SYNC}) {
            const auto start = Clock::now();
            EXPECT_FALSE(PlaySoundA(c.file.c_str(), nullptr, mode | SND_NODEFAULT)) << c.what;
            EXPECT_LT(MsSince(start), 500.0) << c.what << ": a failed call does not wait";
        }
    }
    EXPECT_FALSE(PlaySoundA(probe_.c_str(), nullptr, SND_ASYNC | SND_NOSTOP))
        << "the long sound is still playing";
}

TEST_F(Sound, UnsupportedFlagsFail) {
    const unsigned loop = 0x0008, memory = 0x0004, alias = 0x00010000, resource = 0x00040004;
    for (const unsigned flag : {loop, memory, alias, resource})
        EXPECT_FALSE(PlaySoundA(probe_.c_str(), nullptr, SND_ASYNC | flag)) << flag;
    // The same file plays without those flags, so the refusals above are due to the flags.
    EXPECT_TRUE(PlaySoundA(probe_.c_str(), nullptr, SND_ASYNC | SND_FILENAME));
}

TEST_F(Sound, ThreadsSharingTheChannelNeverFailAPlainRequest) {
    const std::string tone = folder_.Write("tone.snd", ToneWave(40));
    // The device opens on this thread: SDL never frees the error text that it keeps for a
    // thread it did not create, and a failed open leaves some.
    SoundDeviceOpen();
    // The worker threads only count failures; the main thread checks the total after joining them.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run. The rest can
        // go by reference, since the threads are joined before it goes out of scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // The offset t makes the threads start on different cases: at i = 0 they take 0,
                // 1, 2 and 3.
                switch ((t + i) % 4) {
                case 0:
                    failures += !PlaySoundA(tone.c_str(), nullptr, SND_ASYNC);
                    break;
                case 1:
                    // Not counted, since a refusal is a proper answer while another thread's sound
                    // plays.
                    PlaySoundA(tone.c_str(), nullptr, SND_ASYNC | SND_NOSTOP);
                    break;
                case 2:
                    failures += !PlaySoundA(nullptr, nullptr, 0);
                    break;
                default:
                    // Must succeed even when another thread stops or replaces the sound during the
                    // wait.
                    failures += !PlaySoundA(tone.c_str(), nullptr, SND_SYNC);
                    break;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GE(MsUntilChannelFree(Clock::now(), probe_, 3000), 0.0);
}

TEST_F(Sound, SoundReachesTheOutput) {
    // An unknown driver does not compare equal to false, so the test goes on in that case.
    if (DeviceExpected() == false)
        GTEST_SKIP() << "the output is heard only with a device";
    // Set up before the first request, so that the device opens onto it.
    DiskOutput output(folder_);
    const std::string file = folder_.Write("tone.snd", ToneWave(300, 22050, 1, 440.0, 8000));
    ASSERT_TRUE(PlaySoundA(file.c_str(), nullptr, SND_SYNC));
    ASSERT_TRUE(SoundDeviceOpen()) << "the disk driver is missing";
    std::this_thread::sleep_for(milliseconds(200));
    const std::vector<std::int16_t> samples = output.Finish();

    int peak = 0;
    std::size_t loudFrames = 0;
    // Samples come in left and right pairs; i + 1 keeps an odd last sample from being read as a
    // pair.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const int left = std::abs(samples[i]), right = std::abs(samples[i + 1]);
        peak = std::max({peak, left, right});
        // 4000 is half the tone's amplitude of 8000. Only the left side counts, so a frame adds at
        // most one.
        loudFrames += left > 4000;
    }
    EXPECT_GT(peak, 6000);
    EXPECT_LT(peak, 10000) << "one sound at a time, never mixed with another";
    // A sine is above half its peak two thirds of the time: 300 ms at 44100 frames a second.
    const double expected = 0.3 * 44100 * 2 / 3;
    // expected is 8820 frames, so 5292 to 13230 pass; a tone played twice would give about 17640.
    EXPECT_GT(loudFrames, 0.6 * expected);
    EXPECT_LT(loudFrames, 1.5 * expected) << "played once";
}

} // namespace
