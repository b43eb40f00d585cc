// Moving between the exercise places of a level I game on the generated game folder: the
// first exercise at the start, forward and back with the buttons' states, the kept exercises
// shown again, and the factory's rule against repeating the last two cases.

#include "Random.h"
#include "CBlad.h"
#include "CButton.h"
#include "CGra.h"
#include "CSchemat12.h"
#include "CSchemat15.h"
#include "CSchemat3_4a.h"
#include "CSuperSchemat.h"
#include "CWatek.h"
#include "CWatekCheckKeys.h"
#include "CWybor.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TTimer.h"
#include "TfmWynik.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Level I knows three classes in this build: case 1 (CSchemat12, series 1, 4 and 5 only),
// case 2 (CSchemat15) and case 6 (CSchemat3_4a). With series 2 only cases 2 and 6 remain.
bool IsKnownKind(int kind) { return kind == 1 || kind == 2 || kind == 6; }

bool MatchesKind(CSuperSchemat* exercise, int kind) {
    if (!exercise)
        return false;
    switch (kind) {
    case 1: return typeid(*exercise) == typeid(CSchemat12);
    case 2: return typeid(*exercise) == typeid(CSchemat15);
    case 6: return typeid(*exercise) == typeid(CSchemat3_4a);
    default: return false;
    }
}

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDir = fs::current_path();
        fs::current_path(TRELVISTANO_GAME_DIR);
        SetPictureLibraryRootForTesting("Lib");
        Application->ResetForTesting();
        auto owned = std::make_unique<HeadlessBackend>(1280, 960);
        backend = owned.get();
        SetBackend(std::move(owned));
        Application->ResetForTesting();
        InitLayoutFor(1280, 960);
        GameSrand(12345);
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
    // Three cases for series 1, each draw excluding the last two: the cases take turns.
    for (std::size_t i = 1; i < kinds.size(); ++i)
        EXPECT_NE(kinds[i], kinds[i - 1]);
    for (std::size_t i = 3; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i], kinds[i - 3]);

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
    // Series 2: only cases 2 and 6 can be made in this build.
    StartFivePlaceGame(2);
    const int a = game->lastKind;
    Forward();
    const int b = game->lastKind;
    ASSERT_TRUE(a == 2 || a == 6) << a;
    ASSERT_EQ(b, a == 2 ? 6 : 2);

    // Both cases the series can make are excluded: every draw is empty and nothing is
    // remembered.
    for (int i = 0; i < 200; ++i) {
        CSuperSchemat* made = game->MakeExercise(false);
        EXPECT_EQ(made, nullptr);
        delete made;
    }
    EXPECT_EQ(game->lastKind, b);
    EXPECT_EQ(game->previousKind, a);
    EXPECT_THROW(delete game->MakeExerciseRepeated(false), CBlad);

    // With the older one forgotten, only the case not made last may come.
    game->previousKind = 0;
    CSuperSchemat* made = game->MakeExerciseRepeated(false);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(MatchesKind(made, a));
    EXPECT_EQ(game->lastKind, a);
    EXPECT_EQ(game->previousKind, b);
    delete made;
}

TEST_F(NavigationTest, HissingSeriesNeverGetsCaseOne) {
    StartFivePlaceGame(2);
    ASSERT_NE(game->exercises[0], nullptr);
    EXPECT_TRUE(MatchesKind(game->exercises[0], game->lastKind));
    // Case 1 is not allowed for series 2, whatever the exclusions leave open: with case 2
    // excluded only case 6 can come.
    for (int i = 0; i < 20; ++i) {
        game->lastKind = 2;
        game->previousKind = 0;
        CSuperSchemat* made = game->MakeExerciseRepeated(false);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(game->lastKind, 6);
        EXPECT_TRUE(MatchesKind(made, 6));
        delete made;
    }
}

TEST_F(NavigationTest, ThirdNewExerciseCannotBeMadeFromTwoCases) {
    // Series 2 has two cases in this build, and both are excluded for place 2.
    StartFivePlaceGame(2);
    Forward();
    CSuperSchemat* first = game->exercises[0];
    CSuperSchemat* second = game->exercises[1];
    const std::size_t boxes = backend->MessageBoxes().size();

    // Both cases are excluded for place 2: the repetition gives up, the error is reported,
    // the place stays empty and the form closes itself.
    game->A_DalejExecute(game->A_Dalej);
    Application->ProcessMessages();
    EXPECT_EQ(backend->MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(game->exercises[2], nullptr);
    EXPECT_EQ(game->exercises[0], first);
    EXPECT_EQ(game->exercises[1], second);
    EXPECT_FALSE(game->Visible());

    // Nothing of the game runs on behind the closed form: no current exercise, the key thread
    // told to stop, every timer off; the handlers find nothing to do.
    EXPECT_EQ(game->current, nullptr);
    EXPECT_TRUE(game->keyThread->Terminated());
    for (TTimer* timer : {game->Timer, game->TDalej, game->TOdblokuj, game->TimerScan})
        EXPECT_FALSE(timer->Enabled());
    EXPECT_FALSE(second->stat.timing);
    const int index = game->currentIndex;
    game->A_WsteczExecute(game->A_Wstecz);
    game->A_DalejExecute(game->A_Dalej);
    game->A_PomocExecute(game->A_Pomoc);
    game->TimerTimer(game->Timer);
    EXPECT_EQ(game->currentIndex, index);
    EXPECT_EQ(game->current, nullptr);
    EXPECT_EQ(second->stat.GetHints(), 0);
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
    game->TimerTimer(game->Timer); // the model starts fading in
    ASSERT_NE(game->current->fadeThread, nullptr);
    ASSERT_FALSE(game->current->fadeThread->Finished());
    // The fade's steps are synchronised calls that reach the exercise's tile and the buffers;
    // none may run once they are gone (the sanitizer builds see it if one does).
    delete game;
    game = nullptr;
    EXPECT_EQ(fmGry, nullptr);
    Application->RunUntil([] { return false; }, 300);
}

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

} // namespace
