// Moving between the exercise places of a level I game on the generated game folder: the
// first exercise at the start, forward and back with the buttons' states, the kept exercises
// shown again, and the factory's rule against repeating the last two cases.

#include "Random.h"
#include "CBlad.h"
#include "CButton.h"
#include "CGra.h"
#include "CKarta.h"
#include "CLitCyf.h"
#include "CSchemat12.h"
#include "CSchemat15.h"
#include "CSchemat17.h"
#include "CSchemat1_2.h"
#include "CSchemat1_8.h"
#include "CSchemat3_4a.h"
#include "CSuperSchemat.h"
#include "CWatek.h"
#include "CWatekCheckKeys.h"
#include "CWybor.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "ReportError.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TTimer.h"
#include "TfmWynik.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The level-I case each class stands for; 0 for a class of no level-I case.
int LevelOneKind(CSuperSchemat* exercise) {
    if (!exercise)
        return 0;
    const std::type_info& type = typeid(*exercise);
    if (type == typeid(CSchemat12))
        return 1;
    if (type == typeid(CSchemat15))
        return 2;
    if (type == typeid(CSchemat17))
        return 3;
    if (type == typeid(CSchemat1_2))
        return 4;
    if (type == typeid(CSchemat1_8))
        return 5;
    if (type == typeid(CSchemat3_4a))
        return 6;
    return 0;
}
bool IsKnownKind(int kind) { return kind >= 1 && kind <= 6; }
bool MatchesKind(CSuperSchemat* exercise, int kind) { return kind != 0 && LevelOneKind(exercise) == kind; }

// The item a level-I exercise fades in when it starts (its model); null for one without.
CBoardItem* FadingModel(CSuperSchemat* exercise) {
    if (auto* likeModel = dynamic_cast<CSchemat17*>(exercise))
        return likeModel->modelTile ? static_cast<CBoardItem*>(likeModel->modelTile) : likeModel->modelCard;
    if (auto* findFour = dynamic_cast<CFindFourLike*>(exercise))
        return findFour->tiles[0];
    return nullptr;
}

// Whether the screen buffer shows the item's whole picture at its place.
bool ShowsPicture(const TBitmap* screen, const CBoardItem* item) {
    const TBitmap* picture = item->Picture();
    const TRect at = item->boardRect;
    for (int y = at.top; y < at.bottom; ++y)
        for (int x = at.left; x < at.right; ++x)
            if (screen->GetPixel(x, y) != picture->GetPixel(x - at.left, y - at.top))
                return false;
    return true;
}

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDir = fs::current_path();
        fs::current_path(TRELVISTANO_GAME_DIR);
        SetPictureLibraryRootForTesting("Lib");
        UseScreen(1280, 960);
        GameSrand(12345);
    }
    void UseScreen(int w, int h) {
        Application->ResetForTesting();
        auto owned = std::make_unique<HeadlessBackend>(w, h);
        backend = owned.get();
        SetBackend(std::move(owned));
        Application->ResetForTesting();
        InitLayoutFor(w, h);
    }
    void TearDown() override {
        delete game;
        game = nullptr;
        Application->ResetForTesting();
        fs::current_path(previousDir);
        InitLayoutFor(0, 0);
    }

    // A five-place level I game, shown: showing it starts the game.
    void StartFivePlaceGame(std::int16_t gloski = 1) {
        CWybor settings; // ilosc 1, level I, no scanning
        settings.gloski = gloski;
        game = new CGra(Application, settings);
        game->SetVisible(true);
        Application->ProcessMessages();
    }

    // One move forward through the action, the loop served afterwards.
    void Forward() {
        ASSERT_TRUE(game->A_Dalej->Execute());
        Application->ProcessMessages();
    }
    void Back() {
        ASSERT_TRUE(game->A_Wstecz->Execute());
        Application->ProcessMessages();
    }

    void ExpectButtons(bool dalej, bool wstecz) {
        EXPECT_EQ(game->A_Dalej->Enabled, dalej);
        EXPECT_EQ(game->dalejButton->Enabled(), dalej);
        EXPECT_EQ(game->A_Wstecz->Enabled, wstecz);
        EXPECT_EQ(game->wsteczButton->Enabled(), wstecz);
    }

    fs::path previousDir;
    HeadlessBackend* backend = nullptr;
    CGra* game = nullptr;
};

TEST_F(NavigationTest, StartForwardBackAndForwardAgain) {
    StartFivePlaceGame();
    // A new exercise's first second lasts as long as this test needs, however slow the build.
    game->Timer->SetInterval(600000);
    ASSERT_EQ(game->exercises.size(), 5u);

    // The start: place 0 holds the first exercise, shown; "wstecz" is off.
    CSuperSchemat* first = game->exercises[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(game->current, first);
    EXPECT_EQ(game->currentIndex, 0);
    for (std::size_t i = 1; i < game->exercises.size(); ++i)
        EXPECT_EQ(game->exercises[i], nullptr);
    const int firstKind = game->lastKind;
    ASSERT_TRUE(IsKnownKind(firstKind));
    EXPECT_TRUE(MatchesKind(first, firstKind));
    EXPECT_EQ(game->previousKind, 0);
    EXPECT_TRUE(game->Timer->Enabled());
    ExpectButtons(true, false);
    EXPECT_FALSE(game->A_Wstecz->Execute());
    EXPECT_EQ(game->currentIndex, 0);
    EXPECT_EQ(game->current, first);

    // Forward: a new exercise of another case on place 1, the first one kept.
    Forward();
    EXPECT_EQ(game->currentIndex, 1);
    CSuperSchemat* second = game->exercises[1];
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(game->exercises[0], first);
    EXPECT_EQ(game->current, second);
    const int secondKind = game->lastKind;
    EXPECT_TRUE(IsKnownKind(secondKind));
    EXPECT_NE(secondKind, firstKind);
    EXPECT_EQ(game->previousKind, firstKind);
    EXPECT_TRUE(MatchesKind(second, secondKind));
    EXPECT_FALSE(first->stat.timing);
    EXPECT_TRUE(game->Timer->Enabled());
    ExpectButtons(true, true);

    // Back, within the new exercise's first second: the first exercise again, the same
    // object; the pending start was run at once and its timer is off.
    Back();
    EXPECT_EQ(game->currentIndex, 0);
    EXPECT_EQ(game->current, first);
    EXPECT_EQ(game->exercises[0], first);
    EXPECT_EQ(game->exercises[1], second);
    EXPECT_FALSE(game->Timer->Enabled());
    EXPECT_TRUE(first->stat.timing);
    EXPECT_FALSE(second->stat.timing);
    ExpectButtons(true, false);
    // Nothing new was made.
    EXPECT_EQ(game->lastKind, secondKind);
    EXPECT_EQ(game->previousKind, firstKind);

    // Forward again: the kept exercise of place 1 as it was left, no new start.
    Forward();
    EXPECT_EQ(game->currentIndex, 1);
    EXPECT_EQ(game->current, second);
    EXPECT_EQ(game->exercises[1], second);
    EXPECT_EQ(game->exercises[2], nullptr);
    EXPECT_FALSE(game->Timer->Enabled());
    EXPECT_TRUE(second->stat.timing);
    EXPECT_FALSE(first->stat.timing);
    EXPECT_EQ(game->lastKind, secondKind);
    EXPECT_EQ(game->previousKind, firstKind);
    ExpectButtons(true, true);
}

TEST_F(NavigationTest, BackInTheFirstSecondOfAFadeAndForwardAgainShowsTheModel) {
    StartFivePlaceGame();
    game->Timer->SetInterval(600000); // the first second lasts as long as the test needs
    // Forward to the first place whose exercise fades its model in when it starts.
    CBoardItem* model = nullptr;
    for (int place = 1; place < 5 && !model; ++place) {
        Forward();
        model = FadingModel(game->current);
    }
    ASSERT_NE(model, nullptr);
    CSuperSchemat* fading = game->current;
    ASSERT_TRUE(game->Timer->Enabled());
    ASSERT_FALSE(model->Visible());

    // "wstecz" at once: the pending start begins the fade, and leaving stops it before its
    // thread has run; the model is shown all the same.
    Back();
    EXPECT_EQ(fading->fadeThread, nullptr);
    EXPECT_TRUE(model->Visible());

    // "dalej": the exercise as it was left, its model drawn at its place.
    Forward();
    ASSERT_EQ(game->current, fading);
    EXPECT_TRUE(model->Visible());
    EXPECT_TRUE(ShowsPicture(game->screenBitmap, model));
}

TEST_F(NavigationTest, FivePlacesToTheEndAndBackToTheStart) {
    StartFivePlaceGame();
    ASSERT_EQ(game->exercises.size(), 5u);
    ASSERT_NE(game->exercises[0], nullptr);

    std::vector<int> kinds{game->lastKind};
    for (int place = 1; place < 5; ++place) {
        const int before = game->lastKind;
        Forward();
        ASSERT_EQ(game->currentIndex, place);
        ASSERT_NE(game->exercises[place], nullptr);
        EXPECT_EQ(game->current, game->exercises[place]);
        EXPECT_NE(game->lastKind, before) << "place " << place;
        EXPECT_EQ(game->previousKind, before);
        EXPECT_TRUE(MatchesKind(game->exercises[place], game->lastKind));
        kinds.push_back(game->lastKind);
        ExpectButtons(place < 4, true);
    }
    // Each draw excludes the last two cases made.
    for (std::size_t i = 1; i < kinds.size(); ++i)
        EXPECT_NE(kinds[i], kinds[i - 1]);
    for (std::size_t i = 2; i < kinds.size(); ++i)
        EXPECT_NE(kinds[i], kinds[i - 2]);

    // On the last place "dalej" does nothing through the action; the handler itself keeps
    // the index on the last place and shows the same exercise.
    std::vector<CSuperSchemat*> made(game->exercises.begin(), game->exercises.end());
    EXPECT_FALSE(game->A_Dalej->Execute());
    EXPECT_EQ(game->currentIndex, 4);
    game->A_DalejExecute(game->A_Dalej);
    Application->ProcessMessages();
    EXPECT_EQ(game->currentIndex, 4);
    EXPECT_EQ(game->current, made[4]);
    EXPECT_EQ(game->exercises[4], made[4]);
    ExpectButtons(false, true);

    // Back to place 0: each kept exercise again, "dalej" on from place 3, "wstecz" off on 0.
    for (int place = 3; place >= 0; --place) {
        Back();
        ASSERT_EQ(game->currentIndex, place);
        EXPECT_EQ(game->current, made[place]);
        ExpectButtons(true, place > 0);
    }
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(game->exercises[i], made[i]);
}

TEST_F(NavigationTest, FactoryNeverRepeatsEitherOfTheLastTwoCases) {
    StartFivePlaceGame();
    // From any two cases made last, the next is neither, and the two move on.
    for (int round = 0; round < 60; ++round) {
        const int last = 1 + round % 6, previous = 1 + (round / 6 + round % 6 + 1) % 6;
        if (last == previous)
            continue;
        game->lastKind = last;
        game->previousKind = previous;
        CSuperSchemat* made = game->MakeExerciseRepeated(false);
        ASSERT_NE(made, nullptr);
        const int kind = LevelOneKind(made);
        EXPECT_TRUE(IsKnownKind(kind));
        EXPECT_NE(kind, last);
        EXPECT_NE(kind, previous);
        EXPECT_EQ(game->lastKind, kind);
        EXPECT_EQ(game->previousKind, last);
        delete made;
    }
}

TEST_F(NavigationTest, HissingSeriesNeverGetsCaseOne) {
    StartFivePlaceGame(2);
    ASSERT_NE(game->exercises[0], nullptr);
    EXPECT_TRUE(MatchesKind(game->exercises[0], game->lastKind));
    // Case 1 is not allowed for series 2: its draws are empty and the draw goes on.
    for (int i = 0; i < 40; ++i) {
        game->lastKind = 0;
        game->previousKind = 0;
        CSuperSchemat* made = game->MakeExerciseRepeated(false);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(LevelOneKind(made), 1);
        EXPECT_TRUE(MatchesKind(made, game->lastKind));
        delete made;
    }
}

TEST_F(NavigationTest, AFailureOnEveryConstructionClosesTheGameAfterTheBound) {
    // Level III: the first exercise comes from the level below, made at that level.
    CWybor settings;
    settings.poziom = 4;
    game = new CGra(Application, settings);
    game->SetVisible(true);
    Application->ProcessMessages();
    CSuperSchemat* first = game->exercises[0];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(game->wybor.poziom, 4) << "the level is restored after the halved first draw";
    EXPECT_EQ(first->wybor.poziom, 2) << "the first exercise is made at the level below";

    // From here on every exercise lacks its pictures: each construction fails.
    const fs::path empty = fs::temp_directory_path() / ("navigation-empty-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    fs::current_path(empty);
    const int last = game->lastKind, previous = game->previousKind;
    const std::size_t boxes = backend->MessageBoxes().size();
    try {
        delete game->MakeExerciseRepeated(false);
        ADD_FAILURE() << "the repetition gives up";
    } catch (const CBlad& error) {
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.text, AnsiString(kBrakZasobow));
    }
    EXPECT_EQ(game->lastKind, last) << "a failed draw is not remembered";
    EXPECT_EQ(game->previousKind, previous);
    EXPECT_EQ(backend->MessageBoxes().size(), boxes) << "the failure it gives up on is its caller's to show";

    // "dalej": the repetition gives up, the error is reported once, the place stays empty and
    // the form closes itself.
    game->A_DalejExecute(game->A_Dalej);
    Application->ProcessMessages();
    fs::current_path(TRELVISTANO_GAME_DIR);
    fs::remove_all(empty);
    ASSERT_EQ(backend->MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(backend->MessageBoxes().back().text, AnsiString(kBrakZasobow));
    EXPECT_EQ(game->exercises[1], nullptr);
    EXPECT_EQ(game->exercises[0], first);
    EXPECT_FALSE(game->Visible());

    // Nothing of the game runs on behind the closed form: no current exercise, the key thread
    // told to stop, every timer off; the handlers find nothing to do.
    EXPECT_EQ(game->current, nullptr);
    EXPECT_TRUE(game->keyThread->Terminated());
    for (TTimer* timer : {game->Timer, game->TDalej, game->TOdblokuj, game->TimerScan})
        EXPECT_FALSE(timer->Enabled());
    EXPECT_FALSE(first->stat.timing);
    game->A_WsteczExecute(game->A_Wstecz);
    game->A_DalejExecute(game->A_Dalej);
    game->A_PomocExecute(game->A_Pomoc);
    game->TimerTimer(game->Timer);
    EXPECT_EQ(game->currentIndex, 1);
    EXPECT_EQ(game->current, nullptr);
    EXPECT_EQ(first->stat.GetHints(), 0);
    EXPECT_EQ(backend->MessageBoxes().size(), boxes + 1) << "no further error";
}

TEST_F(NavigationTest, CodesTheMenuCannotSetStartAGameWithTheDefaults) {
    struct Case {
        std::int16_t ilosc, poziom, gloski;
        std::size_t places;
        std::int16_t level, series;
    };
    for (const Case c : {Case{3, 1, 1, 5, 1, 1}, Case{0, 3, 4, 5, 1, 4}, Case{2, 16, 0, 10, 1, 1},
                         Case{4, 8, 9, 15, 8, 1}}) {
        SCOPED_TRACE(testing::Message() << c.ilosc << " " << c.poziom << " " << c.gloski);
        CWybor settings;
        settings.ilosc = c.ilosc;
        settings.poziom = c.poziom;
        settings.gloski = c.gloski;
        game = new CGra(Application, settings);
        EXPECT_EQ(game->exercises.size(), c.places);
        EXPECT_EQ(game->wybor.poziom, c.level);
        EXPECT_EQ(game->wybor.gloski, c.series);
        if (c.level == 1) {
            game->SetVisible(true);
            Application->ProcessMessages();
            EXPECT_NE(game->current, nullptr) << "the game starts";
        }
        delete game;
        game = nullptr;
    }
}

TEST_F(NavigationTest, DeletingTheFormStopsARunningFadeBeforeItsExercisesGo) {
    StartFivePlaceGame();
    // The first place from here on whose exercise fades its model in when it starts.
    game->TimerTimer(game->Timer);
    for (int place = 1; place < 5 && !game->current->fadeThread; ++place) {
        Forward();
        game->TimerTimer(game->Timer);
    }
    ASSERT_NE(game->current->fadeThread, nullptr);
    ASSERT_FALSE(game->current->fadeThread->Finished());
    // The fade's steps are synchronised calls that reach the exercise's tile and the buffers;
    // none may run once they are gone (the sanitizer builds see it if one does).
    delete game;
    game = nullptr;
    EXPECT_EQ(fmGry, nullptr);
    Application->RunUntil([] { return false; }, 300);
}

// Every level with every sound series: a five-place game fills all its places with the
// classes of this build, without one error.
class EveryLevelTest : public NavigationTest, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(EveryLevelTest, AFivePlaceGameFillsItsPlacesForEverySeries) {
    for (std::int16_t gloski = 1; gloski <= 7; ++gloski) {
        SCOPED_TRACE(testing::Message() << "level " << GetParam() << " series " << gloski);
        CWybor settings;
        settings.poziom = GetParam();
        settings.gloski = gloski;
        const std::size_t boxes = backend->MessageBoxes().size();
        game = new CGra(Application, settings);
        game->SetVisible(true);
        Application->ProcessMessages();
        for (int place = 1; place < 5 && game->current; ++place)
            Forward();
        EXPECT_EQ(game->currentIndex, 4);
        for (CSuperSchemat* exercise : game->exercises)
            EXPECT_NE(exercise, nullptr);
        EXPECT_EQ(backend->MessageBoxes().size(), boxes)
            << (backend->MessageBoxes().empty() ? AnsiString() : backend->MessageBoxes().back().text).c_str();
        delete game;
        game = nullptr;
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::Values<std::int16_t>(1, 2, 4, 8),
                         [](const auto& info) { return "level" + std::to_string(info.param); });

TEST_F(NavigationTest, StopShowsTheResultsAndDisablesTheButtons) {
    StartFivePlaceGame();
    Forward();
    // The results form is shown modally: an Esc waiting in the input closes it.
    backend->Char(27);
    game->A_StopExecute(game->A_Stop);
    ASSERT_NE(fmWynik, nullptr);
    EXPECT_FALSE(fmWynik->Visible());
    EXPECT_FALSE(game->A_Dalej->Enabled);
    EXPECT_FALSE(game->A_Wstecz->Enabled);
    EXPECT_FALSE(game->A_Stop->Enabled);
    EXPECT_FALSE(game->A_Pomoc->Enabled);
    for (CButton* b : {game->dalejButton, game->wsteczButton, game->stopButton, game->pomocButton})
        EXPECT_FALSE(b->Enabled());
    EXPECT_FALSE(game->Timer->Enabled());
    EXPECT_FALSE(game->current->stat.timing);
}


// A game whose factory constructions the test decides: the form's own, a failure, nothing, or
// an exercise of the test's own.
class ScriptedGame : public CGra {
public:
    using CGra::CGra;
    std::function<CSuperSchemat*(int level, int c)> construct;
    int constructions = 0;
    CSuperSchemat* FormsOwn(int level, int c) { return CGra::ConstructExercise(level, c); }

protected:
    CSuperSchemat* ConstructExercise(int level, int c) override {
        ++constructions;
        return construct ? construct(level, c) : CGra::ConstructExercise(level, c);
    }
};

// Letters like the model, with what the test needs changed: a vehicle start that fails with
// a range error, or a select switch that solves the exercise at once.
class ScriptedLetters : public CSchemat15 {
public:
    using CSchemat15::CSchemat15;
    TPoint FigureStart(CLudek* placed) override {
        if (startFails)
            throw std::out_of_range("a draw beyond its list");
        return CSchemat15::FigureStart(placed);
    }
    TRect* ScannedRect() override { return nullptr; }
    bool ActivateScanned() override {
        finished = true;
        return true;
    }
    bool startFails = false;
};

class ScriptedGameTest : public NavigationTest {
protected:
    // A game of the settings, not yet shown.
    ScriptedGame* NewGame(std::int16_t poziom, std::int16_t gloski, std::uint8_t scan = 1) {
        CWybor settings;
        settings.poziom = poziom;
        settings.gloski = gloski;
        settings.scan = scan;
        scripted = new ScriptedGame(Application, settings);
        game = scripted;
        return scripted;
    }
    void Show() {
        game->SetVisible(true);
        Application->ProcessMessages();
    }
    ScriptedLetters* Letters(bool startFails) {
        auto* exercise = new ScriptedLetters(game->screenCanvas, game->backgroundCanvas, game->sceneCanvas,
                                             game->vehicle, game->wybor, game);
        exercise->startFails = startFails;
        return exercise;
    }
    ScriptedGame* scripted = nullptr;
};

// Level III of the soft series: three of its seven cases are not allowed, and their draws
// neither count towards the bound on failed constructions nor cost a construction.
TEST_F(ScriptedGameTest, TheRepetitionGivesUpAfterTwentyFailedConstructionsAndShowsAFailureOnce) {
    NewGame(4, 1);
    Show();
    ASSERT_NE(game->current, nullptr);
    const std::size_t boxes = backend->MessageBoxes().size();

    scripted->construct = [](int, int) -> CSuperSchemat* { throw CBlad(1, kBrakZasobow); };
    scripted->constructions = 0;
    EXPECT_THROW(game->MakeExerciseRepeated(false), CBlad);
    EXPECT_EQ(scripted->constructions, TfmGry::kMaxFailedConstructions);
    EXPECT_EQ(backend->MessageBoxes().size(), boxes);

    // One failure, then an exercise: the exercise is made and the failure kept for the caller
    // to show, once.
    scripted->constructions = 0;
    scripted->construct = [this](int level, int c) -> CSuperSchemat* {
        if (scripted->constructions == 1)
            throw CBlad(9, kZaMaloSlow);
        return scripted->FormsOwn(level, c);
    };
    CSuperSchemat* made = game->MakeExerciseRepeated(false);
    EXPECT_NE(made, nullptr);
    delete made;
    EXPECT_EQ(backend->MessageBoxes().size(), boxes);
    game->ShowPendingFailure();
    game->ShowPendingFailure();
    ASSERT_EQ(backend->MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(backend->MessageBoxes().back().text, AnsiString(kZaMaloSlow));

    // Draws that make nothing have a bound of their own; nothing was shown for them.
    scripted->construct = [](int, int) -> CSuperSchemat* { return nullptr; };
    scripted->constructions = 0;
    EXPECT_THROW(game->MakeExerciseRepeated(false), CBlad);
    EXPECT_LT(scripted->constructions, TfmGry::kMaxEmptyDraws) << "disallowed draws construct nothing";
    EXPECT_GT(scripted->constructions, TfmGry::kMaxFailedConstructions);
    EXPECT_EQ(backend->MessageBoxes().size(), boxes + 1);
}

// An exception of another kind than the game's error, from a constructor or from showing an
// exercise, is a code 1: reported, the level restored, the game closed where it cannot go on.
TEST_F(ScriptedGameTest, AnyOtherExceptionIsACodeOneAndTheHalvedLevelIsRestored) {
    NewGame(4, 7);
    scripted->construct = [](int, int) -> CSuperSchemat* { throw std::out_of_range("a draw beyond its list"); };
    const std::size_t boxes = backend->MessageBoxes().size();
    EXPECT_EQ(game->MakeExercise(true), nullptr);
    EXPECT_EQ(game->wybor.poziom, 4) << "the level halved for the first exercise is restored";
    ASSERT_EQ(backend->MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(backend->MessageBoxes().back().text, AnsiString(kBrakZasobow));

    // The start: every construction fails; one report, no exercise, the form closed.
    Show();
    EXPECT_EQ(backend->MessageBoxes().size(), boxes + 2);
    EXPECT_EQ(game->wybor.poziom, 4);
    EXPECT_EQ(game->exercises[0], nullptr);
    EXPECT_EQ(game->current, nullptr);
    EXPECT_FALSE(game->Visible());
}

TEST_F(ScriptedGameTest, AnExceptionWhileShowingTheStartOrTheNextExerciseClosesTheGame) {
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "start" : "forward");
        NewGame(1, 1);
        scripted->construct = [this, atStart](int, int) -> CSuperSchemat* {
            return Letters(atStart || scripted->constructions > 1);
        };
        const std::size_t boxes = backend->MessageBoxes().size();
        Show();
        if (!atStart) {
            ASSERT_NE(game->current, nullptr);
            EXPECT_TRUE(game->Visible());
            game->A_DalejExecute(game->A_Dalej);
            Application->ProcessMessages();
        }
        const std::size_t place = atStart ? 0 : 1;
        ASSERT_EQ(backend->MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(backend->MessageBoxes().back().text, AnsiString(kBrakZasobow));
        EXPECT_EQ(game->exercises[place], nullptr) << "the place is emptied";
        EXPECT_EQ(game->current, nullptr);
        EXPECT_FALSE(game->Visible());
        for (TTimer* timer : {game->Timer, game->TDalej, game->TOdblokuj, game->TimerScan})
            EXPECT_FALSE(timer->Enabled());
        delete game;
        game = nullptr;
    }
}

// The game's picture libraries as links to its own pictures, without the letter tiles of the
// soft series (ś, ź, ć, dź and their red models): an exercise of those letters cannot be made.
class LibrariesWithoutSoftLetters {
public:
    LibrariesWithoutSoftLetters() {
        for (const char* library : {"KSEN", "MIV", "VRD"}) {
            fs::create_directories(root / library);
            for (const auto& entry : fs::directory_iterator(fs::path("Lib") / library)) {
                const std::string name = entry.path().filename().string();
                if (!name.starts_with("ss_") && !name.starts_with("zzz_") && !name.starts_with("cc_") &&
                    !name.starts_with("dzzz_"))
                    fs::create_symlink(fs::absolute(entry.path()), root / library / name);
            }
        }
    }
    ~LibrariesWithoutSoftLetters() { fs::remove_all(root); }
    const fs::path root = fs::temp_directory_path() / ("navigation-libraries-" + std::to_string(::getpid()));
};

// Pixels of the area that differ between two frames of the same size.
int DifferingPixels(const TBitmap& a, const TBitmap& b, const TRect& area) {
    int differing = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                ++differing;
    return differing;
}

// A construction that fails for a missing picture, at the start or on the way forward, is
// shown over the exercise made after it, drawn as for play, and the frame stays so once the
// message has gone: black outside the layout, the score in its circle, "wstecz" as the place
// has it, and nothing left in the screen's corner, where an instruction picture is drawn while
// it loads.
TEST_F(ScriptedGameTest, AConstructionThatFailsIsShownOverTheNextExerciseDrawnForPlay) {
    UseScreen(1280, 1024); // the layout leaves a band of 32 rows above and below
    const LibrariesWithoutSoftLetters libraries;
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "start" : "forward");
        NewGame(1, 1);
        // The first second of an exercise lasts as long as the test: nothing starts moving.
        game->Timer->SetInterval(600000);
        const int failing = atStart ? 1 : 2;
        scripted->construct = [&](int level, int c) -> CSuperSchemat* {
            if (scripted->constructions != failing)
                return scripted->FormsOwn(level, c);
            // Letters like the model: every tile is a letter of the series.
            SetPictureLibraryRootForTesting(libraries.root.string());
            struct Restore {
                ~Restore() { SetPictureLibraryRootForTesting("Lib"); }
            } restore;
            return scripted->FormsOwn(1, 2);
        };
        // The message window's modal loop paints the forms under it.
        std::vector<AnsiString> shown;
        TBitmap behind;
        SetMessageWindowHandler([&](const AnsiString& text) {
            shown.push_back(text);
            Application->ProcessMessages();
            behind.Assign(&backend->Frame());
        });
        struct Unset {
            ~Unset() { SetMessageWindowHandler(nullptr); }
        } unset;
        Show();
        if (!atStart) {
            ASSERT_TRUE(shown.empty());
            Forward();
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], AnsiString(kBrakZasobow));
        EXPECT_EQ(scripted->constructions, failing + 1);
        ASSERT_NE(game->current, nullptr);
        EXPECT_EQ(game->current, game->exercises[atStart ? 0 : 1]);
        EXPECT_TRUE(game->Visible());
        EXPECT_EQ(game->A_Wstecz->Enabled, !atStart);

        // The screen buffer holds the exercise as shown for play, the score over the scene.
        const TBitmap& buffer = *game->screenBitmap;
        const TRect score = Rect(DesignX(1175), DesignY(498), DesignX(1271), DesignY(594));
        ASSERT_GT(DifferingPixels(buffer, *game->sceneBitmap, score), 0);
        for (const TRect band : {Rect(0, 0, 1280, layoutRect.top), Rect(0, layoutRect.bottom, 1280, 1024)}) {
            int other = 0;
            for (int y = band.top; y < band.bottom; ++y)
                for (int x = band.left; x < band.right; ++x)
                    other += behind.GetPixel(x, y) != clBlack;
            EXPECT_EQ(other, 0) << "band from row " << band.top;
        }
        const TRect wstecz = game->wsteczButton->BoundsRect();
        for (const TBitmap* frame : {static_cast<const TBitmap*>(&behind), &backend->Frame()}) {
            SCOPED_TRACE(frame == &behind ? "behind the message" : "after it");
            EXPECT_EQ(DifferingPixels(*frame, buffer, score), 0) << "the score";
            EXPECT_EQ(DifferingPixels(*frame, buffer, wstecz), 0) << "\"wstecz\"";
            EXPECT_EQ(DifferingPixels(*frame, buffer, Rect(0, 0, 250, 250)), 0) << "the corner";
            EXPECT_EQ(DifferingPixels(*frame, buffer, screenRect), 0) << "the whole screen";
        }
        // What was shown of "wstecz" is not its other face.
        game->wsteczButton->SetEnabled(atStart);
        game->wsteczButton->Draw();
        EXPECT_GT(DifferingPixels(behind, buffer, wstecz), 0);
        delete game;
        game = nullptr;
    }
}

// Five seconds after an exercise reported itself finished, "dalej" goes on by itself; a mouse
// movement over the form before then cancels it.
TEST_F(ScriptedGameTest, AFinishedExerciseGoesOnAfterFiveSecondsUnlessTheMouseMoves) {
    NewGame(1, 1, 4); // scanning with two switches
    scripted->construct = [this](int, int) -> CSuperSchemat* { return Letters(false); };
    Show();
    ASSERT_NE(game->current, nullptr);
    game->Timer->SetEnabled(false);
    EXPECT_EQ(game->TDalej->Interval(), 5000u);

    // The select switch solves it; the mouse moves a second later: nothing moves on.
    backend->Char(U'k');
    Application->ProcessMessages();
    ASSERT_TRUE(game->current->finished);
    EXPECT_TRUE(game->TDalej->Enabled());
    Application->RunUntil([] { return false; }, 1000);
    EXPECT_EQ(game->currentIndex, 0);
    backend->MouseMove(640, 480);
    Application->ProcessMessages();
    EXPECT_FALSE(game->TDalej->Enabled());
    Application->RunUntil([this] { return game->currentIndex != 0; }, 5500);
    EXPECT_EQ(game->currentIndex, 0) << "the moved mouse cancelled the automatic next";

    // Solved again, the mouse left alone: one second later still here, then place 1.
    game->SelectScanned();
    EXPECT_TRUE(game->TDalej->Enabled());
    Application->RunUntil([] { return false; }, 1000);
    EXPECT_EQ(game->currentIndex, 0);
    EXPECT_TRUE(Application->RunUntil([this] { return game->currentIndex == 1; }, 8000));
    EXPECT_NE(game->exercises[1], nullptr);
    EXPECT_EQ(game->current, game->exercises[1]);
    EXPECT_FALSE(game->TDalej->Enabled()) << "the move switches it off";
}

} // namespace
