/*
 * Checks what exercises share through CSuperSchemat: attempts and timing, random choices, item
 * placement, scanning, and the drawing of backgrounds, strips and moves. TinyExercise stands in
 * for a real exercise; its overrides log calls, record choices or forward to the base helpers, so
 * a test drives the base class and reads the traces. SuperSchematTest supplies a headless 1024 ×
 * 768 backend and layout, and SuperSchematFilesTest adds a temporary data folder for tests that
 * load pictures or sounds. Layout, tick offset, random seed and the background counters are
 * global, so a test sets those it depends on before it builds its exercise.
 */
#include "CBlad.h"
#include "CStat.h"
#include "CSuperSchemat.h"
#include "CWynik.h"
#include "HeadlessBackend.h"
#include "ItemPresentation.h"
#include "Layout.h"
#include "Random.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "Timing.h"

#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// gtest calls this when a rectangle comparison fails, so the message shows the four edges in the
// order left, top, right, bottom.
static void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

namespace fs = std::filesystem;

// The smallest exercise: no items of its own; it logs the slots the base calls and restarts
// through the shared restart tail.
class TinyExercise : public CSuperSchemat {
public:
    // The defaults leave the canvases null, which suits tests that never draw; the strip and fade
    // tests pass the canvases of real bitmaps, which must outlive the exercise.
    explicit TinyExercise(CWybor settings = {}, TCanvas* screen = nullptr,
                          TCanvas* background = nullptr, TCanvas* scene = nullptr)
        : CSuperSchemat(screen, background, scene, nullptr, settings, nullptr) {}

    // Both directions go to the log, so the suspend and resume test can check that "disable" comes
    // before "enable" and that "enable" comes before the redraw.
    void SetEnabled(bool enabled) override { log.push_back(enabled ? "enable" : "disable"); }
    // Adds nothing of its own to the log: the "strip" and "draw" entries seen after a restart come
    // from FinishRestart calling the virtual slots below.
    void Restart(TObject*) override {
        StopAutoNext();
        FinishRestart();
    }
    void Draw() override { log.push_back("draw"); }
    void DrawStrip() override { log.push_back("strip"); }
    // The scan overrides hand this object's items to the base helpers; the order and the position
    // are kept in the base, as scanOrder and scanPos.
    bool ScanStep() override { return StepScan(items); }
    bool ScanStop() override { return StopScan(items); }
    bool PresentScanned() override { return false; }
    bool ActivateScanned() override { return ActivateScannedItem(items); }
    TRect* ScannedRect() override { return ScannedItemRect(items); }
    void Start(DirtyRectProc) override {}
    void Leave() override {}
    void Help() override {}
    HitTestResult HitTest(int, int) override { return {}; }
    NearResult HitTestHere() override { return {}; }
    // Records the index the scan activation passes in and reports success, so a test can tell
    // which item was chosen and how often.
    bool Choose(int index, bool) override {
        chosen.push_back(index);
        return true;
    }
    TPoint FigureStart(CLudek*) override { return {}; }

    // The shared helpers, opened for the tests.
    using CSuperSchemat::ClearOf;
    using CSuperSchemat::DrawStripAt;
    using CSuperSchemat::ScannedItem;
    using CSuperSchemat::SetUpGuarded;

    // Not owned: the test keeps the items alive, on its stack or in unique_ptrs, for as long as it
    // scans.
    std::vector<CBoardItem*> items;
    // Calls in the order they came. Tests compare the whole vector, so an extra or missing call
    // fails as well as a swapped one.
    std::vector<std::string> log;
    std::vector<int> chosen;
};

// A board item with no picture: only its place and its active flag matter to scanning.
class PlainItem : public CBoardItem {
public:
    // Place is fixed but for the left edge: an item at 10 covers (10, 50, 30, 60), the rectangle
    // the scan test expects back from ScannedRect.
    PlainItem(int left, bool isActive)
        : CBoardItem(nullptr, nullptr, nullptr, nullptr, nullptr, frames) {
        SetBounds(left, 50, 20, 10);
        active = isActive;
    }

private:
    TBitmap* frames[kFrameColours] = {};
};

// Gives each test a new backend and layout and undoes the global settings afterwards, so that
// tests do not depend on the order they run in.
class SuperSchematTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetBackend(std::make_unique<HeadlessBackend>(1024, 768));
        Application->ResetForTesting();
        InitLayoutFor(1024, 768);
    }
    void TearDown() override {
        Application->ResetForTesting();
        InitLayoutFor(0, 0);
        // A test that shifted the clock and ended early would otherwise leave the shift to the
        // tests after it.
        SetTickCountOffsetForTesting(0);
    }
};

// The numbers the results record derives from one exercise.
struct Derived {
    int solved, unsolved;
};
// Puts the exercise in a list of one, so the totals CWynik reports are the figures of that
// exercise alone.
Derived DeriveFrom(CSuperSchemat* exercise) {
    DynamicArray<CSuperSchemat*> places{exercise};
    CWynik results(nullptr, nullptr, &places, nullptr);
    return {results.CompletedCount(), results.UnfinishedCount()};
}

} // namespace

// Ties three views of the same history together: the attempt list, the count of unfinished
// attempts and the totals in the results. In the table, solved equals attempts less unfinished,
// less one more if the current attempt is open. For "srr" that is 3 - 1 - 1 = 1, and the other two
// attempts count as unsolved.
TEST_F(SuperSchematTest, AttemptsAndTheirOutcome) {
    // 's' solves the current attempt, 'r' restarts, as the exercises do.
    const struct {
        // In "srs" the restart closes a solved attempt, so unfinished stays 0. In "rr" both
        // restarts abandon an open one, so it reaches 2.
        const char* steps;
        std::size_t attempts;
        int unfinished;
        bool finished;
        int solved, unsolved;
    } cases[] = {
        {"", 1, 0, false, 0, 1},    {"srs", 2, 0, true, 2, 0}, {"rr", 3, 2, false, 0, 3},
        {"srr", 3, 1, false, 1, 2}, {"rs", 2, 1, true, 1, 1},
    };
    for (const auto& c : cases) {
        TinyExercise exercise;
        for (const char* step = c.steps; *step; ++step) {
            // Solving is just this flag; the restart that follows must read it before clearing it,
            // or the closed attempt would be counted as unfinished.
            if (*step == 's')
                exercise.finished = true;
            else
                exercise.Restart(nullptr);
        }
        SCOPED_TRACE(std::string("steps \"") + c.steps + "\"");
        EXPECT_EQ(exercise.stat.attempts.size(), c.attempts);
        EXPECT_EQ(exercise.stat.unfinished, c.unfinished);
        EXPECT_EQ(exercise.finished, c.finished);
        EXPECT_TRUE(exercise.stat.timing) << "a restart leaves timing on";
        const Derived d = DeriveFrom(&exercise);
        EXPECT_EQ(d.solved, c.solved);
        EXPECT_EQ(d.unsolved, c.unsolved);
    }
}

// Counts belong to an attempt, not to the exercise: 2 hints before the restart and 1 after it give
// a total of 3, while the getters show the current attempt only.
TEST_F(SuperSchematTest, RestartRedrawsStripThenItemsAndKeepsTheCountsOfEachAttempt) {
    TinyExercise exercise;
    exercise.stat.CurrentAttempt().correct = exercise.stat.GetCorrect() + 1;
    exercise.stat.CurrentAttempt().hints = exercise.stat.GetHints() + 2;
    exercise.Restart(nullptr);
    EXPECT_EQ(exercise.log, (std::vector<std::string>{"strip", "draw"}));
    EXPECT_EQ(exercise.stat.GetCorrect(), 0) << "the new attempt starts from zero";
    EXPECT_EQ(exercise.stat.GetHints(), 0);
    exercise.stat.CurrentAttempt().hints = exercise.stat.GetHints() + 1;
    EXPECT_EQ(exercise.stat.TotalHints(), 3);
    // The closed attempt keeps its 1 correct answer although GetCorrect went back to 0.
    EXPECT_EQ(exercise.stat.attempts[0].correct, 1);
}

TEST(CStat, TimingCountsWholeSecondsAcrossTheTickCountersWrap) {
    SetTickCountOffsetForTesting(0);
    // Read with the offset at 0, so the raw counter can be cancelled out of the offset below and
    // the test starts at the same distance from the wrap however long the machine has run.
    const std::uint32_t raw = GetTickCount();
    // 1.5 s before the wrap.
    const std::uint32_t offset = 0xFFFFFFFFu - 1500u - raw;
    SetTickCountOffsetForTesting(offset);
    CStat stat;
    stat.StartTiming(true);
    // The start tick is about 0xFFFFFFFF - 1500, still above this bound. 4200 ms later the 32-bit
    // counter has passed 0 and stands near 2700, yet unsigned subtraction of the start still gives
    // 4200.
    EXPECT_GT(stat.startTick, 0xFFFFF000u);
    stat.StartTiming(true);                       // already on: the start stays
    SetTickCountOffsetForTesting(offset + 4200u); // 4.2 s later, past the wrap
    EXPECT_LT(GetTickCount(), stat.startTick);
    stat.StartTiming(false);
    // 4200 ms count as 4 whole seconds; the 800 ms left before the fifth absorb the real time that
    // passes while the test runs.
    EXPECT_EQ(stat.attempts.back().seconds, 4);
    stat.StartTiming(false); // already off: nothing more is added
    EXPECT_EQ(stat.attempts.back().seconds, 4);
    EXPECT_FALSE(stat.timing);

    // A restart adds the running time to the closing attempt, not to the new one.
    stat.StartTiming(true);
    SetTickCountOffsetForTesting(offset + 4200u + 2999u);
    // The argument says the closing attempt was solved, which is why unfinished is still 0 below.
    stat.NextAttempt(true);
    // This test has no fixture to restore the clock, so the offset is put back here, before the
    // ASSERT that could leave the function early.
    SetTickCountOffsetForTesting(0);
    ASSERT_EQ(stat.attempts.size(), 2u);
    // Each run is cut to whole seconds before it is added: 4.2 s and 2.999 s give 4 + 2 = 6, where
    // the sum cut once would give 7.
    EXPECT_EQ(stat.attempts[0].seconds, 6);
    EXPECT_EQ(stat.attempts[1].seconds, 0);
    EXPECT_EQ(stat.unfinished, 0);
}

// The constructor picks the number from two statics, the last picture and how many exercises in a
// row have had it. With the count reset to 0, positions 0, 3, 6 and so on start a new run, which
// must differ from the run before.
TEST_F(SuperSchematTest, ThreeExercisesInARowShareABackgroundTheFourthGetsAnother) {
    CSuperSchemat::backgroundRunCount = 0;
    CSuperSchemat::lastBackground = 0;
    GameSrand(7);
    std::vector<int> numbers;
    for (int i = 0; i < 15; ++i)
        numbers.push_back(TinyExercise().background);
    for (int i = 0; i < 15; ++i) {
        EXPECT_GE(numbers[i], 1);
        EXPECT_LE(numbers[i], 3);
        // Exercises 1 and 2 of a run repeat the number before them; only a multiple of 3 may bring
        // a change.
        if (i % 3 != 0) {
            EXPECT_EQ(numbers[i], numbers[i - 1]) << "exercise " << i;
        } else if (i > 0) {
            EXPECT_NE(numbers[i], numbers[i - 1]) << "exercise " << i;
        }
    }
    // The count goes on across games: a run of two continues with the same picture.
    CSuperSchemat::backgroundRunCount = 2;
    CSuperSchemat::lastBackground = 3;
    // With a count of 2 this exercise is the third and last of the run on picture 3, so the next
    // one has to move to another picture.
    EXPECT_EQ(TinyExercise().background, 3);
    EXPECT_NE(TinyExercise().background, 3);
}

// The area is (36, 36, 900, 636) in design units, scaled and moved to where the layout lies. At
// 1280 × 1024 the scale is 1.25 and the layout starts 32 down, so the top is 32 + 45 = 77. At 1366
// × 768 the scale is 1 and the layout starts 171 to the right, so the left edge is 171 + 36 = 207.
TEST_F(SuperSchematTest, PlayAreaFollowsTheLayout) {
    const struct {
        int w, h;
        TRect area;
    } cases[] = {
        {1024, 768, Rect(36, 36, 900, 636)},
        {1280, 1024, Rect(45, 77, 1125, 827)},
        {1366, 768, Rect(207, 36, 1071, 636)},
    };
    for (const auto& c : cases) {
        InitLayoutFor(c.w, c.h);
        EXPECT_EQ(TinyExercise().playArea, c.area) << c.w << "x" << c.h;
    }
}

// Samples each band of codes and the values just outside: 0, 18, 39, 60 and -5 belong to no band
// and must give an empty name, not a neighbour's.
TEST(SuperSchematCodes, SoundAndSignNames) {
    const struct {
        int code;
        const char* name;
    } cases[] = {{1, "ss"},  {2, "zzz"},    {4, "dzzz"},  {5, "si"},        {8, "dzi"},
                 {9, "s"},   {12, "dz"},    {13, "sz"},   {14, "zz"},       {16, "dzz"},
                 {17, "rz"}, {40, "zero"},  {45, "piec"}, {49, "dziewiec"}, {50, "d0"},
                 {59, "d9"}, {-1, "rowny"}, {-2, "plus"}, {-3, "minus"},    {-4, "niewiadoma"},
                 {0, ""},    {18, ""},      {39, ""},     {60, ""},         {-5, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CSuperSchemat::CodeName(c.code), AnsiString(c.name)) << c.code;
}

// A split lists the parts of a word, each ending in a comma, with an underscore before the part
// that counts. "_dzi" must give 8 and not the 12 of "_dz", so longer spellings have to be matched
// first. In "k,o,_ś,ć," the unmarked ć is ignored, and a word without a mark gives -1.
TEST(SuperSchematCodes, SibilantOfASplitPrefersTheLongerSpelling) {
    const struct {
        const char* split;
        int code;
    } cases[] = {
        {"b,_rz,u,ch,", 17}, {"_ż,ó,ł,w,", 14}, {"a,b,e,_c,a,d,ł,o,", 11}, {"_sz,a,f,a,", 13},
        {"_s,o,k,", 9},      {"_dzi,e,ń,", 8},  {"_dz,w,o,n,", 12},        {"_dż,e,m,", 16},
        {"_dź,w,i,g,", 4},   {"_zi,e,m,", 6},   {"k,o,_ś,ć,", 1},          {"d,o,m,", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSuperSchemat::SibilantCodeOfSplit(c.split), c.code) << c.split;
}

// One leading underscore is dropped and Polish letters become repeated plain ones, so "_dź" turns
// into "dzzz" and "dż" into "dzz". "__" keeps its second underscore, and an empty text throws, so
// callers must have at least one character.
TEST(SuperSchematCodes, LetterFileNames) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {{"_ó", "oo"}, {"ó", "oo"},   {"dż", "dzz"}, {"_dź", "dzzz"},
                 {"ż", "zz"},  {"ą", "aa"},   {"ł", "ll"},   {"sz", "sz"},
                 {"ch", "ch"}, {"_rz", "rz"}, {"a", "a"},    {"__", "_"}};
    for (const auto& c : cases)
        EXPECT_EQ(CSuperSchemat::LetterFileName(c.text), AnsiString(c.name)) << c.text;
    EXPECT_THROW(CSuperSchemat::LetterFileName(""), std::out_of_range);
}

// True only for two different codes that sound alike, such as 14 (zz) and 17 (rz), in either
// order. A code paired with itself gives false, so a caller that also wants equal codes must test
// for that separately.
TEST(SuperSchematCodes, TwoSpellingsOfOneSound) {
    const struct {
        int a, b;
        bool same;
    } cases[] = {{14, 17, true}, {17, 14, true}, {14, 14, false}, {1, 1, false},  {5, 1, true},
                 {4, 8, true},   {9, 10, false}, {1, 2, false},   {13, 17, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CSuperSchemat::SameSound(c.a, c.b), c.same) << c.a << ", " << c.b;
}

// gloski is a set of bits: 1 adds codes 1 to 4, 2 adds 9 to 12 and 4 adds 13 to 16, so 5 gives the
// first and last of these. The soft flag extends the first series to 8.
TEST_F(SuperSchematTest, RandomSibilantCodesStayInTheChosenSeries) {
    const struct {
        std::int16_t gloski;
        bool soft;
        std::set<int> codes;
    } cases[] = {
        {1, false, {1, 2, 3, 4}},
        {1, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {2, false, {9, 10, 11, 12}},
        {3, false, {1, 2, 3, 4, 9, 10, 11, 12}},
        {4, false, {13, 14, 15, 16}},
        {5, false, {1, 2, 3, 4, 13, 14, 15, 16}},
        {6, false, {9, 10, 11, 12, 13, 14, 15, 16}},
        {7, false, {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    GameSrand(11);
    for (const auto& c : cases) {
        CWybor settings;
        settings.gloski = c.gloski;
        TinyExercise exercise(settings);
        std::set<int> seen;
        // Comparing whole sets checks both that no foreign code comes and that none is left out.
        // The largest series has 12 codes, so 2000 draws leave practically no chance of missing
        // one.
        for (int i = 0; i < 2000; ++i)
            seen.insert(exercise.RandomSibilantCode(c.soft));
        EXPECT_EQ(seen, c.codes) << "gloski " << c.gloski;
    }
}

// The masks run opposite to the bits of gloski: bit 1 selects 0xF00, bit 2 selects 0xF0 and bit 4
// selects 0xF, so 5 gives 0xF0F. With 0 and 8, which select no series, the caller's fallback comes
// back unchanged, here -7.
TEST_F(SuperSchematTest, SeriesMasks) {
    const std::int32_t expected[] = {-7, 0xF00, 0xF0, 0xFF0, 0xF, 0xF0F, 0xFF, 0xFFF, -7};
    for (std::int16_t gloski = 0; gloski <= 8; ++gloski) {
        CWybor settings;
        settings.gloski = gloski;
        EXPECT_EQ(TinyExercise(settings).SeriesGroupMask(-7), expected[gloski]) << gloski;
    }
}

// The group holds its words in one list, cut into runs by the group counts, while the usable
// counts limit how far into each run a draw may reach. Hissing words start at index 4 and one is
// usable, so mask 0xF0 can only give 200. A draw that stepped by the usable counts instead would
// land in the wrong run.
TEST_F(SuperSchematTest, GroupWordsComeFromTheUsableLeadingWordsOfTheChosenSeries) {
    CGrupa group;
    // Runs: hushing 100..103, hissing 200..202, soft 300..304; the usable ones lead each run.
    group.groupWords = {100, 101, 102, 103, 200, 201, 202, 300, 301, 302, 303, 304};
    group.groupHushing = 4;
    group.groupHissing = 3;
    group.groupSoft = 5;
    group.usableHushing = 2;
    group.usableHissing = 1;
    group.usableSoft = 3;
    const struct {
        std::int32_t mask;
        std::set<int> words;
    } cases[] = {
        {0xF, {100, 101}},
        {0xF0, {200}},
        {0xF00, {300, 301, 302}},
        {0xF0F, {100, 101, 300, 301, 302}},
        {0xFFF, {100, 101, 200, 300, 301, 302}},
    };
    GameSrand(3);
    TinyExercise exercise;
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 500; ++i)
            seen.insert(exercise.RandomGroupWord(group, c.mask));
        EXPECT_EQ(seen, c.words) << std::hex << c.mask;
    }
    // With no usable hissing word and only that series asked for, there is no candidate left and
    // the draw throws instead of returning a word from another series.
    group.usableHissing = 0;
    EXPECT_THROW(exercise.RandomGroupWord(group, 0xF0), std::out_of_range);
}

// The arguments after the mask are the lengths of the three runs, the number of words wanted and
// one word to leave out. The -1 in the first draw matches no word in the list, so it leaves
// nothing out.
TEST_F(SuperSchematTest, DistinctWordDraws) {
    TinyExercise exercise;
    // Runs of 3 hushing, 2 hissing and 4 soft words.
    const DynamicArray<int> words = {1, 2, 3, 10, 11, 20, 21, 22, 23};
    GameSrand(5);
    {
        // Exactly four candidates: all of them, in some order.
        DynamicArray<int> drawn = exercise.DrawDistinctWords(words, 0xF00, 3, 2, 4, 4, -1);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, (DynamicArray<int>{20, 21, 22, 23}));
    }
    // The excluded word never comes, the others all do over many draws.
    std::set<int> seen;
    // Mask 0xFF covers the first two runs, five words; without 2 there remain 1, 3, 10 and 11, of
    // which each draw takes three.
    for (int i = 0; i < 300; ++i)
        for (int w : exercise.DrawDistinctWords(words, 0xFF, 3, 2, 4, 3, 2))
            seen.insert(w);
    EXPECT_EQ(seen, (std::set<int>{1, 3, 10, 11}));
    // Too few candidates once the excluded word is left out.
    try {
        // The soft run has four words, but leaving out 21 makes it three, so asking for four must
        // raise the error; a loop that kept drawing until it had four would never end.
        exercise.DrawDistinctWords(words, 0xF00, 3, 2, 4, 4, 21);
        FAIL() << "four words from three candidates";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.code, 9);
        EXPECT_EQ(error.text, AnsiString("Za malo slow do losowania"));
    }
}

TEST_F(SuperSchematTest, PointsInAQuarterOfTheLayout) {
    InitLayoutFor(1366, 768); // origin (171, 0), design 1024 × 768
    const struct {
        std::int16_t quarter;
        TRect range; // inclusive bounds
    } cases[] = {
        {1, Rect(171, 0, 171 + 511, 383)},
        {2, Rect(171 + 512, 0, 171 + 1023, 383)},
        {3, Rect(171, 384, 171 + 511, 767)},
        {4, Rect(171 + 512, 384, 171 + 1023, 767)},
    };
    GameSrand(9);
    for (const auto& c : cases) {
        // Starts inside out, with the lower edges huge and the upper ones hugely negative, so the
        // first point drawn sets all four.
        TRect seen{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        // An edge column is one of 512 and an edge row one of 384, so 20000 points practically
        // surely touch all four edges. The comparison then catches a range that is one pixel short
        // as well as one that is too wide.
        for (int i = 0; i < 20000; ++i) {
            const TPoint p = CSuperSchemat::RandomPointInQuarter(c.quarter);
            seen = Rect(std::min(seen.left, p.x), std::min(seen.top, p.y),
                        std::max(seen.right, p.x), std::max(seen.bottom, p.y));
        }
        EXPECT_EQ(seen, c.range) << "quarter " << c.quarter;
    }
    // A number outside 1 to 4 gives plain (0, 0), not the layout's origin, which is (171, 0) here.
    EXPECT_EQ(CSuperSchemat::RandomPointInQuarter(0), Point(0, 0));
    EXPECT_EQ(CSuperSchemat::RandomPointInQuarter(5), Point(0, 0));
}

TEST_F(SuperSchematTest, FreePlacementGivesUpOnTheThousandthCandidate) {
    TinyExercise exercise;
    // With the area test out of the way only isFree can turn a candidate down, so asked equals the
    // number of candidates drawn.
    exercise.playArea = Rect(-100000, -100000, 100000, 100000); // every point inside
    // Acceptance at 999 succeeds. At 1000 the predicate says yes, but the draw still fails,
    // because reaching the thousandth candidate counts as giving up; at 1500 the yes never comes.
    for (int acceptAt : {999, 1000, 1500}) {
        int asked = 0;
        auto isFree = [&](int, int) { return ++asked >= acceptAt; };
        if (acceptAt < 1000) {
            EXPECT_NO_THROW(exercise.DrawFreePosition(0, 110, isFree));
            EXPECT_EQ(asked, acceptAt);
            continue;
        }
        try {
            exercise.DrawFreePosition(0, 110, isFree);
            FAIL() << "accepted at " << acceptAt;
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 3);
            EXPECT_EQ(error.text, AnsiString("Powtórzone losowanie obiektów"));
        }
        EXPECT_EQ(asked, 1000) << "the thousandth candidate is the last, fitting or not";
    }
}

// The margin is taken from the right and bottom only, so x lies between 36 and 820 and y between
// 36 and 556, bounds excluded.
TEST_F(SuperSchematTest, FreePlacementKeepsInsideThePlayAreaLessTheMarginAndInItsQuarter) {
    TinyExercise exercise; // play area (36, 36, 900, 636); margin 100 × 0.8 = 80
    GameSrand(13);
    for (int index = 0; index < 8; ++index)
        for (int i = 0; i < 200; ++i) {
            // A null predicate means no test against other items, so the area and the quarter
            // alone decide.
            const TPoint p = exercise.DrawFreePosition(index, 100, nullptr);
            ASSERT_GT(p.x, 36);
            ASSERT_LT(p.x, 900 - 80);
            ASSERT_GT(p.y, 36);
            ASSERT_LT(p.y, 636 - 80);
            // Items take the quarters in turn: index 5 gives 5 % 4 + 1 = 2, the upper right. The
            // quarters meet at (512, 384), the middle of the layout and not of the play area.
            const int quarter = index % 4 + 1;
            EXPECT_EQ(p.x >= 512, quarter == 2 || quarter == 4) << index;
            EXPECT_EQ(p.y >= 384, quarter >= 3) << index;
        }
}

// Being far enough along one axis is enough: (49, 100) is clear although its y is level with the
// item. The limits themselves count as clear, since the band is open at both ends.
TEST(SuperSchematPlacement, ClearanceToAnEarlierItem) {
    // Earlier item 40 × 20 at (100, 100); factor 1 with a 10 × 10 vehicle: too near while
    // 49 < x < 151 and 69 < y < 131.
    const TRect earlier = Rect(100, 100, 140, 120);
    const struct {
        double x, y;
        bool clear;
    } cases[] = {
        {50, 70, false},  {49, 100, true}, {150.5, 130.5, false}, {151, 100, true},
        {100, 131, true}, {100, 69, true}, {120, 110, false},     {0, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TinyExercise::ClearOf(c.x, c.y, earlier, 1.0, 10, 10), c.clear)
            << c.x << ", " << c.y;
    // The cases fit a reach of width + factor × vehicle + 1 from the left edge. With 1.3 that is
    // 40 + 5.2 + 1 = 46.2, so 145 is too near and 146.5 is clear; with factor 1 the reach would be
    // 45 and 145 would pass.
    EXPECT_FALSE(TinyExercise::ClearOf(145, 110, earlier, 1.3, 4, 4))
        << "the factor widens the band";
    EXPECT_TRUE(TinyExercise::ClearOf(146.5, 110, earlier, 1.3, 4, 4));
}

// A new try needs both the retry flag and code 3, the failed placement. Other codes, or code 3
// without the flag, reach the caller after a single run.
TEST_F(SuperSchematTest, GuardedSetUpRepeatsOnlyAFailedPlacement) {
    const struct {
        bool retry;
        std::int16_t code;
        int failures;   // how often the set-up fails before it succeeds
        int runs;       // set-up runs seen
        int thrownCode; // 0: the set-up ended well
    } cases[] = {
        {true, 3, 2, 3, 0},
        {false, 3, 2, 1, 3},
        {true, 9, 1, 1, 9},
        {true, 1, 1, 1, 1},
        // A placement that fails every time ends after the bound with its code 3.
        {true, 3, CSuperSchemat::kSetUpAttempts - 1, CSuperSchemat::kSetUpAttempts, 0},
        {true, 3, 1 << 30, CSuperSchemat::kSetUpAttempts, 3},
    };
    for (const auto& c : cases) {
        TinyExercise exercise;
        int runs = 0, discards = 0, thrown = 0;
        try {
            exercise.SetUpGuarded(
                c.retry,
                [&] {
                    // Fails on the first c.failures runs and then succeeds; 1 << 30 stands for a
                    // set-up that never succeeds.
                    if (++runs <= c.failures)
                        throw CBlad(c.code, "x");
                },
                [&] { ++discards; });
        } catch (const CBlad& error) {
            thrown = error.code;
        }
        EXPECT_EQ(runs, c.runs) << "code " << c.code << (c.retry ? " retried" : "");
        // Discard follows each failed run, the last one included, so nothing half built stays
        // behind even when the error goes on to the caller. Two failures and a success give 3 runs
        // and 2 discards.
        EXPECT_EQ(discards, std::min(c.runs, c.failures));
        EXPECT_EQ(thrown, c.thrownCode);
    }
}

TEST_F(SuperSchematTest, ScanOrderByLeftEdgeAndTheEndOfEachCycle) {
    TinyExercise exercise;
    // Left edges 30, 10, 20, 10: the leftmost is taken and the last entry fills its slot, so
    // the two items at 10 come as 1 then 3, and item 0 last.
    std::vector<std::unique_ptr<PlainItem>> owned;
    for (int left : {30, 10, 20, 10}) {
        owned.push_back(std::make_unique<PlainItem>(left, true));
        exercise.items.push_back(owned.back().get());
    }
    EXPECT_FALSE(exercise.ScanStep()) << "the picture first";
    // The list holds item indices in the order they are visited, with -1 in front for the picture.
    // scanPos is a place in this list, not an item index.
    EXPECT_EQ(exercise.scanOrder, (DynamicArray<int>{-1, 1, 3, 2, 0}));
    EXPECT_TRUE(exercise.scanScratch.empty());
    EXPECT_EQ(exercise.ScannedRect(), nullptr) << "nothing to drive to at the picture";

    std::vector<bool> ends;
    std::vector<int> items;
    for (int i = 0; i < 5; ++i) {
        ends.push_back(exercise.ScanStep());
        items.push_back(exercise.ScannedItem());
    }
    EXPECT_EQ(items, (std::vector<int>{1, 3, 2, 0, -1}));
    // True comes with the last item of the cycle, not with the return to the picture one step
    // later.
    EXPECT_EQ(ends, (std::vector<bool>{false, false, false, true, false}));

    // The item at the order's end answered: the cycle ends on the last active one, and the
    // highlight skips the inactive one on its way back to the picture.
    owned[0]->active = false;
    items.clear();
    ends.clear();
    for (int i = 0; i < 4; ++i) {
        ends.push_back(exercise.ScanStep());
        items.push_back(exercise.ScannedItem());
    }
    EXPECT_EQ(items, (std::vector<int>{1, 3, 2, -1}));
    EXPECT_EQ(ends, (std::vector<bool>{false, false, true, false}));

    exercise.ScanStep(); // on item 1
    // ScannedRect hands over a rectangle the caller must delete, hence the unique_ptr; while the
    // picture is highlighted it returns null.
    std::unique_ptr<TRect> target(exercise.ScannedRect());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(*target, Rect(10, 50, 30, 60));
    EXPECT_TRUE(exercise.ActivateScanned());
    // The exercise is given the item's index, 1, which here happens to equal its place in the
    // order as well.
    EXPECT_EQ(exercise.chosen, std::vector<int>{1});
    EXPECT_TRUE(exercise.ScanStop());
    // -1 means that nothing is highlighted, unlike 0, which is the picture. A second stop, or an
    // activation in this state, must report that it did nothing.
    EXPECT_EQ(exercise.scanPos, -1);
    EXPECT_FALSE(exercise.ScanStop()) << "no highlight left to remove";
    EXPECT_FALSE(exercise.ActivateScanned());
}

// With nothing to visit, each step lands on the picture again and never reports the end of a
// cycle, so a caller that waits for that end would wait for good.
TEST_F(SuperSchematTest, ScanningWithNoActiveItemRestsOnThePicture) {
    TinyExercise exercise;
    PlainItem a(10, false), b(40, false);
    exercise.items = {&a, &b};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(exercise.ScanStep());
        EXPECT_EQ(exercise.scanPos, 0);
    }
    EXPECT_FALSE(exercise.ActivateScanned()) << "the picture only says the instruction";
    EXPECT_TRUE(exercise.chosen.empty());
}

namespace {

void SaveJpeg(const fs::path& path, int w, int h, TColor colour) { SaveSolidJpeg(path, w, h, colour, 100); }

// An opaque picture pair: the same colour on black and on white.
void SavePair(const fs::path& stem, int w, int h, TColor colour) {
    // Two versions that agree in colour describe a pixel with no transparency, so the strip test
    // can compare exact colours after drawing.
    for (const char* side : {"_W.xbi", "_B.xbi"}) {
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        b.SetSize(w, h);
        b.Canvas()->Brush.Color = colour;
        b.Canvas()->FillRect(Rect(0, 0, w, h));
        b.SaveToFile(AnsiString(stem.string() + side));
    }
}

// For pictures that went through JPEG, which is lossy: each channel may be off by up to 3. Colours
// that are only filled or copied are compared exactly.
bool Near(TColor a, TColor b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 3 &&
           std::abs(GetGValue(a) - GetGValue(b)) <= 3 && std::abs(GetBValue(a) - GetBValue(b)) <= 3;
}

// Returns a bitmap the caller owns, prefilled so that a test can tell which pixels the code under
// test has written.
std::unique_ptr<TBitmap> Filled(int w, int h, TColor colour) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    b->Canvas()->Brush.Color = colour;
    b->Canvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

constexpr TColor kPicture = RGB(200, 120, 40);
// Far outside Near's tolerance of kPicture, so a pixel cannot pass for both.
constexpr TColor kUntouched = RGB(1, 2, 3);

// A data folder of its own in a fresh temporary working directory.
class SuperSchematFilesTest : public SuperSchematTest {
protected:
    void SetUp() override {
        SuperSchematTest::SetUp();
        // mkdtemp writes the unique name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/superschemat-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        oldCwd = fs::current_path();
        // The code under test uses paths relative to the working directory, such as Data\Res\Snd,
        // so switching here makes it read this test's files. The old directory is saved first for
        // TearDown to return to.
        fs::current_path(root);
        fs::create_directories(root / "Data" / "Res");
    }
    void TearDown() override {
        // Leaves the folder before deleting it; otherwise the process would stay in a directory
        // that no longer exists.
        fs::current_path(oldCwd);
        fs::remove_all(root);
        SuperSchematTest::TearDown();
    }
    fs::path root, oldCwd;
};

} // namespace

TEST_F(SuperSchematFilesTest, FirstShowAndResumeFillTheBuffersFromTheLayoutsBackground) {
    const struct {
        int w, h;
        int number;
        const char* file;
    } cases[] = {
        {1024, 768, 2, "t2_s.xji"},
        {1280, 1024, 3, "t3_b.xji"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        InitLayoutFor(c.w, c.h);
        // Saved after InitLayoutFor, because the picture's size is taken from the layout's
        // globals.
        SaveJpeg(root / "Data" / "Res" / c.file, designWidth, designHeight, kPicture);
        // A run already begun with this number makes the constructor carry it on, so the exercise
        // is sure to ask for the file just saved.
        CSuperSchemat::backgroundRunCount = 1;
        CSuperSchemat::lastBackground = c.number;
        TinyExercise exercise;
        ASSERT_EQ(exercise.background, c.number);
        auto background = Filled(c.w, c.h, kUntouched);
        TBitmap screen, scene;
        // Stopped first, so that finding it on afterwards shows that FirstShow started it.
        exercise.stat.StartTiming(false);

        EXPECT_EQ(exercise.FirstShow(background.get(), &screen, &scene), exercise.playArea);
        EXPECT_TRUE(exercise.stat.timing);
        EXPECT_EQ(exercise.log, (std::vector<std::string>{"strip", "draw"}));
        EXPECT_TRUE(Near(background->GetPixel(layoutRect.left, layoutRect.top), kPicture));
        EXPECT_TRUE(
            Near(background->GetPixel(layoutRect.right - 1, layoutRect.bottom - 1), kPicture));
        // Only the taller screen has a band above the layout. The picture must not spread into it,
        // so the old colour is expected there.
        if (layoutRect.top > 0) {
            EXPECT_EQ(background->GetPixel(0, layoutRect.top - 1), kUntouched)
                << "outside the layout";
        }
        for (TBitmap* buffer : {&screen, &scene}) {
            EXPECT_EQ(buffer->Width(), c.w);
            EXPECT_EQ(buffer->Height(), c.h);
            // The buffers start empty and must take the whole background, not just the layout. At
            // 1280 × 1024 row 1019 is below the layout, so this pixel shows that the border is
            // copied too.
            EXPECT_EQ(buffer->GetPixel(5, c.h - 5), background->GetPixel(5, c.h - 5));
        }

        exercise.log.clear();
        exercise.SuspendScheme(nullptr);
        EXPECT_FALSE(exercise.stat.timing);
        // Set while suspended: resuming redraws and enables the exercise as usual but must not
        // start the clock again once it is solved.
        exercise.finished = true;
        auto fresh = Filled(c.w, c.h, kUntouched);
        EXPECT_EQ(exercise.ResumeScheme(fresh.get(), &screen, &scene, nullptr), exercise.playArea);
        EXPECT_TRUE(Near(fresh->GetPixel(layoutRect.left + 3, layoutRect.top + 3), kPicture));
        EXPECT_EQ(exercise.log, (std::vector<std::string>{"disable", "enable", "strip", "draw"}));
        EXPECT_FALSE(exercise.stat.timing) << "a solved exercise's time stands still";
    }
}

// No picture is saved here, so loading fails both on the first show and on resuming. The log stays
// empty, which means that the load comes before enabling and drawing.
TEST_F(SuperSchematFilesTest, MissingBackgroundIsBrakZasobow) {
    CSuperSchemat::backgroundRunCount = 1;
    CSuperSchemat::lastBackground = 1;
    TinyExercise exercise;
    TBitmap background, screen, scene;
    background.SetSize(1024, 768);
    for (bool resume : {false, true}) {
        try {
            if (resume)
                exercise.ResumeScheme(&background, &screen, &scene, nullptr);
            else
                exercise.FirstShow(&background, &screen, &scene);
            FAIL() << (resume ? "ResumeScheme" : "FirstShow");
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 1);
            EXPECT_EQ(error.text, AnsiString("Brak Zasobów\nPrzeinstaluj Trelvistano"));
        }
    }
    EXPECT_TRUE(exercise.log.empty()) << "nothing is drawn without the picture";
}

// Playing a sound that cannot be loaded must neither throw nor pass in silence: it writes one line
// to stderr with the file's path. Names given with backslashes are reported with forward slashes
// and the .snd ending, and the instruction "S1" is looked up in the Pol folder.
TEST_F(SuperSchematFilesTest, AMissingOrBrokenSoundSaysWhichFileOnOneLine) {
    fs::create_directories(root / "Data" / "Res" / "Snd" / "Pol");
    {
        std::ofstream broken(root / "Data" / "Res" / "Snd" / "zaba.snd", std::ios::binary);
        broken << "not a wave at all";
    }
    TinyExercise exercise;
    exercise.instruction = "S1";
    const struct {
        const char* what;
        std::function<void()> play;
        const char* file;
    } cases[] = {
        {"a missing instruction", [&] { exercise.SayInstruction(); }, "Data/Res/Snd/Pol/S1.snd"},
        {"a missing word", [] { PlayNamedSound("Data\\Res\\Snd\\koza"); }, "Data/Res/Snd/koza.snd"},
        {"a broken word", [] { PlayNamedSound("Data\\Res\\Snd\\zaba"); }, "Data/Res/Snd/zaba.snd"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        c.play();
        const std::string said = testing::internal::GetCapturedStderr();
        // Exactly one line break: a message split in two fails, and so does a failure reported
        // twice.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
        EXPECT_NE(said.find(c.file), std::string::npos) << c.what << ": " << said;
    }
}

TEST_F(SuperSchematFilesTest, StripPicturesSideBySideOnScreenAndSceneOnly) {
    const fs::path res = root / "Data" / "Res";
    constexpr TColor kLeft = RGB(250, 0, 0), kMiddle = RGB(0, 250, 0), kRight = RGB(0, 0, 250);
    SavePair(res / "lewo_s", 5, 4, kLeft);
    SavePair(res / "srodek_s", 7, 4, kMiddle);
    SavePair(res / "prawo_s", 3, 4, kRight);
    auto screen = Filled(60, 20, kUntouched), background = Filled(60, 20, kUntouched),
         scene = Filled(60, 20, kUntouched);
    TinyExercise exercise({}, screen->Canvas(), background->Canvas(), scene->Canvas());
    // The arguments are x, y and the number of middle pieces: 10 + 5 + 2 × 7 + 3 = 32 is the first
    // column past the strip. The pictures are 4 high, so rows 2 to 5 are covered and row 6 is
    // free.
    exercise.DrawStripAt(10, 2, 2);
    // lewo 10..14, srodek 15..21 and 22..28, prawo 29..31.
    const struct {
        int x;
        TColor colour;
    } columns[] = {{9, kUntouched}, {10, kLeft},  {14, kLeft},  {15, kMiddle},
                   {28, kMiddle},   {29, kRight}, {31, kRight}, {32, kUntouched}};
    for (const auto& c : columns) {
        EXPECT_EQ(screen->GetPixel(c.x, 3), c.colour) << c.x;
        EXPECT_EQ(scene->GetPixel(c.x, 3), c.colour) << c.x;
        // The background must stay without the strip, although the same exercise holds its canvas.
        EXPECT_EQ(background->GetPixel(c.x, 3), kUntouched) << c.x;
    }
    EXPECT_EQ(screen->GetPixel(12, 6), kUntouched) << "below the strip";

    // One picture of a pair is enough to miss: the drawing then fails with code 1, the code a
    // missing background gives.
    fs::remove(res / "prawo_s_B.xbi");
    try {
        exercise.DrawStripAt(10, 2, 2);
        FAIL() << "a strip picture is missing";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.code, 1);
    }
}

TEST_F(SuperSchematTest, MoveFadeLeavesTheItemAtItsNewPlaceAndTheBackgroundAtTheOld) {
    constexpr TColor kBack = RGB(10, 200, 30), kItem = RGB(250, 5, 90), kThere = RGB(0, 0, 0),
                     kScreenOnly = RGB(77, 77, 77);
    auto background = Filled(60, 30, kBack), scene = Filled(60, 30, kThere),
         screen = Filled(60, 30, kScreenOnly);
    const TRect from = Rect(2, 3, 12, 11), to = Rect(40, 15, 50, 23);
    // The item is painted on the scene only. Its colour at the new place on the screen therefore
    // has to come from the scene, and the colour left at the old place from the background.
    scene->Canvas()->Brush.Color = kItem;
    scene->Canvas()->FillRect(from);
    TinyExercise exercise({}, screen->Canvas(), background->Canvas(), scene->Canvas());
    exercise.MoveFade(from, to);
    for (TBitmap* buffer : {screen.get(), scene.get()}) {
        EXPECT_EQ(buffer->GetPixel(to.left, to.top), kItem);
        EXPECT_EQ(buffer->GetPixel(to.right - 1, to.bottom - 1), kItem);
        EXPECT_EQ(buffer->GetPixel(from.left, from.top), kBack);
        EXPECT_EQ(buffer->GetPixel(from.right - 1, from.bottom - 1), kBack);
    }
    EXPECT_EQ(screen->GetPixel(30, 5), kScreenOnly) << "only the two places change";
}

TEST_F(SuperSchematTest, MoveFadeOntoAnOverlappingPlaceKeepsTheWholeItem) {
    constexpr TColor kBack = RGB(10, 200, 30), kItem = RGB(250, 5, 90), kThere = RGB(0, 0, 0);
    auto background = Filled(40, 30, kBack), scene = Filled(40, 30, kThere),
         screen = Filled(40, 30, kThere);
    // The two places share columns 6 to 11 and rows 5 to 10. Restoring the old place after drawing
    // the new one would wipe that part of the item, so the test looks at each pixel of the new
    // place.
    const TRect from = Rect(2, 3, 12, 11), to = Rect(6, 5, 16, 13);
    for (TBitmap* buffer : {scene.get(), screen.get()}) {
        buffer->Canvas()->Brush.Color = kItem;
        buffer->Canvas()->FillRect(from);
    }
    TinyExercise exercise({}, screen->Canvas(), background->Canvas(), scene->Canvas());
    exercise.MoveFade(from, to);
    for (TBitmap* buffer : {screen.get(), scene.get()}) {
        for (int y = to.top; y < to.bottom; ++y)
            for (int x = to.left; x < to.right; ++x)
                ASSERT_EQ(buffer->GetPixel(x, y), kItem) << x << "," << y << ": the item is cut";
        EXPECT_EQ(buffer->GetPixel(from.left, from.top), kBack) << "the vacated part";
        // (5, 10) lies in the old place just left of the new one, so the background must be back
        // right up to the item's edge.
        EXPECT_EQ(buffer->GetPixel(to.left - 1, to.bottom - 3), kBack);
    }
}
