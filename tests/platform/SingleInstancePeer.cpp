// A copy of a program for the single-instance tests, started by them as a separate process.
//
//   SingleInstancePeer <mutex name> <form caption> [--go] [--limit <ms>] [--cycle <n> <marker>]
//                      [--tmp <folder>]
//
// Takes the mutex with the program's start-up sequence. When another copy holds it, looks for
// that copy's windows under the program's three titles exactly as the program does, prints
// "found <title>" and "foreground <1|0>" (or "none"), and exits with 3. Otherwise shows a form
// with the caption, prints "ready" and runs the message loop until stdin closes (exit 0) or the
// time limit passes (exit 6), printing "raised <caption>" whenever another copy brings it to the
// front. With --go it waits for a line on stdin before it starts, so that several copies can be
// let go at the same moment. While running, the line "busy <ms>" keeps its main thread busy
// that long (printing "busy" before and "idle" after).
//
// With --cycle it instead takes and frees the mutex n times as fast as it can, with no form and
// no loop, creating the marker file (exclusively) while it holds the mutex and removing it before
// freeing it: finding the marker already there means two copies held the mutex at once, which it
// reports as "overlap" and exit code 7. Otherwise it prints "wins <count>" and exits with 0.
//
// With --tmp it makes trelvistano-<uid> in that folder in place of /tmp.
#include "HeadlessBackend.h"
#include "SingleInstance.h"
#include "TApplication.h"
#include "TForm.h"
#include "TTimer.h"
#include "WinApi.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kAnotherCopyRuns = 3;
constexpr int kUsage = 2;
constexpr int kMutexFailed = 4;
constexpr int kTimeLimit = 6;
constexpr int kOverlap = 7;

// Counts the times the program's window was brought in front of other programs' windows.
class RaiseCountingBackend : public HeadlessBackend {
public:
    void RaiseWindow() override { raises.fetch_add(1); }
    std::atomic<int> raises{0};
};

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Reads stdin byte by byte up to a line break, so nothing after it is taken from the pipe.
bool ReadGoLine() {
    char c;
    for (;;) {
        const ssize_t got = ::read(0, &c, 1);
        if (got <= 0)
            return false;
        if (c == '\n')
            return true;
    }
}

int AnotherCopyRuns() {
    // The program's own order of titles: a message first, then the splash, then the menu.
    for (const char* title : {"Trelvistano Zr.K Demo Msg", "Trelvistano Zr.K Demo Splash", "Trelvistano Zr.K Demo"}) {
        if (HWND window = FindWindowA(nullptr, title)) {
            Say(std::string("found ") + title);
            Say(SetForegroundWindow(window) ? "foreground 1" : "foreground 0");
            return kAnotherCopyRuns;
        }
    }
    Say("none");
    return kAnotherCopyRuns;
}

// Serves stdin without blocking the loop: commands, and the end of the stream.
class Commands {
public:
    // False once stdin has closed.
    bool Poll() {
        pollfd in{0, POLLIN, 0};
        while (::poll(&in, 1, 0) > 0) {
            char buffer[256];
            const ssize_t got = ::read(0, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            pending_.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                Run(pending_.substr(0, end));
                pending_.erase(0, end + 1);
            }
        }
        return true;
    }

private:
    static void Run(const std::string& command) {
        if (command.rfind("busy ", 0) == 0) {
            Say("busy");
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(command.c_str() + 5)));
            Say("idle");
        }
    }
    std::string pending_;
};

int RunHolding(const char* name, const char* caption, int limitMs) {
    HANDLE mutex = CreateMutexA(nullptr, false, name);
    if (!mutex || GetLastError() != ERROR_SUCCESS) {
        Say("error " + std::to_string(GetLastError()));
        return kMutexFailed;
    }
    auto& backend = static_cast<RaiseCountingBackend&>(Backend());
    // The form comes after the mutex, as the program's do: made earlier, this copy's own
    // FindWindowA would have found it instead of asking the first copy.
    auto* form = new TForm(Application);
    form->BorderStyle = bsNone;
    form->SetBounds(10, 10, 200, 100);
    form->SetCaption(caption);
    form->Show();

    int exitCode = 0;
    int raisesSeen = 0;
    Commands commands;
    const std::int64_t deadline = TApplication::NowMs() + limitMs;
    auto* timer = new TTimer(Application);
    timer->SetInterval(10);
    timer->OnTimer = [&](TObject*) {
        for (const int raises = backend.raises.load(); raisesSeen < raises; ++raisesSeen)
            Say(std::string("raised ") + form->Caption().c_str());
        if (!commands.Poll()) {
            Application->Terminate();
        } else if (TApplication::NowMs() >= deadline) {
            exitCode = kTimeLimit;
            Application->Terminate();
        }
    };
    Say("ready");
    while (!Application->Terminated())
        Application->HandleMessage();

    delete timer;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return exitCode;
}

int Cycle(const char* name, int count, const char* marker) {
    int wins = 0;
    for (int i = 0; i < count; ++i) {
        if (HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, false, name)) {
            CloseHandle(existing);
            continue;
        }
        HANDLE mutex = CreateMutexA(nullptr, false, name);
        if (!mutex || GetLastError() != ERROR_SUCCESS) {
            Say("error " + std::to_string(GetLastError()));
            return kMutexFailed;
        }
        const int fd = ::open(marker, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            Say("overlap");
            return kOverlap;
        }
        ::close(fd);
        ++wins;
        ::unlink(marker);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    Say("wins " + std::to_string(wins));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return kUsage;
    const char* name = argv[1];
    const char* caption = argv[2];
    bool waitForGo = false;
    int limitMs = 30000;
    int cycles = 0;
    const char* marker = nullptr;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--go") == 0)
            waitForGo = true;
        else if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc)
            limitMs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--cycle") == 0 && i + 2 < argc) {
            cycles = std::atoi(argv[++i]);
            marker = argv[++i];
        } else if (std::strcmp(argv[i], "--tmp") == 0 && i + 1 < argc)
            SetTemporaryFolderForTesting(argv[++i]);
        else
            return kUsage;
    }
    SetBackend(std::make_unique<RaiseCountingBackend>());
    if (waitForGo && !ReadGoLine())
        return kUsage;

    if (marker)
        return Cycle(name, cycles, marker);
    int code;
    HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, false, name);
    if (existing) {
        CloseHandle(existing);
        code = AnotherCopyRuns();
    } else {
        code = RunHolding(name, caption, limitMs);
    }
    Application->DestroyForms();
    SetBackend(nullptr);
    return code;
}
