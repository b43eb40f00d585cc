// The menu against the generated game folder: its pictures and libraries are the real ones.
#include "CButton.h"
#include "CButtonCheck.h"
#include "GameFolderTest.h"
#include "HeadlessBackend.h"
#include "Layout.h"
#include "PictureLibrary.h"
#include "TApplication.h"
#include "TScreen.h"
#include "TfmMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class MainMenuTest : public GameFolderTest {
protected:
    // Serves the loop once after showing the form, so that messages already waiting are handled
    // before a test sends its own input.
    TfmMain* MakeMenu() {
        TfmMain* menu = nullptr;
        Application->CreateForm(menu);
        menu->SetVisible(true);
        Application->ProcessMessages();
        return menu;
    }
    // Aims at the control's centre and goes through the backend, as real input would, instead of
    // calling a handler. The loop is served before returning, so tests can read the menu's state
    // straight after a click.
    static void Click(TControl* control) {
        auto* backend = static_cast<HeadlessBackend*>(&Backend());
        backend->Click(control->Left() + control->Width() / 2, control->Top() + control->Height() / 2);
        Application->ProcessMessages();
    }
};

} // namespace

TEST_F(MainMenuTest, RadioGroupsKeepOneChoice) {
    TfmMain* menu = MakeMenu();
    EXPECT_TRUE(menu->checkMalo->checked);
    Click(menu->checkDuzo);
    EXPECT_EQ(menu->wybor.ilosc, 4);
    EXPECT_TRUE(menu->checkDuzo->checked);
    EXPECT_FALSE(menu->checkMalo->checked);
    Click(menu->checkDuzo); // choosing the checked one again changes nothing
    EXPECT_TRUE(menu->checkDuzo->checked);
    EXPECT_EQ(menu->wybor.ilosc, 4);
    Click(menu->checkPIII);
    EXPECT_EQ(menu->wybor.poziom, 4);
    EXPECT_TRUE(menu->checkPIII->checked);
    EXPECT_FALSE(menu->checkPI->checked);
}

TEST_F(MainMenuTest, SeriesTogglesAndStartNeedsASeries) {
    TfmMain* menu = MakeMenu();
    // The series are bits of gloski: checkGlIII is 1, checkGlII is 2 and checkGlI is 4. Clicking
    // checkGlI therefore gives 1 + 4 = 5.
    ASSERT_EQ(menu->wybor.gloski, 1);
    EXPECT_TRUE(menu->checkGlIII->checked);
    Click(menu->checkGlI);
    EXPECT_EQ(menu->wybor.gloski, 5);
    // Each click flips its own bit: 5 - 1 = 4, then 4 - 4 = 0.
    Click(menu->checkGlIII);
    Click(menu->checkGlI);
    EXPECT_EQ(menu->wybor.gloski, 0);
    EXPECT_FALSE(menu->startButton->Enabled()) << "no series: no game";
    Click(menu->checkGlII);
    EXPECT_EQ(menu->wybor.gloski, 2);
    EXPECT_TRUE(menu->startButton->Enabled());
}

TEST_F(MainMenuTest, SettingsSurviveTheMenuAndZeroSeriesDisablesStart) {
    {
        TfmMain* menu = MakeMenu();
        Click(menu->checkSrednio);
        Click(menu->checkGlIII); // the only series off
        EXPECT_EQ(menu->wybor.gloski, 0);
        delete menu; // saves
    }
    // The second menu must be made after the first is deleted, since it reads what that deletion
    // stored. A stored gloski of 0 has to come back as 0, not as the starting value 1, and Start
    // must be off without any click.
    TfmMain* again = MakeMenu();
    EXPECT_EQ(again->wybor.ilosc, 2);
    EXPECT_TRUE(again->checkSrednio->checked);
    EXPECT_EQ(again->wybor.gloski, 0);
    EXPECT_FALSE(again->startButton->Enabled());
    EXPECT_FALSE(again->checkGlI->checked || again->checkGlII->checked || again->checkGlIII->checked);
}

TEST_F(MainMenuTest, EscapeClosesTheMenu) {
    MakeMenu();
    // 27 is the Esc character; the loop has to take it in before the termination can be seen.
    static_cast<HeadlessBackend*>(&Backend())->Char(27);
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated());
}

namespace {

// The menu in one of the two designs.
class MenuAfterWindowTest : public MainMenuTest, public ::testing::WithParamInterface<TSize> {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        UseScreen(GetParam());
    }
    static TPoint Centre(const TControl* c) {
        return {c->Left() + c->Width() / 2, c->Top() + c->Height() / 2};
    }
    // The button's rectangle as the menu's display bitmap holds it.
    static std::vector<TColor> Shown(TfmMain* menu, const CButton* button) {
        std::vector<TColor> pixels;
        for (int y = button->Top(); y < button->Top() + button->Height(); ++y)
            for (int x = button->Left(); x < button->Left() + button->Width(); ++x)
                pixels.push_back(menu->displayBitmap->GetPixel(x, y));
        return pixels;
    }
    // Which face the button shows: compared with each face drawn afresh (which leaves the
    // button showing its normal face).
    static std::string FaceOf(TfmMain* menu, CButton* button) {
        const std::vector<TColor> shown = Shown(menu, button);
        button->SimulateMessage(CM_MOUSEENTER);
        const std::vector<TColor> hover = Shown(menu, button);
        button->Draw();
        const std::vector<TColor> normal = Shown(menu, button);
        EXPECT_NE(hover, normal);
        return shown == normal ? "normal" : shown == hover ? "hover" : "neither";
    }
};

} // namespace

// "opcje" and "info" open full-screen windows whose "exit" lies where the menu's own "exit"
// is. Closed by that button, the pointer is over the menu's "exit"; closed with Esc after the
// pointer went back to the opener's place, it is over the opener.
TEST_P(MenuAfterWindowTest, OnlyTheButtonUnderThePointerShowsItsHoverFaceAfterTheWindowCloses) {
    for (const bool byEscape : {false, true})
        for (const bool info : {false, true}) {
            SCOPED_TRACE(std::string(info ? "info" : "opcje") + (byEscape ? ", Esc" : ", exit"));
            TfmMain* menu = MakeMenu();
            CButton* opener = info ? menu->infoButton : menu->optionsButton;
            auto* backend = static_cast<HeadlessBackend*>(&Backend());
            // Everything is queued first: the window's loop meets what follows the click.
            backend->MouseMove(Centre(opener).x, Centre(opener).y);
            backend->Click(Centre(opener).x, Centre(opener).y);
            if (byEscape) {
                backend->MouseMove(Centre(menu->exitButton).x, Centre(menu->exitButton).y);
                backend->MouseMove(Centre(opener).x, Centre(opener).y);
                backend->Char(27);
            } else {
                backend->MouseMove(Centre(menu->exitButton).x, Centre(menu->exitButton).y);
                backend->Click(Centre(menu->exitButton).x, Centre(menu->exitButton).y);
            }
            Application->ProcessMessages();
            ASSERT_EQ(Screen->ActiveForm(), menu) << "the window did not close";
            EXPECT_EQ(FaceOf(menu, opener), byEscape ? "hover" : "normal");
            EXPECT_EQ(FaceOf(menu, menu->exitButton), byEscape ? "normal" : "hover");
            delete menu;
        }
}

INSTANTIATE_TEST_SUITE_P(BothDesigns, MenuAfterWindowTest, BothDesignScreens(), ScreenName);
