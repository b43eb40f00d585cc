/*
 * Exercises the named-mutex and window-finding calls from two sides: in the test process itself,
 * and in peer processes whose printed lines and exit codes show what they saw. Peer gathers that
 * output through pipes, and its waits repeat Poll until a condition holds or a deadline passes.
 * The fixture names a scratch runtime folder in the environment, which spawned peers inherit, so
 * both sides agree on where the lock and socket lie. When this process holds the name, its main
 * thread must keep serving calls during a wait, or a peer asking for a window gets no answer. The
 * later tests put unusable folders in the way and check which folder is chosen next and what is
 * said on stderr.
 */
#include "ChildProcess.h"
#include "HeadlessBackend.h"
#include "MainThreadQueue.h"
#include "SingleInstance.h"
#include "TApplication.h"
#include "TForm.h"
#include "TScreen.h"
#include "WinApi.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Passed to posix_spawn as it stands at that moment, so a peer sees the folder variables the test
// has set by then.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Generous: the sanitizer builds start processes slowly. Nothing waits this long when it works.
constexpr int kDeadlineMs = 15000;
// Both titles must match the peer's own list letter for letter, or a peer looking for this
// process's windows prints "none".
const char* const kMenuTitle = "Trelvistano Zr.K Demo";
const char* const kSplashTitle = "Trelvistano Zr.K Demo Splash";

class RaiseCountingBackend : public HeadlessBackend {
public:
    RaiseCountingBackend() : HeadlessBackend(400, 300) {}
    void RaiseWindow() override { raises.fetch_add(1); }
    std::atomic<int> raises{0};
};

// lstat does not follow links, so a link counts as present even when its target is gone.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Whether some open file holds the lock of path (a new open file of this process cannot take it).
bool Locked(const std::string& path) {
    // No O_CREAT here: a missing file reads as not locked, and the probe leaves no new file
    // behind.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A free lock is taken for a moment and given up by the close. The result is kept first
    // because close may change errno, and a failure other than EWOULDBLOCK does not count as
    // locked.
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

// Lists plain names, without the folder and in no particular order. A folder that cannot be opened
// gives the same empty list as an empty one.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// Runs the test's own message loop a little (so that this process answers other copies), or just
// sleeps a little when there is nothing to serve.
void Breathe(bool runLoop) {
    if (runLoop)
        Application->ProcessMessages();
    // The pause keeps the polling loops built on this from spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A peer program in a child process, its stdin and stdout on pipes. The destructor kills and
// reaps a child still running, so no test leaves one behind.
class Peer {
public:
    // A failed start is not thrown: pid_ stays -1 and Started() is false. Tests that skip that
    // check see the failure as a wait for a line or an exit running to its deadline.
    Peer(const std::string& name, const std::string& caption, std::vector<std::string> extra = {}) {
        int in[2], out[2];
        // Close-on-exec keeps these ends out of other peers spawned later. If one inherited the
        // write end of this child's stdin, CloseInput would no longer bring the end of the stream,
        // and the child would run on to its time limit.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicates on 0 and 1 do not carry the close-on-exec flag, so they are what the
        // child keeps. Its stderr stays that of the test.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The test ignores SIGPIPE; the peer gets the default back.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        // An ignored signal stays ignored across exec, so the peer would otherwise start with
        // SIGPIPE ignored too.
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // The signal set above has an effect only with this flag.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // The order follows the peer's main: the name is argv[1], the caption argv[2], and options
        // start at argv[3].
        std::vector<std::string> args = {TRELVISTANO_SI_PEER, name, caption};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not grow or change from here
        // until the spawn.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number and leaves the pid unspecified on failure, hence the
        // explicit -1 that Started() and Kill() rely on.
        if (::posix_spawn(&pid_, TRELVISTANO_SI_PEER, &actions, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(in[0]);
        ::close(out[1]);
        // With this process's copy of the read end closed, the child holds the only one, so a
        // write after it has ended fails with EPIPE instead of sitting in the pipe.
        input_ = in[1];
        // Made non-blocking because Poll shares a thread with the message loop: a read that waited
        // for output would stop this process from answering the very child it waits for.
        output_ = out[0];
        ::fcntl(output_, F_SETFL, O_NONBLOCK);
    }
    ~Peer() {
        // An exit code means the child has been reaped already, after which its pid may belong to
        // another process and must not be signalled.
        if (pid_ > 0 && !exitCode_)
            Kill();
        CloseInput();
        if (output_ >= 0)
            ::close(output_);
    }
    // A copy would close the same descriptors and signal the same child a second time.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Says only that the process was spawned; whether it holds the mutex is known once it has
    // printed "ready".
    bool Started() const { return pid_ > 0; }

    // Reads what the child printed and notices its end; never blocks.
    void Poll() {
        char buffer[512];
        ssize_t got;
        // Ends on 0 (the child closed its side) as well as on -1 (nothing to read just now); the
        // two need no telling apart, since the child's end is taken from waitpid below.
        while ((got = ::read(output_, buffer, sizeof buffer)) > 0) {
            partial_.append(buffer, static_cast<std::size_t>(got));
            // A read may stop in the middle of a line, so the rest waits for the next one: "rea"
            // followed by "dy\nnone\n" yields the lines "ready" and "none".
            for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
                lines_.push_back(partial_.substr(0, end));
                partial_.erase(0, end + 1);
            }
        }
        if (pid_ > 0 && !exitCode_) {
            int status = 0;
            // Death by a signal becomes 128 plus its number, as shells report it, so a child ended
            // by SIGKILL (9) shows as 137 and cannot be taken for one of the peer's own small
            // codes.
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }

    // Waits until the child has printed line (the first such line not waited for before).
    bool WaitForLine(const std::string& line, bool runLoop = false) {
        return WaitUntil([&] { return Consume(line); }, runLoop);
    }
    // The exit code, once the child has ended within the deadline (all its output read).
    std::optional<int> WaitExit(bool runLoop = false) {
        WaitUntil([&] { return exitCode_.has_value(); }, runLoop);
        // The Poll that noticed the exit had read the pipe before asking waitpid, so lines printed
        // between the two steps are still in the pipe and need one more round.
        Poll();
        return exitCode_;
    }
    // Each round reads first, then tests the condition, then the clock, so the condition gets at
    // least one look at fresh output even when the deadline has passed. The condition may have
    // effects, as Consume has, because it is not called again after it returns true.
    bool WaitUntil(const std::function<bool()>& condition, bool runLoop = false) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
        for (;;) {
            Poll();
            if (condition())
                return true;
            if (Clock::now() >= deadline)
                return false;
            Breathe(runLoop);
        }
    }
    // Searches all lines from the first, whatever the waits have consumed, and returns the whole
    // line with its prefix.
    std::optional<std::string> LineStartingWith(const std::string& prefix) const {
        for (const std::string& line : lines_)
            if (line.starts_with(prefix))
                return line;
        return std::nullopt;
    }
    // Looks at what Poll has gathered so far, consumed or not, and reads nothing itself, so it
    // belongs after a wait.
    bool Has(const std::string& line) const { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }
    std::optional<int> ExitCode() const { return exitCode_; }

    // A child that has ended already simply does not get it (SIGPIPE is ignored here).
    bool Send(const std::string& text) {
        return input_ >= 0 && ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // The end of stdin is the peer's signal to finish: its Commands::Poll returns false, the loop
    // terminates, the mutex is freed and the exit code is 0.
    void CloseInput() {
        if (input_ >= 0)
            ::close(input_);
        // Lets the destructor call this again after a test has done so, and makes Send report
        // false from now on.
        input_ = -1;
    }
    // Ends the child at once, as a crash would, and reaps it.
    void Kill() {
        if (pid_ <= 0 || exitCode_)
            return;
        ::kill(pid_, SIGKILL);
        // A blocking wait is fine here because SIGKILL cannot be caught or ignored. Once it
        // returns, the kernel has closed the child's files, so its flock is gone as well.
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_)
            exitCode_ = 128 + SIGKILL;
    }
    // Puts all the lines on one, for failure messages.
    std::string Output() const {
        std::string all;
        for (const std::string& line : lines_)
            all += line + " | ";
        return all;
    }

private:
    // Moves past every line it looks at, matching or not, so waits must follow the order of
    // printing. After "ready", "raised X", "raised X", two waits for "raised X" use up the second
    // and third lines, and a third wait would need a new one.
    bool Consume(const std::string& line) {
        for (; consumed_ < lines_.size(); ++consumed_)
            if (lines_[consumed_] == line) {
                ++consumed_;
                return true;
            }
        return false;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    // What has arrived since the last line break; a final line without a break stays here and is
    // not seen by the waits.
    std::string partial_;
    std::vector<std::string> lines_;
    // The index in lines_ of the first line no WaitForLine has passed yet.
    std::size_t consumed_ = 0;
    // Set exactly when the child has been reaped, by Poll or by Kill.
    std::optional<int> exitCode_;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    // Every test process gets a runtime folder of its own, so that nothing here meets a real
    // copy of the program or another test run.
    static void SetUpTestSuite() {
        // mkdtemp writes the final name over the X's, so this has to be an array and not a pointer
        // to a literal. It makes the folder 0700, the mode the folder choice demands.
        char pattern[] = "/tmp/si-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const char* previous = std::getenv("XDG_RUNTIME_DIR");
        // Kept apart from the value so that a variable that was set but empty is not put back as
        // unset.
        hadRuntimeDir_ = previous != nullptr;
        previousRuntimeDir_ = previous ? previous : "";
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        ::signal(SIGPIPE, SIG_IGN);
    }
    static void TearDownTestSuite() {
        // rmdir removes only an empty folder, so whatever a failed test or a killed peer left is
        // unlinked first.
        for (const std::string& entry : FolderEntries(folder_))
            ::unlink((folder_ + "/" + entry).c_str());
        ::rmdir(folder_.c_str());
        if (hadRuntimeDir_)
            ::setenv("XDG_RUNTIME_DIR", previousRuntimeDir_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    void SetUp() override {
        auto backend = std::make_unique<RaiseCountingBackend>();
        // Taken before the move: SetBackend gets the ownership, and this pointer only serves to
        // read the count while that backend is in place.
        backend_ = backend.get();
        SetBackend(std::move(backend));
        Application->ResetForTesting();
    }
    void TearDown() override { Application->ResetForTesting(); }

    // The pid tells test processes apart and the counter tells the names within one apart, as in
    // "SiTest-own-4711-1". One test spells out the lock's file name with such a name unchanged in
    // it, so what should stay free of characters that need encoding.
    static std::string UniqueName(const char* what) {
        static int counter = 0;
        return std::string("SiTest-") + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    }
    // Takes the name for this process as the program's start does: the check, then the claim.
    static HANDLE HoldName(const std::string& name) {
        // Null is the good outcome: the name was free, and the check itself has locked it for this
        // process. A handle means that the name is held already, and the caller gets null.
        if (OpenMutexA(MUTEX_ALL_ACCESS, false, name.c_str()) != nullptr)
            return nullptr;
        return CreateMutexA(nullptr, false, name.c_str());
    }
    // The form belongs to Application, and a test may also delete it earlier. The form shown last
    // stands at the end of Screen->Forms().
    TForm* ShownForm(const char* caption) {
        auto* form = new TForm(Application);
        form->BorderStyle = bsNone;
        form->SetBounds(0, 0, 50, 50);
        form->SetCaption(caption);
        form->Show();
        return form;
    }

    static std::string folder_;
    static bool hadRuntimeDir_;
    static std::string previousRuntimeDir_;
    RaiseCountingBackend* backend_ = nullptr;
};

std::string SingleInstanceTest::folder_;
bool SingleInstanceTest::hadRuntimeDir_ = false;
std::string SingleInstanceTest::previousRuntimeDir_;

TEST_F(SingleInstanceTest, OpenTakesAFreeNameCreateClaimsItAndOnlyTheHolderFreesIt) {
    const std::string name = UniqueName("own");
    const std::string lockPath = MutexLockPath(name.c_str());
    const std::string socketPath = MutexSocketPath(name.c_str());

    // A leftover value, so that the ERROR_FILE_NOT_FOUND below must come from the call itself.
    SetLastError(12345);
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, false, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(Locked(lockPath)) << "the check must already hold the name";
    EXPECT_TRUE(Exists(socketPath));

    // Claims the lock that the check has already taken: although this process holds the file lock
    // by now, the first claim reports success and not ERROR_ALREADY_EXISTS.
    HANDLE held = CreateMutexA(nullptr, false, name.c_str());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // Another handle of this process to the same mutex holds nothing.
    HANDLE again = CreateMutexA(nullptr, false, name.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, held);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ReleaseMutex(again));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_TRUE(Locked(lockPath));

    {
        Peer second(name, "second");
        ASSERT_TRUE(second.Started());
        // The loop runs during the wait because the peer asks this process for its windows. It has
        // shown none, hence "none" below, and exit code 3 says only that the name was held.
        EXPECT_EQ(second.WaitExit(true), 3) << second.Output();
        EXPECT_TRUE(second.Has("none")) << second.Output();
    }

    EXPECT_TRUE(ReleaseMutex(held));
    EXPECT_FALSE(Exists(lockPath));
    EXPECT_FALSE(Exists(socketPath));
    // Releasing frees the name and removes its files but leaves the handle valid until it is
    // closed; just the second close finds it invalid.
    EXPECT_TRUE(CloseHandle(held));
    EXPECT_FALSE(CloseHandle(held));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    Peer third(name, "third");
    EXPECT_TRUE(third.WaitForLine("ready")) << third.Output();
    third.CloseInput();
    EXPECT_EQ(third.WaitExit(), 0) << third.Output();
}

TEST_F(SingleInstanceTest, ClosingTheHoldingHandleAloneFreesTheName) {
    const std::string name = UniqueName("close");
    HANDLE held = HoldName(name);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(CloseHandle(held));
    EXPECT_FALSE(Exists(MutexLockPath(name.c_str())));
    // A closed handle is invalid, which is a different answer from ERROR_NOT_OWNER for an open
    // handle that holds nothing.
    EXPECT_FALSE(ReleaseMutex(held));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Free again: taken anew.
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, false, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE retaken = CreateMutexA(nullptr, false, name.c_str());
    ASSERT_NE(retaken, nullptr);
    EXPECT_NE(retaken, held) << "handle values are never reused";
    EXPECT_TRUE(CloseHandle(retaken));
}

TEST_F(SingleInstanceTest, AnotherProcessFindsTheFirstCopysWindowAndBringsItForward) {
    const std::string name = UniqueName("raise");
    Peer first(name, kMenuTitle);
    ASSERT_TRUE(first.WaitForLine("ready")) << first.Output();

    // FindWindowA takes no mutex name, so the check by name comes first, in the same order as in
    // the peer's main.
    HANDLE existing = OpenMutexA(MUTEX_ALL_ACCESS, false, name.c_str());
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(ReleaseMutex(existing));
    EXPECT_TRUE(CloseHandle(existing));
    EXPECT_TRUE(Exists(MutexLockPath(name.c_str()))) << "closing a handle that does not hold leaves the name";

    EXPECT_EQ(FindWindowA(nullptr, "Trelvistano Zr.K Demo Msg"), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, kSplashTitle), nullptr);
    HWND window = FindWindowA(nullptr, kMenuTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsRemoteWindow(window));
    // Asking twice gives the same handle, so a remote window can be compared like a local one.
    EXPECT_EQ(FindWindowA(nullptr, kMenuTitle), window);

    EXPECT_TRUE(SetForegroundWindow(window));
    EXPECT_TRUE(first.WaitForLine(std::string("raised ") + kMenuTitle)) << first.Output();
    EXPECT_TRUE(ShowWindow(window, SW_SHOW));
    // The wait above used up the first "raised" line, so this one is met only by a second raise,
    // the one ShowWindow caused.
    EXPECT_TRUE(first.WaitForLine(std::string("raised ") + kMenuTitle)) << first.Output();
    EXPECT_FALSE(ShowWindow(window, SW_HIDE));
    EXPECT_EQ(backend_->raises.load(), 0) << "the other copy's window came forward, not ours";

    // This process's own window of the same title comes first.
    TForm* local = ShownForm(kMenuTitle);
    EXPECT_EQ(FindWindowA(nullptr, kMenuTitle), local);
    // Must go before the last lookup below, which would otherwise find this form in place of the
    // vanished remote window.
    delete local;

    first.CloseInput();
    EXPECT_EQ(first.WaitExit(), 0) << first.Output();
    EXPECT_EQ(FindWindowA(nullptr, kMenuTitle), nullptr);
    // The handle outlives the process it stood for; using it then simply fails.
    EXPECT_FALSE(SetForegroundWindow(window));
}

TEST_F(SingleInstanceTest, ASecondCopyBringsThisCopysWindowForward) {
    const std::string name = UniqueName("second");
    HANDLE held = HoldName(name);
    ASSERT_NE(held, nullptr);
    TForm* splash = ShownForm(kSplashTitle);
    TForm* other = ShownForm("other");
    // Checks the starting point: the splash is behind, so finding it at the back of the list later
    // proves that it was moved.
    ASSERT_EQ(Screen->Forms().back(), other);

    Peer second(name, "second");
    // The peer tries the message title first, gets no match, and then finds the splash, so this
    // also covers going on to the next title.
    EXPECT_EQ(second.WaitExit(true), 3) << second.Output();
    EXPECT_TRUE(second.Has(std::string("found ") + kSplashTitle)) << second.Output();
    EXPECT_TRUE(second.Has("foreground 1")) << second.Output();
    // The raise is posted to this main thread; the loop carries it out.
    EXPECT_TRUE(Application->RunUntil([&] { return backend_->raises.load() > 0; }, kDeadlineMs));
    // The raise reorders this process's own forms too, besides calling the backend.
    EXPECT_EQ(Screen->Forms().back(), splash);
    EXPECT_TRUE(CloseHandle(held));
}

TEST_F(SingleInstanceTest, ABusyFirstCopyMakesTheAnswerLateNeverStuck) {
    const std::string name = UniqueName("busy");
    Peer first(name, kMenuTitle);
    ASSERT_TRUE(first.WaitForLine("ready")) << first.Output();
    CloseHandle(OpenMutexA(MUTEX_ALL_ACCESS, false, name.c_str()));

    // The peer sleeps inside its timer handler, so its loop stands still while it goes on holding
    // the mutex.
    first.Send("busy 4000\n");
    // Waiting for this line makes sure the sleep has begun before the clock starts.
    ASSERT_TRUE(first.WaitForLine("busy")) << first.Output();
    const auto start = Clock::now();
    EXPECT_EQ(FindWindowA(nullptr, kMenuTitle), nullptr);
    const auto waited = Clock::now() - start;
    // More than 500 ms shows that the call did wait for an answer; less than 3500 ms shows that it
    // gave up by itself, since the first copy stays busy for 4000 ms.
    EXPECT_GT(waited, std::chrono::milliseconds(500));
    EXPECT_LT(waited, std::chrono::milliseconds(3500));

    ASSERT_TRUE(first.WaitForLine("idle")) << first.Output();
    // The lookup that ran out of time has spoiled nothing: the same question is answered once the
    // loop turns again.
    EXPECT_NE(FindWindowA(nullptr, kMenuTitle), nullptr);
    first.CloseInput();
    EXPECT_EQ(first.WaitExit(), 0) << first.Output();
}

// A client that connects to the socket at path and says nothing; -1 when it cannot connect.
int SilentConnection(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies the terminating zero as well, so path must be shorter than sun_path; the test of
    // names checks this for the paths used here.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking, so that a full backlog shows as EAGAIN and the deadline below counts; a
    // blocking connect would simply wait.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
    // A full backlog refuses for now (EAGAIN) until the server has accepted more.
    while (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EAGAIN || Clock::now() >= deadline) {
            ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The caller closes it.
    return fd;
}

TEST_F(SingleInstanceTest, SilentConnectionsHoldUpNoCopyThatAsks) {
    const std::string name = UniqueName("silent");
    HANDLE held = HoldName(name);
    ASSERT_NE(held, nullptr);
    ShownForm(kMenuTitle);
    const std::string socket = MutexSocketPath(name.c_str());

    // Ten clients that never ask, then more of them than the server keeps at once (the newest
    // take the places of the oldest silent ones); a few copies start meanwhile, side by side.
    for (const int silentCount : {10, 40}) {
        SCOPED_TRACE(std::to_string(silentCount) + " silent connections");
        std::vector<int> silent;
        for (int i = 0; i < silentCount; ++i) {
            silent.push_back(SilentConnection(socket));
            ASSERT_GE(silent.back(), 0);
        }
        // The count runs on through both rounds, so each round measures from its own start: with 3
        // raises after the first, the second waits for 6.
        const int raisesBefore = backend_->raises.load();
        std::vector<std::unique_ptr<Peer>> copies;
        for (int i = 0; i < 3; ++i)
            copies.push_back(std::make_unique<Peer>(name, "next"));
        // The copies run side by side although they are waited for in turn, because the loop
        // serves all of them during each wait.
        for (auto& copy : copies) {
            EXPECT_EQ(copy->WaitExit(true), 3) << copy->Output();
            EXPECT_TRUE(copy->Has(std::string("found ") + kMenuTitle)) << copy->Output();
            EXPECT_TRUE(copy->Has("foreground 1")) << copy->Output();
        }
        // A copy may have its answer and be gone before the posted raise has run here, so the loop
        // goes on until all three have arrived.
        EXPECT_TRUE(Application->RunUntil([&] { return backend_->raises.load() >= raisesBefore + 3; }, kDeadlineMs));
        for (const int fd : silent)
            ::close(fd);
    }
    EXPECT_TRUE(CloseHandle(held));
}

TEST_F(SingleInstanceTest, AMainThreadServingOnlyUrgentCallsStillAnswersAndRaises) {
    // As during a long handler that serves urgent calls between its steps.
    const std::string name = UniqueName("urgent");
    HANDLE held = HoldName(name);
    ASSERT_NE(held, nullptr);
    ShownForm(kMenuTitle);
    bool otherCallRan = false;
    // Posted before the peer starts, so it stands ahead of the peer's calls and would run first if
    // ServeUrgent took whatever is queued.
    MainThreadQueue::Instance().Post([&] { otherCallRan = true; });

    Peer second(name, "second");
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
    // Needs both the exit and the raise, which may come later than the exit. Breathe is not used
    // because its message loop could run the ordinary call too.
    while (!(second.ExitCode() && backend_->raises.load() > 0) && Clock::now() < deadline) {
        MainThreadQueue::Instance().ServeUrgent();
        second.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(second.ExitCode(), 3) << second.Output();
    EXPECT_TRUE(second.Has(std::string("found ") + kMenuTitle)) << second.Output();
    EXPECT_TRUE(second.Has("foreground 1")) << second.Output();
    EXPECT_EQ(backend_->raises.load(), 1);
    EXPECT_FALSE(otherCallRan) << "only urgent calls may run between a handler's steps";
    // Shows that the ordinary call was kept waiting and not dropped.
    MainThreadQueue::Instance().Serve();
    EXPECT_TRUE(otherCallRan);
    EXPECT_TRUE(CloseHandle(held));
}

TEST_F(SingleInstanceTest, AKilledFirstCopyDoesNotBlockTheNextStart) {
    const std::string name = UniqueName("killed");
    {
        Peer first(name, kMenuTitle);
        ASSERT_TRUE(first.WaitForLine("ready")) << first.Output();
        first.Kill();
    }
    // Killed, it removed nothing; its lock went with it.
    EXPECT_TRUE(Exists(MutexSocketPath(name.c_str())));
    // The lock file may still lie there; what counts is that no open file holds its lock, because
    // the kernel lets go of a flock when the process dies.
    EXPECT_FALSE(Locked(MutexLockPath(name.c_str())));

    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, false, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE held = CreateMutexA(nullptr, false, name.c_str());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // The stale socket was replaced: a further copy reaches this one.
    ShownForm(kMenuTitle);
    // This copy must go through the socket path the killed one used, so it finds the window only
    // if a live server now listens there.
    Peer next(name, "next");
    EXPECT_EQ(next.WaitExit(true), 3) << next.Output();
    EXPECT_TRUE(next.Has(std::string("found ") + kMenuTitle)) << next.Output();
    EXPECT_TRUE(ReleaseMutex(held));
    EXPECT_TRUE(CloseHandle(held));
}

// Starts two copies of the name at the same moment, rounds times: exactly one of them runs, the
// other sees it and ends. whileOneRuns is checked while the one runs.
void ExpectExactlyOneOfTwoRuns(const std::string& name, int rounds, const std::vector<std::string>& options = {},
                               const std::function<void()>& whileOneRuns = [] {}) {
    std::vector<std::string> racing = options;
    // Each copy stops at its read of stdin before it touches the mutex, which keeps the uneven
    // time of starting a process out of the race. A "go" sent early waits in the pipe.
    racing.push_back("--go");
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Peer a(name, "a", racing);
        Peer b(name, "b", racing);
        ASSERT_TRUE(a.Started() && b.Started());
        a.Send("go\n");
        b.Send("go\n");
        // Settled means running or ended; a copy that has done neither may still be on its way to
        // the mutex.
        auto settled = [](Peer& peer) { return peer.Has("ready") || peer.ExitCode().has_value(); };
        // a.WaitUntil reads only a, so b has to be polled inside the condition.
        ASSERT_TRUE(a.WaitUntil([&] {
            b.Poll();
            return settled(a) && settled(b);
        })) << a.Output() << " / " << b.Output();
        // Two unequal booleans mean exactly one is ready: both running and neither running fail
        // alike.
        ASSERT_NE(a.Has("ready"), b.Has("ready")) << a.Output() << " / " << b.Output();
        Peer& winner = a.Has("ready") ? a : b;
        Peer& loser = a.Has("ready") ? b : a;
        // Neither caption, "a" nor "b", is a title the loser looks for, so it finds no window and
        // still has to end with 3.
        EXPECT_EQ(loser.WaitExit(), 3) << loser.Output();
        // Runs while the winner surely holds the name, because its stdin is closed only
        // afterwards.
        whileOneRuns();
        winner.CloseInput();
        EXPECT_EQ(winner.WaitExit(), 0) << winner.Output();
    }
}

TEST_F(SingleInstanceTest, OfTwoCopiesStartingTogetherExactlyOneRuns) {
    // All ten rounds share one name, so each also starts on whatever the release of the round
    // before has left.
    ExpectExactlyOneOfTwoRuns(UniqueName("race"), 10);
}

TEST_F(SingleInstanceTest, CopiesTakingAndFreeingTheNameAtOnceNeverHoldItTogether) {
    // Every release removes the lock file while a newcomer may have it open: a lock won on the
    // removed file must not count.
    const std::string name = UniqueName("cycle");
    // Lies in the suite's folder, so a marker left by a failed run goes with the rest at
    // tear-down.
    const std::string marker = folder_ + "/" + name + ".held";
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 6; ++i)
        peers.push_back(std::make_unique<Peer>(name, "cycle", std::vector<std::string>{"--go", "--cycle", "2000", marker}));
    for (auto& peer : peers)
        peer->Send("go\n");
    // A peer that finds the name held skips that try, so the sum can be anywhere up to 6 * 2000 =
    // 12000 and only its being above zero is certain. Two holders at once would show as exit code
    // 7 instead.
    int wins = 0;
    for (auto& peer : peers) {
        EXPECT_EQ(peer->WaitExit(), 0) << peer->Output();
        if (const auto line = peer->LineStartingWith("wins "))
            wins += std::atoi(line->c_str() + 5);
    }
    EXPECT_GT(wins, 0);
}

TEST_F(SingleInstanceTest, NamesStayInsideTheFolderAndNeverShareAFile) {
    const std::string pid = std::to_string(::getpid());
    // Chosen to collide under a simple encoding: "a/b" and "a%2Fb" if only the slash were escaped,
    // and the two long runs of x if long names were just cut. The 200 slashes are the case where
    // escaping would lengthen a name most.
    const std::vector<std::string> names = {
        "../escape-" + pid, "a/b-" + pid, "a%2Fb-" + pid, "a.b-" + pid, "plain-" + pid,
        std::string(300, 'x') + pid, std::string(300, 'x') + pid + "y", std::string(200, '/') + pid,
    };
    const std::string folder = MutexFolder();
    ASSERT_EQ(folder, folder_);
    std::set<std::string> files;
    for (const std::string& name : names) {
        const std::string lock = MutexLockPath(name.c_str());
        const std::string socket = MutexSocketPath(name.c_str());
        // The last slash right after the folder means the file lies directly in it: for
        // "/tmp/si-test-" and six more characters, 19 in all, that slash has index 19.
        EXPECT_EQ(lock.rfind('/'), folder.size()) << lock;
        EXPECT_EQ(socket.rfind('/'), folder.size()) << socket;
        // Strictly less, so that the terminating zero fits too.
        EXPECT_LT(socket.size(), sizeof(sockaddr_un{}.sun_path)) << socket;
        files.insert(lock);
        files.insert(socket);
    }
    // A set drops duplicates, so 8 names must give 16 different paths.
    EXPECT_EQ(files.size(), names.size() * 2);

    // All the names are held at the same moment, so two that shared a lock would show as a failed
    // claim.
    std::vector<HANDLE> handles;
    for (const std::string& name : names) {
        EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, false, name.c_str()), nullptr) << name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << name;
        handles.push_back(CreateMutexA(nullptr, false, name.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << name;
    }
    for (const std::string& file : files)
        EXPECT_TRUE(Exists(file)) << file;
    // The suite's folder lies directly in /tmp, so "../escape-" taken literally would have put its
    // file here.
    for (const std::string& entry : FolderEntries("/tmp"))
        EXPECT_EQ(entry.find("escape-" + pid), std::string::npos) << entry;
    for (HANDLE handle : handles)
        EXPECT_TRUE(CloseHandle(handle));
    for (const std::string& file : files)
        EXPECT_FALSE(Exists(file)) << file;

    SetLastError(0);
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, false, ""), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// An environment variable set, or unset for null, for a scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name_(name) {
        // Copied into a string at once, because a later setenv or unsetenv may make getenv's
        // pointer invalid.
        if (const char* previous = std::getenv(name))
            previous_ = previous;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope() {
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the scope; the callers pass literals.
    const char* name_;
    // Empty when the variable was not set, which the destructor restores by unsetting it; a
    // variable set to an empty value is put back as such.
    std::optional<std::string> previous_;
};

// The places the folder choice looks at, in a scratch folder of their own that another account
// may pass through: a folder standing for /tmp (sticky and open, as /tmp is) and a cache home,
// named by XDG_CACHE_HOME for the scope.
class Places {
public:
    Places() {
        char pattern[] = "/tmp/si-folders-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        // Stays empty when mkdtemp fails, which is what the tests check before they use the paths.
        root = pattern;
        tmp = root + "/tmp";
        // Modes are given by chmod after mkdir because the umask trims what mkdir is asked for.
        // The cache home is named here but not made, so the folder choice has to make it along
        // with the folder inside.
        cacheHome = root + "/cache";
        ::chmod(root.c_str(), 0755);
        ::mkdir(tmp.c_str(), 0700);
        ::chmod(tmp.c_str(), 01777);
        SetTemporaryFolderForTesting(tmp);
        cache_.emplace("XDG_CACHE_HOME", cacheHome.c_str());
    }
    ~Places() {
        SetTemporaryFolderForTesting("");
        std::error_code ignored;
        // The error_code form reports a failure without throwing, which a destructor must not do.
        std::filesystem::remove_all(root, ignored);
    }
    Places(const Places&) = delete;
    Places& operator=(const Places&) = delete;

    // Takes the uid because a test run as root looks at the folder of the account its child
    // changes to.
    std::string TmpFolder(uid_t uid) const { return tmp + "/trelvistano-" + std::to_string(uid); }
    std::string CacheFolder() const { return cacheHome + "/trelvistano"; }

    std::string root, tmp, cacheHome;

private:
    // Optional because the path it needs is known only inside the constructor's body.
    std::optional<EnvScope> cache_;
};

// What can stand under a folder's name in place of a private folder of ours.
enum class Takeover { AnotherUsersFolder, Link, File, OpenFolder };

const char* Describe(Takeover how) {
    switch (how) {
    case Takeover::AnotherUsersFolder: return "another user's folder";
    case Takeover::Link: return "a link to a private folder of ours";
    case Takeover::File: return "a file";
    case Takeover::OpenFolder: return "a folder of ours with mode 0755";
    }
    return "";
}

// Expects nothing at path yet: each of the ways fails if something is there. On false, errno still
// tells why, and the callers print it.
bool TakeOver(const std::string& path, Takeover how) {
    switch (how) {
    case Takeover::AnotherUsersFolder:
        return ::mkdir(path.c_str(), 0700) == 0 && ::chown(path.c_str(), kOtherAccount, kOtherAccount) == 0;
    case Takeover::Link: {
        // The target is a folder that would pass by itself, so the link is the only reason left to
        // refuse it.
        const std::string target = path + "-target";
        return ::mkdir(target.c_str(), 0700) == 0 && ::symlink(target.c_str(), path.c_str()) == 0;
    }
    case Takeover::File: {
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        return fd >= 0 && ::close(fd) == 0;
    }
    case Takeover::OpenFolder:
        // chmod gives exactly 0755 whatever the umask is.
        return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), 0755) == 0;
    }
    return false;
}

// Why the folder choice passes over what TakeOver put at path.
std::string Problem(const std::string& path, Takeover how) {
    switch (how) {
    case Takeover::AnotherUsersFolder: return path + " belongs to another user (uid " + std::to_string(kOtherAccount) + ")";
    case Takeover::Link: return path + " is a symbolic link";
    case Takeover::File: return path + " is not a folder";
    case Takeover::OpenFolder: return path + " has mode 0755, not 0700";
    }
    return {};
}

// Nothing was written into what was taken over, and it is as it was.
void ExpectUntouched(const std::string& path, Takeover how) {
    struct stat info {};
    // lstat looks at the link itself; following it would show the folder behind it.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
    switch (how) {
    case Takeover::AnotherUsersFolder:
        EXPECT_EQ(info.st_uid, kOtherAccount);
        EXPECT_TRUE(FolderEntries(path).empty());
        break;
    case Takeover::Link:
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        // An entry here would mean that something was written through the link.
        EXPECT_TRUE(FolderEntries(path + "-target").empty());
        break;
    case Takeover::File:
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);
        break;
    case Takeover::OpenFolder:
        // The mode must still be 0755: a folder with the wrong mode is passed over, not put right.
        // The mask takes in the sticky and set-id bits too.
        EXPECT_EQ(info.st_mode & 07777, 0755u);
        EXPECT_TRUE(FolderEntries(path).empty());
        break;
    }
}

void ExpectPrivateFolder(const std::string& path) {
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << path;
    EXPECT_EQ(info.st_uid, ::getuid()) << path;
    EXPECT_EQ(info.st_mode & 07777, 0700u) << path;
}

// A runtime folder that will not do gives way to trelvistano-<uid> in /tmp, and that in turn to
// the cache folder; each is made 0700 under a umask that would leave it closed even to us, and
// the choice is said once.
void ExpectPassedOver(Takeover how) {
    // With true, the runtime folder is the one taken and the choice must fall on the temporary
    // folder; with false, no runtime folder is named, the temporary one is taken, and the cache
    // folder must follow.
    for (const bool runtimeDir : {true, false}) {
        SCOPED_TRACE(std::string(Describe(how)) + (runtimeDir ? " as XDG_RUNTIME_DIR" : " as /tmp/trelvistano-<uid>"));
        Places places;
        ASSERT_FALSE(places.root.empty());
        const std::string taken = runtimeDir ? places.root + "/runtime" : places.TmpFolder(::getuid());
        ASSERT_TRUE(TakeOver(taken, how)) << std::strerror(errno);
        EnvScope runtime("XDG_RUNTIME_DIR", runtimeDir ? taken.c_str() : nullptr);
        const std::string expected = runtimeDir ? places.TmpFolder(::getuid()) : places.CacheFolder();

        testing::internal::CaptureStderr();
        std::string folder, again;
        {
            // Under this umask mkdir with 0700 yields mode 0, so the folder ends up usable only if
            // its mode is set separately.
            UmaskScope closed(0777);
            folder = MutexFolder();
            // The second call must give the same folder without a second message.
            again = MutexFolder();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(folder, expected);
        EXPECT_EQ(again, expected);
        EXPECT_EQ(said, "Trelvistano Zr.K: keeping the one-copy lock in " + expected + ": " +
                            (runtimeDir ? "XDG_RUNTIME_DIR " : "") + Problem(taken, how) + "\n")
            << "one line, once";
        ExpectPrivateFolder(expected);

        testing::internal::CaptureStderr();
        // The kind and the pass go into the name, as in "-1r" for a link standing as the runtime
        // folder, so no two passes share a mutex.
        const std::string name = "SiTest-takenover-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(static_cast<int>(how)) + (runtimeDir ? "r" : "t");
        // The check and the claim as in HoldName, which is a member of the fixture and out of
        // reach for a free function.
        HANDLE held = OpenMutexA(MUTEX_ALL_ACCESS, false, name.c_str()) ? nullptr : CreateMutexA(nullptr, false, name.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once only";
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(Locked(MutexLockPath(name.c_str())));
        EXPECT_EQ(MutexLockPath(name.c_str()).rfind(expected + "/", 0), 0u) << MutexLockPath(name.c_str());
        // Looked at while the mutex is held, when files written into the wrong folder would still
        // be there.
        ExpectUntouched(taken, how);
        EXPECT_TRUE(CloseHandle(held));
    }
}

TEST_F(SingleInstanceTest, AFolderThatIsNotPrivateGivesWayToTheNext) {
    // The kind left out needs root and has a test of its own below.
    for (const Takeover how : {Takeover::Link, Takeover::File, Takeover::OpenFolder})
        ExpectPassedOver(how);

    // A runtime folder named by a relative path is not used either.
    Places places;
    EnvScope runtime("XDG_RUNTIME_DIR", "relative/folder");
    testing::internal::CaptureStderr();
    EXPECT_EQ(MutexFolder(), places.TmpFolder(::getuid()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Trelvistano Zr.K: keeping the one-copy lock in " + places.TmpFolder(::getuid()) +
                  ": XDG_RUNTIME_DIR relative/folder is not an absolute path\n");
}

TEST_F(SingleInstanceTest, AFolderOfAnotherUserGivesWayToTheNext) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder owned by another user";
    ExpectPassedOver(Takeover::AnotherUsersFolder);
}

TEST_F(SingleInstanceTest, WithTheTemporaryFolderTakenOverCopiesStillMeetAndOnlyOneRuns) {
    // As root, another user's folder; otherwise what a user can do without root: a link.
    const Takeover how = ::geteuid() == 0 ? Takeover::AnotherUsersFolder : Takeover::Link;
    SCOPED_TRACE(Describe(how));
    Places places;
    ASSERT_FALSE(places.root.empty());
    const std::string taken = places.TmpFolder(::getuid());
    ASSERT_TRUE(TakeOver(taken, how)) << std::strerror(errno);
    EnvScope runtime("XDG_RUNTIME_DIR", nullptr);
    const std::string name = UniqueName("meet");
    // The replacement for /tmp is set inside this process only, so peers have to be told by
    // option; the cache home reaches them through the environment.
    const std::vector<std::string> options = {"--tmp", places.tmp};
    ExpectExactlyOneOfTwoRuns(name, 5, options, [&] {
        // The path is spelled out instead of asked for, so it also pins the file name and shows
        // that separate processes settled on the cache folder.
        EXPECT_TRUE(Locked(places.CacheFolder() + "/trelvistano-mutex-" + name + ".lock"));
    });

    // A later start finds the running copy's window and brings it forward.
    Peer first(name, kMenuTitle, options);
    ASSERT_TRUE(first.WaitForLine("ready")) << first.Output();
    Peer second(name, "second", options);
    // No message loop is needed for this wait: the first peer answers the second, and this process
    // holds nothing.
    EXPECT_EQ(second.WaitExit(), 3) << second.Output();
    EXPECT_TRUE(second.Has(std::string("found ") + kMenuTitle)) << second.Output();
    EXPECT_TRUE(first.WaitForLine(std::string("raised ") + kMenuTitle)) << first.Output();
    first.CloseInput();
    EXPECT_EQ(first.WaitExit(), 0) << first.Output();
    ExpectUntouched(taken, how);
}

TEST_F(SingleInstanceTest, WithNoPrivateFolderTheCopyRunsWithoutTheLockAndSaysSo) {
    // A cache home the user may not write to. Root writes anywhere: as root, the copy runs as
    // another account, for which the permissions count.
    const bool asOther = ::geteuid() == 0;
    const uid_t uid = asOther ? kOtherAccount : ::getuid();
    Places places;
    ASSERT_FALSE(places.root.empty());
    ASSERT_TRUE(TakeOver(places.TmpFolder(uid), Takeover::File));
    // Without write permission for its owner, so the folder inside cannot be made and the last
    // choice fails too.
    ASSERT_EQ(::mkdir(places.cacheHome.c_str(), 0500), 0);
    if (asOther) {
        // The account must own it, so that the mode of 0500 is what decides.
        ASSERT_EQ(::chown(places.cacheHome.c_str(), uid, uid), 0);
    }
    EnvScope runtime("XDG_RUNTIME_DIR", nullptr);
    const std::string name = UniqueName("nofolder");
    // The steps return distinct numbers because they run in a child: run.status then names the
    // step that failed, and 0 means that all three passed.
    const ChildRun run = RunInChild(asOther, [&] {
        if (!MutexFolder().empty())
            return 1;
        // GetLastError is asked only after a null result, so the second half always judges the
        // call just made.
        if (OpenMutexA(MUTEX_ALL_ACCESS, false, name.c_str()) != nullptr || GetLastError() != ERROR_ACCESS_DENIED)
            return 2;
        if (CreateMutexA(nullptr, false, name.c_str()) != nullptr || GetLastError() != ERROR_ACCESS_DENIED)
            return 3;
        return 0;
    });
    EXPECT_EQ(run.status, 0) << run.err;
    // One line for all three calls, with the reasons in the order the folders were tried.
    EXPECT_EQ(run.err, "Trelvistano Zr.K: running without the one-copy lock: " + places.TmpFolder(uid) +
                           " is not a folder; " + places.CacheFolder() + " cannot be made: " +
                           std::strerror(EACCES) + "\n");
}

// Connects to path and asks FIND title, in a forked child; as another user when uid is given.
// The child's exit code: 1 answered yes, 2 answered no, 0 no answer, 3 could not connect.
int AskInChild(const std::string& path, const std::string& title, std::optional<uid_t> uid) {
    // The child leaves by _exit on every path, so the test framework's and the library's clean-up
    // does not run a second time in the copy.
    const pid_t child = ::fork();
    if (child == 0) {
        if (uid && !BecomeAccount(*uid))
            ::_exit(4);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        // A refused request may find the connection closed already (SIGPIPE is ignored here).
        const std::string request = "FIND " + title + "\n";
        if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            ::_exit(0);
        pollfd in{fd, POLLIN, 0};
        char answer = 0;
        // A connection closed without an answer also wakes poll, and read then returns 0, so a
        // refusal gives 0 without waiting out the 5 seconds.
        if (::poll(&in, 1, 5000) != 1 || ::read(fd, &answer, 1) != 1)
            ::_exit(0);
        ::_exit(answer == '1' ? 1 : 2);
    }
    if (child < 0)
        return -1;
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
    // Polled and not waited for, because the answer has to come from this process: blocking here
    // would stop the loop that serves the child's question.
    while (::waitpid(child, &status, WNOHANG) != child) {
        if (Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        Breathe(true);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SingleInstanceTest, OtherUsersGetNoAnswer) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to ask as another user";
    const std::string name = UniqueName("user");
    HANDLE held = HoldName(name);
    ASSERT_NE(held, nullptr);
    ShownForm(kMenuTitle);
    const std::string socket = MutexSocketPath(name.c_str());
    // Let the other user reach the socket, so that only the server's own check stands.
    ASSERT_EQ(::chmod(folder_.c_str(), 0711), 0);
    // Connecting to a socket file needs write permission on it, besides the right to pass through
    // its folder.
    ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);
    // The same question from the same user is answered, so the 0 below comes from who asks and not
    // from the request.
    EXPECT_EQ(AskInChild(socket, kMenuTitle, std::nullopt), 1);
    // 0 and not 3: the other user did connect, and got no answer.
    EXPECT_EQ(AskInChild(socket, kMenuTitle, kOtherAccount), 0);
    EXPECT_EQ(AskInChild(socket, kMenuTitle, std::nullopt), 1) << "the server goes on after a refusal";
    ::chmod(folder_.c_str(), 0700);
    EXPECT_TRUE(CloseHandle(held));
}

} // namespace
