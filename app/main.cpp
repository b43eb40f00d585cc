// The program's start: one copy only, a screen large enough for one of the two designs, the
// main menu and the message loop.
#include "CBlad.h"
#include "Layout.h"
#include "MainThreadQueue.h"
#include "PictureLibrary.h"
#include "QuitSignals.h"
#include "ReportError.h"
#include "SingleInstance.h"
#include "Sound.h"
#include "TApplication.h"
#include "TTest.h"
#include "TfmKom.h"
#include "TfmMain.h"
#include "WinApi.h"
#include "sdl/SdlBackend.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

const char* const kMutexName = "AppMERVO-VKPAA";
const char* const kTitle = "Trelvistano Zr.K Demo";

// How long a second copy keeps asking for the first copy's window while the first still holds
// the lock, and the pause between the questions: a copy started at the same moment takes the lock
// a little before it listens, and answers only once its start has got that far.
constexpr int kLookForTheFirstCopyMs = 5000;
constexpr int kPauseBetweenLooksMs = 100;

// The one-copy lock while this copy holds it.
HANDLE g_mutex = nullptr;

void ReleaseTheLock() {
    if (g_mutex) {
        ReleaseMutex(g_mutex);
        CloseHandle(g_mutex);
        g_mutex = nullptr;
    }
}

// The display has gone: the menu's settings are written as its closing writes them, and the
// lock is let go, so that the next start on a new display shows the menu.
void KeepWhatTheDisplayTakes() {
    if (fmMain)
        fmMain->wybor.SaveOptions();
    ReleaseTheLock();
}

// The message window's text goes to stderr too, like that of every message box.
void ShowAndWriteMessage(const AnsiString& text) {
    std::fprintf(stderr, "%s: %s\n", kTitle, text.c_str());
    std::fflush(stderr);
    ShowMessageWindow(text);
}

HWND FindTheRunningCopysWindow() {
    HWND window = FindWindowA(nullptr, "Trelvistano Zr.K Demo Msg");
    if (!window)
        window = FindWindowA(nullptr, "Trelvistano Zr.K Demo Splash");
    if (!window)
        window = FindWindowA(nullptr, kTitle);
    return window;
}

enum class SecondStart { Done, NameTaken };

// Another copy holds the lock: its window is brought to the front, or after a while of asking the
// message says that it cannot be. NameTaken when that copy ended meanwhile and the lock is this
// copy's now.
SecondStart BringTheRunningCopyForward() {
    MainThreadQueue& queue = MainThreadQueue::Instance();
    // A termination signal ends the asking, and no message follows.
    const auto quitAsked = [&] {
        queue.Serve();
        return Application->Terminated();
    };
    const std::int64_t deadline = TApplication::NowMs() + kLookForTheFirstCopyMs;
    for (;;) {
        if (HWND window = FindTheRunningCopysWindow()) {
            SetForegroundWindow(window);
            return SecondStart::Done;
        }
        if (TApplication::NowMs() >= deadline)
            break;
        queue.WaitForWork(kPauseBetweenLooksMs);
        if (quitAsked())
            return SecondStart::Done;
        HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, false, kMutexName);
        if (!existing)
            return SecondStart::NameTaken;
        CloseHandle(existing);
    }
    if (quitAsked())
        return SecondStart::Done;
    ShowWindow(Application->Handle(), SW_SHOW);
    MessageBoxA(Application->Handle(),
                "Aplikacja jest aktualnie uruchomiona.\n\nZamknij proces aplikajcji lub uruchom ponownie "
                "komputer.",
                kTitle, MB_ICONERROR);
    return SecondStart::Done;
}

int WinMain() {
    Application->SetTitle("S-Trelvistano Zr.K Demo");
    InitLayout();

    HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, false, kMutexName);
    if (existing) {
        CloseHandle(existing);
        if (BringTheRunningCopyForward() == SecondStart::Done)
            return 0;
    }
    g_mutex = CreateMutexA(nullptr, false, kMutexName);
    // Without a folder for it MutexFolder has said so already; a lock file that cannot be had in
    // a good folder is said here. Either way the game runs, only without the guard.
    if (!g_mutex && GetLastError() == ERROR_ACCESS_DENIED && !MutexFolder().empty()) {
        std::fprintf(stderr, "Trelvistano Zr.K: cannot take the one-copy lock %s: running without it\n",
                     MutexLockPath(kMutexName).c_str());
        std::fflush(stderr);
    }
    Application->SetTitle(kTitle);

    try {
        Application->ProcessMessages();
        if (layoutMode == 0)
            throw CBlad(2, kZmienRozdzielczosc);
    } catch (const CBlad& error) {
        ReportError(error);
        // The lock would go with the process; its answering thread must not outlive the backend.
        ReleaseTheLock();
        return -2;
    } catch (...) {
        MessageBoxA(Application->Handle(), "Wystąpił błąd krytyczny aplikacji!", "Trelvistano Zr.K Demo - Błąd",
                    MB_ICONERROR);
        ReleaseTheLock();
        return 0;
    }

    try {
        Application->Initialize();
        Application->CreateForm(fmMain);
        Application->CreateForm(Test);
        Application->Run();
    } catch (const CBlad& error) {
        ReportError(error);
    } catch (...) {
        MessageBoxA(Application->Handle(), "Wystąpił błąd krytyczny aplikacji!", "Trelvistano Zr.K Demo - Błąd",
                    MB_ICONERROR);
    }

    if (Application->MainForm())
        Application->MainForm()->SetBounds(0, 0, 0, 0);
    ReleaseTheLock();
    return 0;
}

} // namespace

int main() {
    // Before any thread starts, so that only the signal thread ever takes them.
    QuitSignals::Block();
    QuitSignals::Start();
    std::setlocale(LC_ALL, "");
    try {
        auto backend = std::make_unique<SdlBackend>();
        backend->OnDisplayLost = KeepWhatTheDisplayTakes;
        SetBackend(std::move(backend));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Trelvistano Zr.K: cannot open the screen: %s\n", error.what());
        return 1;
    }
    SetMessageWindowHandler(ShowAndWriteMessage);
    LoadPictureLibraries();
    const int code = WinMain();
    // The forms go after the loop; the menu's destructor saves the settings.
    Application->DestroyForms();
    ShutdownSound();
    SetBackend(nullptr);
    return code;
}
