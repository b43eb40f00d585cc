// Runs the real window system under an X server (CI starts one with xvfb-run): the window
// covers the screen, what the forms draw is read back from the X server, and input sent with
// xdotool arrives as the layer's messages.
#include "FrameScaler.h"
#include "TApplication.h"
#include "TCanvas.h"
#include "TForm.h"
#include "TImage.h"
#include "TScreen.h"
#include "WinApi.h"
#include "sdl/SdlBackend.h"

#include "XServer.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

namespace {

bool yellow = false; // the full-screen form's extra square

class SdlBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(XServer::Open()) << "needs an X server (run under xvfb-run)";
        SetBackend(std::make_unique<SdlBackend>());
    }
    static void TearDownTestSuite() {
        Application->ResetForTesting();
        SetBackend(nullptr);
        XServer::Close();
    }
    void TearDown() override { Application->ResetForTesting(); }

    // The colour the X server shows at a root-window point.
    static TColor ScreenPixel(int x, int y) { return XServer::RootPixel(x, y); }
    static bool WaitForPixel(int x, int y, TColor colour) {
        return Application->RunUntil([&] { return ScreenPixel(x, y) == colour; }, 5000);
    }
    static void Xdotool(const std::string& arguments) {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    TForm* FullScreenForm() {
        auto* form = new TForm(Application);
        form->BorderStyle = bsNone;
        form->SetWindowState(wsMaximized);
        yellow = false;
        form->OnPaint = [form](TObject*) {
            TCanvas* c = form->Canvas();
            c->Brush.Color = clRed;
            c->FillRect(Rect(0, 0, form->Width() / 2, form->Height()));
            c->Brush.Color = clBlue;
            c->FillRect(Rect(form->Width() / 2, 0, form->Width(), form->Height()));
            c->Brush.Color = clLime;
            c->FillRect(Rect(100, 100, 200, 200));
            if (yellow) {
                c->Brush.Color = clYellow;
                c->FillRect(Rect(300, 300, 320, 320));
            }
};
        form->SetVisible(true);
        return form;
    }
};

} // namespace

TEST_F(SdlBackendTest, TheScreenIsTheXScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), XServer::ScreenWidth());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), XServer::ScreenHeight());
}

TEST_F(SdlBackendTest, DrawnFrameIsOnTheXServer) {
    TForm* form = FullScreenForm();
    const int w = form->Width(), h = form->Height();
    ASSERT_TRUE(WaitForPixel(150, 150, clLime));
    EXPECT_EQ(ScreenPixel(50, 50), clRed);
    EXPECT_EQ(ScreenPixel(w - 5, h - 5), clBlue);
    // A repaint from a handler reaches the screen at once.
    yellow = true;
    form->Repaint();
    ASSERT_TRUE(WaitForPixel(310, 310, clYellow));
    EXPECT_EQ(ScreenPixel(150, 150), clLime);
}

TEST_F(SdlBackendTest, XdotoolInputArrivesAsMessages) {
    TForm* form = FullScreenForm();
    auto* target = new TImage(form);
    target->SetParent(form);
    target->SetBounds(100, 100, 100, 100);
    int clicks = 0;
    target->OnClick = [&](TObject*) { ++clicks; };
    std::u32string typed;
    form->OnKeyPress = [&](TObject*, char32_t& key) { typed += key; };
    ASSERT_TRUE(WaitForPixel(150, 150, clLime));

    Xdotool("mousemove 150 150 click 1");
    EXPECT_TRUE(Application->RunUntil([&] { return clicks == 1; }, 5000));
    // The window under the pointer is the desktop's full-screen window.
    SDL_Window* window = SDL_GetMouseFocus();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    Xdotool("key Escape key Return key BackSpace key a");
    EXPECT_TRUE(Application->RunUntil([&] { return typed.size() >= 4; }, 5000));
    EXPECT_EQ(typed, (std::u32string{27, 13, 8, U'a'}));
    Xdotool("key shift+z");
    EXPECT_TRUE(Application->RunUntil([&] { return typed.size() >= 5; }, 5000));
    EXPECT_EQ(typed.back(), U'Z');
    // Letters come from the keys, with no text input; a key held with Ctrl types nothing.
    EXPECT_FALSE(SDL_IsTextInputActive());
    Xdotool("key ctrl+p key p");
    EXPECT_TRUE(Application->RunUntil([&] { return typed.size() >= 6; }, 5000));
    EXPECT_EQ(typed.substr(5), U"p");

    Xdotool("keydown Left");
    EXPECT_TRUE(Application->RunUntil([] { return GetKeyState(VK_LEFT) < 0; }, 5000));
    Xdotool("keyup Left");
    EXPECT_TRUE(Application->RunUntil([] { return GetKeyState(VK_LEFT) == 0; }, 5000));
}

// After a change of the screen's resolution the frame keeps the start size: pointer positions
// on the new screen come back in the frame's coordinates, and 1:1 again at the start size.
TEST_F(SdlBackendTest, PointerPositionsFollowAChangeOfTheScreensResolution) {
    auto& backend = static_cast<SdlBackend&>(Backend());
    const TPoint start = backend.ScreenSize(); // 1280 × 1024 under xvfb-run
    const auto resized = [](int w, int h) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = w;
        e.window.data2 = h;
        return e;
    };
    const auto click = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        std::deque<TInputEvent> out;
        backend.Translate(e, out);
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? TPoint{-1, -1} : TPoint{out.front().x, out.front().y};
    };
    std::deque<TInputEvent> out;
    backend.Translate(resized(800, 600), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().kind, TInputEvent::Expose);
    const FrameScaler fit(start, {800, 600});
    EXPECT_EQ(click(400, 300), fit.PicturePoint({400, 300}));
    EXPECT_EQ(click(0, 0), (TPoint{0, fit.PicturePoint({0, 0}).y})); // beside the picture
    EXPECT_EQ(click(799, 599), (TPoint{start.x - 1, start.y - 1}));
    backend.Translate(resized(start.x, start.y), out);
    EXPECT_EQ(click(400, 300), (TPoint{400, 300}));
    EXPECT_EQ(click(start.x - 1, start.y - 1), (TPoint{start.x - 1, start.y - 1}));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("SDL_VIDEODRIVER", "x11", 0);
    return RUN_ALL_TESTS();
}
