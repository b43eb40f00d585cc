/*
 * Checks how CWynik turns a list of exercises into totals, paints the score onto a screen bitmap,
 * and fills the modal TfmWynik window. Stub exercises carry just the attempt records the totals
 * are computed from. Most tests run in a temporary directory of small generated pictures, set up
 * together with a headless backend, so exact pixels and positions can be expected; the last one
 * uses the game's own pictures and looks for ink in the painted form. Layout, picture root,
 * working directory and backend are process-wide, so each fixture sets them before a form or score
 * is made.
 */
#include "CBlad.h"
#include "CButton.h"
#include "CSuperSchemat.h"
#include "CTransBitmap.h"
#include "CWynik.h"
#include "GameFolderTest.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TScreen.h"
#include "TTimer.h"
#include "TfmWynik.h"

#include "TestJpeg.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Lets GoogleTest print a rectangle's coordinates when a comparison fails; without it the message
// would show raw bytes.
static void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

namespace fs = std::filesystem;

// An exercise that only carries statistics.
class StatsOnly : public CSuperSchemat {
public:
    StatsOnly() : CSuperSchemat(nullptr, nullptr, nullptr, nullptr, CWybor{}, nullptr) {}
    // attempts records of which unfinished were left unsolved, the current one solved or not.
    StatsOnly(int attempts, int unfinished, bool solved, std::vector<int> hints = {})
        : StatsOnly() {
        // The array must be sized before the hints are written by index. hints may be shorter than
        // attempts, which leaves the rest at their default, but never longer, since the loop below
        // does not check against attempts.
        stat.attempts.resize(attempts);
        stat.unfinished = unfinished;
        // Tells whether the latest attempt is solved. With it false that attempt counts as
        // unfinished on top of the unfinished argument: (4, 2, false) gives 1 completed and 3
        // unfinished, while (2, 1, true) gives 1 and 1.
        finished = solved;
        for (std::size_t i = 0; i < hints.size(); ++i)
            stat.attempts[i].hints = hints[i];
    }

    // The overrides from here on exist to make the class concrete. They do nothing and return
    // empty values, so no exercise behaviour can influence the totals.
    void SetEnabled(bool) override {}
    void Restart(TObject*) override {}
    void Draw() override {}
    void DrawStrip() override {}
    bool ScanStep() override { return false; }
    bool ScanStop() override { return false; }
    bool PresentScanned() override { return false; }
    bool ActivateScanned() override { return false; }
    TRect* ScannedRect() override { return nullptr; }
    void Start(DirtyRectProc) override {}
    void Leave() override {}
    void Help() override {}
    HitTestResult HitTest(int, int) override { return {}; }
    NearResult HitTestHere() override { return {}; }
    bool Choose(int, bool) override { return false; }
    TPoint FigureStart(CLudek*) override { return {}; }
};

// Collects the areas reported as repainted. It outlives a single test, so SetUp clears it, and the
// digit test clears it again before each case.
std::vector<TRect> reports;
// The repaint callback handed to CWynik. It takes ownership of the rectangle, so it copies the
// value first and then deletes it; a callback that kept the pointer without deleting it would
// leak.
void Record(TRect* area) {
    reports.push_back(*area);
    delete area;
}

// Three distinct colours, so that one pixel tells where it came from: the digit's ink, the scene
// copied in behind the digit, or the screen left untouched.
constexpr TColor kInk = RGB(240, 200, 10), kScene = RGB(20, 40, 60), kScreen = RGB(99, 99, 99);

// Digit d is (10 + d) × (14 + 2d): its left half opaque ink, its right half transparent.
int DigitWidth(int d) {
    // Width and height grow with the digit, so a wrong digit is caught by its rectangle alone: 7
    // is 17 × 28 and 2 is 12 × 18.
    return 10 + d;
}
int DigitHeight(int d) {
    return 14 + 2 * d;
}

// Writes one half of a transparent pair. Called with white and with black, it gives two files that
// agree on the ink, which reads as opaque, and differ fully elsewhere, which reads as transparent.
// The ink takes columns 0 to w / 2 - 1 with integer division, so a digit 17 wide has ink in
// columns 0 to 7.
void SaveRendering(const fs::path& file, int w, int h, TColor transparent) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, x < w / 2 ? kInk : transparent);
    b.SaveToFile(AnsiString(file.string()));
}

// Writes a button face as a pair of identical files. As the white and black renderings do not
// differ anywhere, the face is opaque all over.
void SaveFace(const fs::path& stem, int w, int h, TColor colour) {
    for (const char* side : {"_W.bmp", "_B.bmp"}) {
        TBitmap b;
        b.SetPixelFormat(pf24bit);
        b.SetSize(w, h);
        b.Canvas()->Brush.Color = colour;
        b.Canvas()->FillRect(Rect(0, 0, w, h));
        b.SaveToFile(AnsiString(stem.string() + side));
    }
}

void SaveJpeg(const fs::path& path, int w, int h) { SaveSolidJpeg(path, w, h, RGB(180, 180, 180)); }

// A fresh working directory with the digit pictures of both layouts, the results picture and
// the "exit" button's faces.
class WynikTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/wynik-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Remembered before the change of directory, because TearDown must go back there before it
        // removes the temporary one.
        oldCwd = fs::current_path();
        fs::current_path(root);
        const fs::path digits = root / "Data" / "Res" / "Wyncyf";
        fs::create_directories(digits);
        // Both sizes are needed because the digit test switches between the 1024 and the 1280 wide
        // layouts. The results picture and the exit faces are made in the small size alone, as the
        // forms on this fixture are opened at 1024 × 768.
        for (int d = 0; d <= 9; ++d)
            for (const char* size : {"_s", "_b"}) {
                const std::string stem = std::to_string(d) + size;
                SaveRendering(digits / (stem + "_W.xbi"), DigitWidth(d), DigitHeight(d), clWhite);
                SaveRendering(digits / (stem + "_B.xbi"), DigitWidth(d), DigitHeight(d), clBlack);
            }
        fs::create_directories(root / "Data" / "Intf");
        SaveJpeg(root / "Data" / "Intf" / "wyn_s.xji", kFormW, kFormH);
        fs::create_directories(root / "Lib" / "KSEN");
        for (const char* face : {"exit_a_s", "exit_d_s", "exit_c_s", "exit_na_s"})
            SaveFace(root / "Lib" / "KSEN" / face, 30, 20, RGB(0, 0, 200));
        SetPictureLibraryRootForTesting((root / "Lib").string());

        // The raw pointer is taken before ownership moves to SetBackend; tests use it to queue
        // clicks and keys.
        auto backend = std::make_unique<HeadlessBackend>(1024, 768);
        headless = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
        InitLayoutFor(1024, 768);
        reports.clear();
    }
    void TearDown() override {
        // Application is reset before the exercises are deleted, so a form left over from a failed
        // test goes before the data its results refer to. Deleting the null entries of places is
        // harmless.
        Application->ResetForTesting();
        for (CSuperSchemat* exercise : places)
            delete exercise;
        SetPictureLibraryRootForTesting("Lib");
        InitLayoutFor(0, 0);
        fs::current_path(oldCwd);
        fs::remove_all(root);
    }

    // A game of one exercise whose score is n.
    void ScoreOf(int n) {
        // Frees the exercise of the previous call, so a test may set several scores in turn. A
        // CWynik made earlier holds the address of places and sees the new list.
        for (CSuperSchemat* exercise : places)
            delete exercise;
        // One attempt more than the score, because the last one is still open and does not count:
        // a score of 7 takes 8 attempts.
        places = {new StatsOnly(n + 1, 0, false)};
    }

    // The size of the generated results picture, which the form is expected to take over as its
    // own width and height.
    static constexpr int kFormW = 400, kFormH = 300;
    fs::path root, oldCwd;
    HeadlessBackend* headless = nullptr;
    DynamicArray<CSuperSchemat*> places;
};

} // namespace

TEST_F(WynikTest, NumbersOverTheMadePlaces) {
    // Ten places, the game stopped on place 3.
    places = {
        new StatsOnly(1, 0, false, {1}),          // fresh, one hint
        new StatsOnly(3, 0, true),                // solved three times
        new StatsOnly(4, 2, false, {2, 0, 0, 1}), // one solved, two given up, current open
        new StatsOnly(2, 1, true),                // given up once, then solved
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    CWynik results(nullptr, nullptr, &places, nullptr);
    // The terms follow the list. For the third place, 4 attempts less 2 given up less the open one
    // leave 1 completed, and the 2 given up plus the open one make 3 unfinished. Null places add
    // nothing here and are counted by EmptySchemeCount.
    EXPECT_EQ(results.CompletedCount(), 0 + 3 + 1 + 1);
    EXPECT_EQ(results.UnfinishedCount(), 1 + 0 + 3 + 1);
    EXPECT_EQ(results.HintCount(), 4);
    EXPECT_EQ(results.EmptySchemeCount(), 6);

    DynamicArray<CSuperSchemat*> none(5, nullptr);
    CWynik unplayed(nullptr, nullptr, &none, nullptr);
    EXPECT_EQ(unplayed.CompletedCount(), 0);
    EXPECT_EQ(unplayed.UnfinishedCount(), 0);
    EXPECT_EQ(unplayed.EmptySchemeCount(), 5);
}

// A single digit is centred on the truncated point: at 1024 × 768 the 7 starts at 978 - 17 / 2 =
// 970 and 436 - 28 / 2 = 422. With two digits the tens end at 978 and the units start at 976. A
// score of 105 is expected as its last two digits, 0 and 5. On 1280 × 1024 the picture sits 32
// pixels lower than on 1280 × 960, half of the extra height.
TEST_F(WynikTest, ScoreDigitsAroundTheDesignPoint) {
    // The design point (1223, 546) is (978.4, 436.8) at scale 0.8.
    const struct {
        int w, h;
        int score;
        std::vector<TRect> digits; // where each drawn digit lands
    } cases[] = {
        {1024, 768, 7, {Rect(970, 422, 987, 450)}},
        {1024, 768, 0, {Rect(973, 429, 983, 443)}},
        {1024, 768, 42, {Rect(964, 425, 978, 447), Rect(976, 427, 988, 445)}},
        {1024, 768, 10, {Rect(967, 428, 978, 444), Rect(976, 429, 986, 443)}},
        {1024, 768, 105, {Rect(968, 429, 978, 443), Rect(976, 424, 991, 448)}},
        {1280, 960, 7, {Rect(1215, 532, 1232, 560)}},
        {1280, 1024, 7, {Rect(1215, 564, 1232, 592)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score) + " on " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        // The layout has to be set before the score is drawn, since it decides both the digit size
        // that is loaded and the position.
        InitLayoutFor(c.w, c.h);
        ScoreOf(c.score);
        TBitmap screen, scene;
        for (TBitmap* b : {&screen, &scene}) {
            b->SetPixelFormat(pf24bit);
            b->SetSize(c.w, c.h);
        }
        screen.Canvas()->Brush.Color = kScreen;
        screen.Canvas()->FillRect(Rect(0, 0, c.w, c.h));
        scene.Canvas()->Brush.Color = kScene;
        scene.Canvas()->FillRect(Rect(0, 0, c.w, c.h));
        reports.clear();
        CWynik results(&screen, &scene, &places, Record);
        results.DrawScore();

        ASSERT_EQ(reports.size(), 1u);
        // One report joins the first digit's top left corner to the last digit's bottom right
        // corner. For 42 that is (964, 425, 988, 445).
        EXPECT_EQ(reports[0], Rect(c.digits.front().left, c.digits.front().top,
                                   c.digits.back().right, c.digits.back().bottom));
        for (const TRect& d : c.digits) {
            EXPECT_EQ(screen.GetPixel(d.left, d.top), kInk) << "opaque half";
            // Width / 2 is the first transparent column, by the same integer division as in
            // SaveRendering. The scene colour there proves that the background is restored from
            // the scene before the digit is laid over it; otherwise kScreen would remain.
            EXPECT_EQ(screen.GetPixel(d.left + d.Width() / 2, d.top), kScene)
                << "transparent half shows the scene";
            EXPECT_EQ(scene.GetPixel(d.left, d.top), kScene) << "the scene keeps no score";
        }
        const TRect& last = c.digits.back();
        // The right edge is exclusive, so this is the first column past the last digit.
        EXPECT_EQ(screen.GetPixel(last.right, last.top), kScreen) << "nothing beyond the digits";
    }
}

TEST_F(WynikTest, MissingScoreDigitIsATransparentPictureError) {
    // Only the black half of the units digit goes missing; the tens digit 1 can still be read. The
    // error must come through to the caller and no repaint may be reported.
    fs::remove(root / "Data" / "Res" / "Wyncyf" / "3_s_B.xbi");
    ScoreOf(13);
    TBitmap screen, scene;
    screen.SetSize(1024, 768);
    scene.SetSize(1024, 768);
    CWynik results(&screen, &scene, &places, Record);
    try {
        results.DrawScore();
        FAIL() << "the units digit is missing";
    } catch (const ETransBitmap& error) {
        EXPECT_EQ(error.code, berrLoad);
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(WynikTest, ResultsFormShowsTheFourNumbersInItsLayout) {
    // Gives four checkable totals: 3 attempts less 1 given up less the open one make 1 completed,
    // 1 + 1 make 2 unfinished, 2 + 5 make 7 hints, and the two null places are not started.
    places = {new StatsOnly(3, 1, false, {2, 5}), nullptr, nullptr};
    CWynik results(nullptr, nullptr, &places, nullptr);
    auto* form = new TfmWynik(Application, &results);
    EXPECT_EQ(form->Caption(), AnsiString("Trelvistano Zr.K Demo"));
    EXPECT_EQ(form->Width(), kFormW);
    EXPECT_EQ(form->Height(), kFormH);
    EXPECT_EQ(form->exitButton->Left(), 40);
    EXPECT_EQ(form->exitButton->Top(), 240);

    TLabel* const names[] = {form->LPunkty, form->LNieRoz, form->LPomoc, form->LNieRozp};
    TLabel* const values[] = {form->LWPunkty, form->LWNieRoz, form->LWPomoc, form->LWNieRozp};
    const char* const captions[] = {"Punkty:", "Nierozwiązane:", "Podpowiedzi:", "Nierozpoczęte:"};
    const char* const numbers[] = {"1", "2", "7", "2"};
    EXPECT_EQ(form->LPunkty->Top(), 80);
    EXPECT_EQ(form->LPunkty->Left(), 112);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(names[i]->Caption(), AnsiString(captions[i]));
        EXPECT_EQ(values[i]->Caption(), AnsiString(numbers[i]));
        for (TLabel* label : {names[i], values[i]}) {
            EXPECT_EQ(label->Font.Name, AnsiString("Tahoma"));
            EXPECT_EQ(label->Font.Size(), 20);
            EXPECT_EQ(label->Font.Color, clNavy);
            EXPECT_EQ(label->Font.Charset, 238);
            EXPECT_TRUE(label->Transparent);
        }
        // The right edges are compared, not the left ones, because the captions differ in width
        // and the first one sets the line they end on.
        EXPECT_EQ(names[i]->Left() + names[i]->Width(),
                  form->LPunkty->Left() + form->LPunkty->Width())
            << "names right-aligned";
        EXPECT_EQ(values[i]->Left(), 216);
        EXPECT_EQ(values[i]->Top(), names[i]->Top());
        if (i > 0) {
            // Rows are stacked from the real label height with a gap of 10, so the first row has
            // nothing to be compared with.
            EXPECT_EQ(names[i]->Top(), names[i - 1]->Top() + names[i - 1]->Height() + 10);
        }
    }
    // Rounded corners.
    EXPECT_FALSE(form->HitsScreenPoint(Point(form->Left() + 2, form->Top() + 2)));
    // The centre does belong to the form, so the miss at the corner comes from the window's shape
    // and not from a form that accepts no point at all.
    EXPECT_TRUE(form->HitsScreenPoint(Point(form->Left() + kFormW / 2, form->Top() + kFormH / 2)));
    delete form;
}

TEST_F(WynikTest, ResultsFormClosesOnEscAndOnItsExitButton) {
    places = {new StatsOnly()};
    CWynik results(nullptr, nullptr, &places, nullptr);
    // Centred on the 1024 × 768 screen.
    const int left = (1024 - kFormW) / 2, top = (768 - kFormH) / 2;
    for (bool byButton : {false, true}) {
        SCOPED_TRACE(byButton ? "exit button" : "Esc");
        auto* form = new TfmWynik(Application, &results);
        bool timedOut = false;
        auto* guard = new TTimer(form);
        // Keeps a broken form from hanging the test: after three seconds the modal loop is ended
        // with mrOk, which differs from the expected mrCancel. The timer is owned by the form and
        // goes with it.
        guard->SetInterval(3000);
        guard->OnTimer = [&](TObject*) {
            timedOut = true;
            form->ModalResult = mrOk;
        };
        // The input is queued before ShowModal, which does not return until the form closes. The
        // exit button starts at (40, 240) in the form, so (45, 245) lies 5 pixels inside it; the
        // form itself stands at (312, 234).
        if (byButton)
            headless->Click(left + 45, top + 245);
        else
            headless->Char(27);
        EXPECT_EQ(form->ShowModal(), mrCancel);
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(form->Left(), left);
        EXPECT_EQ(form->Top(), top);
        delete form;
    }
}

TEST_F(WynikTest, ResultsFormWithoutItsPicturesIsBrakZasobow) {
    const struct {
        const char* what;
        fs::path file;
        bool corrupt; // present but not a picture
    } cases[] = {
        {"results picture", root / "Data" / "Intf" / "wyn_s.xji", false},
        {"broken results picture", root / "Data" / "Intf" / "wyn_s.xji", true},
        {"exit face", root / "Lib" / "KSEN" / "exit_na_s_W.bmp", false},
    };
    DynamicArray<CSuperSchemat*> none;
    CWynik results(nullptr, nullptr, &none, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The picture is moved aside rather than deleted, so the next case starts from a complete
        // directory. For the corrupt case a text file takes its name.
        const fs::path saved = c.file.string() + ".saved";
        fs::rename(c.file, saved);
        if (c.corrupt)
            std::ofstream(c.file) << "not a picture";
        const int formsBefore = Screen->FormCount();
        try {
            // If the constructor throws, the language frees the memory and delete is not reached.
            // The form count below checks that the half-made form was also taken off Screen's
            // list.
            delete new TfmWynik(Application, &results);
            ADD_FAILURE() << "made without its pictures";
        } catch (const CBlad& error) {
            EXPECT_EQ(error.code, 1);
            EXPECT_EQ(error.text, AnsiString("Brak Zasobów\nPrzeinstaluj Trelvistano"));
        }
        EXPECT_EQ(Screen->FormCount(), formsBefore) << "nothing left behind";
        fs::remove(c.file);
        fs::rename(saved, c.file);
    }
}

namespace {

// The results form on the game's own picture, in one of the two designs.
class ResultsFormOnTheGameFolder : public GameFolderTest,
                                   public ::testing::WithParamInterface<TSize> {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        UseScreen(GetParam());
    }
};

// Navy text over the yellow picture; the orange frame and the gold pictures are not.
bool IsInk(TColor c) {
    // Navy has far more blue than red, yellow the reverse. The margin of 20 keeps greyish pixels,
    // where both are nearly equal, from counting as text.
    return GetBValue(c) > GetRValue(c) + 20;
}
bool IsFrame(TColor c) {
    return GetRValue(c) > 200 && GetGValue(c) < 190 && GetBValue(c) < 80;
}

} // namespace

// The text placed for Tahoma: each name ends well before its value, and the names, right-aligned
// on "Punkty:", keep clear of the window's frame, the longest one too.
TEST_P(ResultsFormOnTheGameFolder, NamesStandClearOfTheirValuesAndOfTheFrame) {
    DynamicArray<CSuperSchemat*> places = {new StatsOnly(14, 3, false, {2, 9}), nullptr};
    CWynik results(nullptr, nullptr, &places, nullptr);
    auto* form = new TfmWynik(Application, &results);
    form->Show();
    form->PaintNow();
    const TBitmap& shown = form->Surface();
    TLabel* const names[] = {form->LPunkty, form->LNieRoz, form->LPomoc, form->LNieRozp};
    TLabel* const values[] = {form->LWPunkty, form->LWNieRoz, form->LWPomoc, form->LWNieRozp};
    // The trophy and the stars stand right of design x 300.
    const int right = DesignLength(300);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]->Caption().str());
        int frameRight = -1, firstInk = -1, nameInkRight = -1, valueInkLeft = -1;
        // Columns form the outer loop, so pixels are met from left to right and the first ink
        // found is the leftmost one in the label's rows.
        for (int x = 0; x < right; ++x)
            for (int y = names[i]->Top(); y < names[i]->Top() + names[i]->Height(); ++y) {
                const TColor c = shown.GetPixel(x, y);
                // Frame pixels count until the first ink appears, which leaves frameRight at the
                // last frame column before the name.
                if (IsFrame(c) && firstInk < 0)
                    frameRight = x;
                if (!IsInk(c))
                    continue;
                if (firstInk < 0)
                    firstInk = x;
                // The value label's left edge separates the two texts: ink before it belongs to
                // the name and moves nameInkRight on, and the first ink from there belongs to the
                // value.
                if (x < values[i]->Left())
                    nameInkRight = x;
                else if (valueInkLeft < 0)
                    valueInkLeft = x;
            }
        ASSERT_GE(frameRight, 0) << "no frame left of the text";
        ASSERT_GT(nameInkRight, firstInk);
        ASSERT_GT(valueInkLeft, nameInkRight);
        // The -1 counts the clear columns in between: ink ending at 100 and starting again at 113
        // leaves 12.
        EXPECT_GE(valueInkLeft - nameInkRight - 1, DesignLength(12))
            << "the value touches its name";
        EXPECT_GE(firstInk - frameRight - 1, DesignLength(8)) << "the name touches the frame";
    }
    delete form;
    // This exercise is in a local list that the fixture does not know, so it is freed here, after
    // the form.
    delete places[0];
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, ResultsFormOnTheGameFolder, BothDesignScreens(), ScreenName);
