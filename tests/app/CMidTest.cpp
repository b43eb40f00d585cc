/*
 * Drives CMid through its static sendCommand, which each test replaces with a lambda that stores
 * the command text and returns a result code. The tests compare three things: the return value of
 * each call, the open and playing flags, and the exact order of the commands sent. The replacement
 * is shared by every CMid, so SetUp installs it before a test makes one and TearDown puts the
 * saved function back.
 */
#include "CMid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A media-control stand-in that records every command and fails the ones it is told to.
class CMidTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = CMid::sendCommand;
        // The lambda holds this fixture's pointer, so it must be out of the static before the
        // fixture is destroyed. It looks in failing at each call, so a test can change the outcome
        // between two calls; the whole command text has to match.
        CMid::sendCommand = [this](const char* command) -> unsigned {
            sent.emplace_back(command);
            return failing.count(command) ? 263 : 0;
        };
    }
    void TearDown() override { CMid::sendCommand = saved; }

    std::function<unsigned(const char*)> saved;
    std::vector<std::string> sent;
    std::set<std::string> failing;
};

const std::string kOpen = "open sequencer!Data\\Res\\Snd\\Men\\s.snd alias MIDPLAY_MIDI wait";

} // namespace

TEST_F(CMidTest, OpenPlayStopResumeClose) {
    CMid music;
    EXPECT_TRUE(music.OpenAndPlay("Data\\Res\\Snd\\Men\\s.snd"));
    EXPECT_EQ(music.open, 1);
    EXPECT_EQ(music.playing, 1);
    EXPECT_TRUE(music.Stop());
    EXPECT_EQ(music.playing, 0);
    EXPECT_TRUE(music.Play()); // resumes without a seek
    EXPECT_TRUE(music.Play()); // playing: stop first, then play
    EXPECT_TRUE(music.Close());
    EXPECT_EQ(music.open, 0);
    const std::vector<std::string> expected = {
        kOpen,
        "seek MIDPLAY_MIDI to start wait",
        "play MIDPLAY_MIDI notify",
        "stop MIDPLAY_MIDI wait",
        "play MIDPLAY_MIDI notify",
        "stop MIDPLAY_MIDI wait",
        "play MIDPLAY_MIDI notify",
        "stop MIDPLAY_MIDI wait",
        "close MIDPLAY_MIDI",
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(CMidTest, NothingOpenSendsNothing) {
    CMid music;
    EXPECT_TRUE(music.Stop());
    EXPECT_TRUE(music.Play());
    EXPECT_TRUE(music.Close());
    EXPECT_TRUE(music.Rewind());
    EXPECT_TRUE(sent.empty());
}

TEST_F(CMidTest, FailuresAreSilentAndLeaveTheFlags) {
    CMid music;
    failing.insert(kOpen);
    EXPECT_FALSE(music.OpenAndPlay("Data\\Res\\Snd\\Men\\s.snd"));
    EXPECT_EQ(music.open, 0) << "the next show tries again";
    failing.clear();
    ASSERT_TRUE(music.OpenAndPlay("Data\\Res\\Snd\\Men\\s.snd"));
    failing.insert("stop MIDPLAY_MIDI wait");
    EXPECT_FALSE(music.Stop());
    EXPECT_EQ(music.playing, 1);
    // Assigning replaces the set, so the stop command succeeds again and only the close is
    // refused.
    failing = {"close MIDPLAY_MIDI"};
    EXPECT_FALSE(music.Close());
    EXPECT_EQ(music.open, 1);
    failing.clear();
    sent.clear();
    // Opening again over an open sequence stops and closes it first.
    EXPECT_TRUE(music.OpenAndPlay("Data\\Res\\Snd\\Men\\s.snd"));
    EXPECT_EQ(sent[0], "stop MIDPLAY_MIDI wait");
    // Reopening closes with "wait", while Close() and the destructor send the command without it.
    EXPECT_EQ(sent[1], "close MIDPLAY_MIDI wait");
    EXPECT_EQ(sent[2], kOpen);
}

TEST_F(CMidTest, DestructionCloses) {
    {
        CMid music;
        music.OpenAndPlay("x.mid");
        // Drops the commands of opening, so what is compared after the scope comes from the
        // destructor alone.
        sent.clear();
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"stop MIDPLAY_MIDI wait", "close MIDPLAY_MIDI"}));
}
