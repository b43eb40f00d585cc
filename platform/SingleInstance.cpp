#include "SingleInstance.h"

#include "Files.h"
#include "MainThreadQueue.h"
#include "SocketRequest.h"
#include "TApplication.h"
#include "TForm.h"
#include "TScreen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A client gives up after this long and takes silence for "not found".
constexpr int kClientTimeoutMs = 2000;
// The server's wait for the main thread's answer: shorter than the client's patience, so a
// copy whose main thread is busy still answers "0" before the asking copy gives up.
constexpr int kLookupTimeoutMs = 1500;
// How long the server waits for a client's request line, and for a client to take its answer.
constexpr int kRequestTimeoutMs = 1000;
// The connections the server keeps open at once.
constexpr std::size_t kMaxConnections = 16;
constexpr std::size_t kMaxAnswer = 64;
// Keeps "<runtime folder>/<prefix><stem>.sock" within a socket address for the usual folders.
constexpr std::size_t kMaxStem = 64;
constexpr std::size_t kHashLength = 16;
const char* const kFilePrefix = "trelvistano-mutex-";

thread_local DWORD lastError = ERROR_SUCCESS;

// Owns one file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// ---- Folder and file names ----

// Why folder cannot hold the mutexes of this user; empty when it can. Only a real folder (a
// symbolic link is not followed) of ours that nobody else may enter will do: the lock files and
// sockets in it must be nobody else's to replace or to see. A folder that is missing is made
// first when make, 0700 whatever the umask; one that exists is never loosened or tightened.
std::string PrivateFolderProblem(const std::string& folder, bool make) {
    if (make) {
        if (::mkdir(folder.c_str(), 0700) == 0)
            ::chmod(folder.c_str(), 0700);
        else if (errno != EEXIST)
            return folder + " cannot be made: " + std::strerror(errno);
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return folder + " cannot be reached: " + std::strerror(errno);
    if (S_ISLNK(info.st_mode))
        return folder + " is a symbolic link";
    if (!S_ISDIR(info.st_mode))
        return folder + " is not a folder";
    if (info.st_uid != ::getuid())
        return folder + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    if ((info.st_mode & 0777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return folder + " has mode " + mode + ", not 0700";
    }
    return {};
}

// Guards the two below.
std::mutex& FolderMutex() {
    static std::mutex mutex;
    return mutex;
}

// Where trelvistano-<uid> is made: /tmp, or a test's own folder.
std::string& TemporaryFolder() {
    static std::string folder = "/tmp";
    return folder;
}

// The last line said about the folder choice, so that each is said once.
std::string& LastFolderReport() {
    static std::string line;
    return line;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : "; ") + part;
    return joined;
}

// $XDG_CACHE_HOME/trelvistano, or ~/.cache/trelvistano when that is unset or not absolute; empty
// when there is no home folder either.
std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base = cache && cache[0] == '/' ? std::string(cache) : HomeFolder();
    if (base.empty())
        return {};
    if (!(cache && cache[0] == '/'))
        base += "/.cache";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return (base == "/" ? std::string() : base) + "/trelvistano";
}

struct FolderChoice {
    std::string folder;      // empty when none will do
    std::string whyNotFirst; // what was wrong with the folders tried before, empty when nothing
};

// $XDG_RUNTIME_DIR when it is set and private; otherwise /tmp/trelvistano-<uid>, made when
// missing; otherwise the cache folder, made when missing. Another user who made
// /tmp/trelvistano-<uid> first (a folder, a link or a file) cannot keep this user's copies from
// finding each other: they meet in the cache folder.
FolderChoice ChooseMutexFolder() {
    std::vector<std::string> problems;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        std::string problem = runtime[0] != '/' ? std::string(runtime) + " is not an absolute path"
                                                : PrivateFolderProblem(runtime, false);
        if (problem.empty())
            return {runtime, {}};
        problems.push_back("XDG_RUNTIME_DIR " + problem);
    }
    std::string temporary;
    {
        std::lock_guard lock(FolderMutex());
        temporary = TemporaryFolder();
    }
    temporary += "/trelvistano-" + std::to_string(::getuid());
    std::string problem = PrivateFolderProblem(temporary, true);
    if (problem.empty())
        return {temporary, Joined(problems)};
    problems.push_back(problem);
    const std::string cache = CacheFolder();
    if (cache.empty()) {
        problems.push_back("there is no home folder for a cache folder");
    } else {
        const std::string base = cache.substr(0, cache.rfind('/'));
        const int made = base.empty() ? 0 : MakeFolders(base);
        problem = made != 0 ? cache + " cannot be made: " + std::strerror(made) : PrivateFolderProblem(cache, true);
        if (problem.empty())
            return {cache, Joined(problems)};
        problems.push_back(problem);
    }
    return {{}, Joined(problems)};
}

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool KeptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The name as a file name part: one-to-one, made of [A-Za-z0-9_%~-] only.
std::string FileStem(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : name) {
        if (KeptAsIs(c)) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    if (escaped.size() <= kMaxStem)
        return escaped;
    // '~' never comes out of the escaping, so a shortened stem cannot equal a whole one; the
    // hash of the whole name tells shortened ones apart.
    std::size_t keep = kMaxStem - 1 - kHashLength;
    while (keep > 0 && (escaped[keep - 1] == '%' || (keep >= 2 && escaped[keep - 2] == '%')))
        --keep;
    std::string stem = escaped.substr(0, keep) + '~';
    const std::uint64_t hash = Fnv1a(name);
    for (int shift = 60; shift >= 0; shift -= 4)
        stem += hex[(hash >> shift) & 15];
    return stem;
}

std::string MutexFile(const char* name, const char* suffix) {
    if (!name || !*name)
        return {};
    const std::string folder = MutexFolder();
    if (folder.empty())
        return {};
    return folder + "/" + kFilePrefix + FileStem(name) + suffix;
}

// ---- The lock ----

enum class LockResult { Taken, HeldElsewhere, Failed };

// Takes the lock file without waiting. A holder removes its file while it still holds the lock,
// so a lock won on a file that is no longer under the name is worthless: try the new file.
LockResult TryLock(const std::string& path, UniqueFd& lock) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd.Valid()) {
            if (errno == EINTR)
                continue;
            return LockResult::Failed;
        }
        int locked;
        do
            locked = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0)
            return errno == EWOULDBLOCK ? LockResult::HeldElsewhere : LockResult::Failed;
        struct stat opened {}, named {};
        if (::fstat(fd.Get(), &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            lock = std::move(fd);
            return LockResult::Taken;
        }
    }
    return LockResult::Failed;
}

// ---- Sockets ----

bool PeerIsUs(int fd) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::getuid();
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Waits until fd is ready for events or the deadline passes; true only for fd ready.
bool WaitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd ready{fd, events, 0};
        const int count = ::poll(&ready, 1, MsLeft(deadline));
        if (count < 0 && errno == EINTR)
            continue;
        return count > 0 && (ready.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

bool SendAll(int fd, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            data.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitReady(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// Reads one line (without its '\n'); nullopt on timeout, end of stream or an overlong line.
std::optional<std::string> ReadLine(int fd, std::size_t limit, Clock::time_point deadline) {
    std::string line;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            switch (TakeInLine(line, std::string_view(buffer, static_cast<std::size_t>(got)), limit)) {
            case LineIntake::Complete:
                return line;
            case LineIntake::TooLong:
                return std::nullopt;
            case LineIntake::Incomplete:
                continue;
            }
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitReady(fd, POLLIN, deadline))
            continue;
        return std::nullopt;
    }
}

// One request to the server at path, one answer line back; nullopt when the server cannot be
// reached, is not ours, or does not answer before the time is up.
std::optional<std::string> Ask(const std::string& path, const std::string& request, int timeoutMs) {
    sockaddr_un address;
    if (!SocketAddress(path, address))
        return std::nullopt;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid())
        return std::nullopt;
    for (;;) {
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        if (errno == EINTR)
            continue;
        // A full backlog: the server is working through other requests.
        if (errno == EAGAIN && MsLeft(deadline) > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (errno == EINPROGRESS && WaitReady(fd.Get(), POLLOUT, deadline)) {
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                break;
        }
        return std::nullopt;
    }
    if (!PeerIsUs(fd.Get()) || !SendAll(fd.Get(), request, deadline))
        return std::nullopt;
    return ReadLine(fd.Get(), kMaxAnswer, deadline);
}

// ---- The server ----

// Answers other copies' questions about this process's windows on a thread of its own. A
// connection carries one request line and gets one answer line:
//   "FIND <title>\n"  -> "1\n" when one of this process's forms or its application window has
//                        the title, "0\n" when not or when the main thread did not get to it in
//                        time;
//   "RAISE <title>\n" -> "1\n"; the window of that title is brought to the front by the main
//                        thread afterwards.
// Anything else (SocketRequest::Parse) gets "0\n"; a line longer than kMaxRequestLine and a
// connection from another user get nothing and are closed.
//
// Connections are served side by side: each has its own buffer and its own deadline, and all of
// them wait in one poll, so a client that connects and says nothing holds up nobody else. At
// most kMaxConnections are kept; a newcomer beyond that takes the place of the connection that
// has waited longest for its request line.
//
// The windows themselves are only touched on the main thread: a lookup is posted there as an
// urgent call and its answer awaited in the same poll, with a time limit, never with
// Synchronize, so a main thread that is busy (or is itself stopping this server) delays an
// answer but never deadlocks.
class WindowServer {
public:
    WindowServer() = default;
    WindowServer(const WindowServer&) = delete;
    WindowServer& operator=(const WindowServer&) = delete;
    ~WindowServer() { Stop(); }

    // Listens on path, replacing a stale socket file (only the holder of the name may). False
    // when no socket can be made there.
    bool Start(const std::string& path) {
        sockaddr_un address;
        if (!SocketAddress(path, address))
            return false;
        ::unlink(path.c_str());
        UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        channel_->answered = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!listener.Valid() || !stop.Valid() || !channel_->answered.Valid())
            return false;
        if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return false;
        ::chmod(path.c_str(), 0600);
        if (::listen(listener.Get(), 16) != 0) {
            ::unlink(path.c_str());
            return false;
        }
        path_ = path;
        listener_ = std::move(listener);
        stop_ = std::move(stop);
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    // Ends the thread (waking it from its wait), closes the connections, then removes the
    // socket file.
    void Stop() {
        if (!thread_.joinable())
            return;
        Signal(stop_.Get());
        thread_.join();
        connections_.clear();
        ::unlink(path_.c_str());
        listener_.Reset();
        stop_.Reset();
    }

private:
    // Where the main thread's lookups report; shared with the posted calls, which may run after
    // the server is gone.
    struct Channel {
        std::mutex mutex;
        // The lookups waited for, by request id; an answered one has its answer.
        std::map<std::uint64_t, std::optional<bool>> lookups;
        UniqueFd answered;  // signalled on every answer, to wake the server's poll
    };

    struct Connection {
        enum class Stage { Reading, LookingUp, Writing, Done };
        UniqueFd fd;
        Stage stage = Stage::Reading;
        std::string buffer;       // the request read so far, then the answer still to send
        std::uint64_t lookup = 0; // while LookingUp
        Clock::time_point deadline;
    };

    static void Signal(int eventFd) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof one);
    }

    static void Drain(int eventFd) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t got = ::read(eventFd, &count, sizeof count);
    }

    void Run() {
        std::vector<pollfd> fds;
        for (;;) {
            const bool room = connections_.size() < kMaxConnections || OldestReading() != connections_.end();
            fds.assign({{stop_.Get(), POLLIN, 0}, {channel_->answered.Get(), POLLIN, 0},
                        {room ? listener_.Get() : -1, POLLIN, 0}});
            // A connection waiting for the main thread is left out (a negative descriptor), so
            // that its client hanging up meanwhile cannot wake the poll over and over.
            for (const Connection& c : connections_) {
                const bool writing = c.stage == Connection::Stage::Writing;
                const bool polled = writing || c.stage == Connection::Stage::Reading;
                fds.push_back({polled ? c.fd.Get() : -1, static_cast<short>(writing ? POLLOUT : POLLIN), 0});
            }
            const int ready = ::poll(fds.data(), fds.size(), MsUntilFirstDeadline());
            if (ready < 0 && errno != EINTR)
                return;
            if (ready > 0 && fds[0].revents != 0)
                return;
            if (ready > 0 && fds[1].revents != 0)
                Drain(channel_->answered.Get());
            for (std::size_t i = 0; ready > 0 && i < connections_.size(); ++i)
                if (fds[i + 3].revents != 0)
                    Progress(connections_[i]);
            TakeAnswers();
            EndOverdue();
            std::erase_if(connections_, [](const Connection& c) { return c.stage == Connection::Stage::Done; });
            if (ready > 0 && (fds[2].revents & POLLNVAL) != 0)
                return;
            if (ready > 0 && fds[2].revents != 0)
                Accept();
        }
    }

    // The connection still waiting for its request that came first, or end().
    std::vector<Connection>::iterator OldestReading() {
        auto oldest = connections_.end();
        for (auto c = connections_.begin(); c != connections_.end(); ++c)
            if (c->stage == Connection::Stage::Reading && (oldest == connections_.end() || c->deadline < oldest->deadline))
                oldest = c;
        return oldest;
    }

    int MsUntilFirstDeadline() const {
        if (connections_.empty())
            return -1;
        Clock::time_point first = connections_.front().deadline;
        for (const Connection& c : connections_)
            first = std::min(first, c.deadline);
        // One more millisecond, so that the wake-up comes after the deadline, not just before.
        return MsLeft(first) + 1;
    }

    void Accept() {
        for (;;) {
            // Every place answering: the rest wait in the backlog.
            if (connections_.size() >= kMaxConnections && OldestReading() == connections_.end())
                return;
            UniqueFd fd(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!fd.Valid()) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;  // none left (EAGAIN), or out of descriptors for now
            }
            // Other users' programs get nothing, not even an answer.
            if (!PeerIsUs(fd.Get()))
                continue;
            if (connections_.size() >= kMaxConnections)
                connections_.erase(OldestReading());
            Connection c;
            c.fd = std::move(fd);
            c.deadline = Clock::now() + std::chrono::milliseconds(kRequestTimeoutMs);
            connections_.push_back(std::move(c));
            // The request is often there already.
            Progress(connections_.back());
        }
    }

    // Reads or writes what the connection's socket allows now.
    void Progress(Connection& c) {
        if (c.stage == Connection::Stage::Reading)
            Read(c);
        if (c.stage == Connection::Stage::Writing)
            Write(c);
    }

    void Read(Connection& c) {
        char buffer[512];
        for (;;) {
            const ssize_t got = ::recv(c.fd.Get(), buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0) {
                c.stage = Connection::Stage::Done;  // closed, or failed, before a whole line
                return;
            }
            switch (TakeInLine(c.buffer, std::string_view(buffer, static_cast<std::size_t>(got)), kMaxRequestLine)) {
            case LineIntake::Complete:
                Begin(c);
                return;
            case LineIntake::TooLong:
                c.stage = Connection::Stage::Done;
                return;
            case LineIntake::Incomplete:
                break;
            }
        }
    }

    void Write(Connection& c) {
        while (!c.buffer.empty()) {
            const ssize_t sent = ::send(c.fd.Get(), c.buffer.data(), c.buffer.size(), MSG_NOSIGNAL);
            if (sent > 0) {
                c.buffer.erase(0, static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            break;
        }
        c.stage = Connection::Stage::Done;
    }

    void Reply(Connection& c, std::string answer) {
        c.buffer = std::move(answer);
        c.stage = Connection::Stage::Writing;
        c.deadline = Clock::now() + std::chrono::milliseconds(kRequestTimeoutMs);
        Write(c);
    }

    // Answers the request in the connection's buffer, or starts the lookup that the answer waits
    // for.
    void Begin(Connection& c) {
        SocketRequest request = SocketRequest::Parse(c.buffer);
        switch (request.kind) {
        case SocketRequest::Kind::Find:
            c.lookup = StartLookup(std::move(request.title));
            c.stage = Connection::Stage::LookingUp;
            c.deadline = Clock::now() + std::chrono::milliseconds(kLookupTimeoutMs);
            return;
        case SocketRequest::Kind::Raise:
            MainThreadQueue::Instance().PostUrgent([title = std::move(request.title)] {
                if (HWND window = FindLocalWindow(title.c_str()))
                    SetForegroundWindow(window);
            });
            Reply(c, "1\n");
            return;
        case SocketRequest::Kind::Other:
            Reply(c, "0\n");
            return;
        }
    }

    std::uint64_t StartLookup(std::string title) {
        const std::uint64_t id = ++lastRequest_;
        {
            std::lock_guard lock(channel_->mutex);
            channel_->lookups[id];
        }
        MainThreadQueue::Instance().PostUrgent([channel = channel_, id, title = std::move(title)] {
            const bool found = FindLocalWindow(title.c_str()) != nullptr;
            {
                std::lock_guard lock(channel->mutex);
                const auto waiting = channel->lookups.find(id);
                if (waiting == channel->lookups.end())
                    return;  // given up on
                waiting->second = found;
            }
            Signal(channel->answered.Get());
        });
        return id;
    }

    // The connections whose lookups the main thread has answered get their answers.
    void TakeAnswers() {
        for (Connection& c : connections_) {
            if (c.stage != Connection::Stage::LookingUp)
                continue;
            std::optional<bool> found;
            {
                std::lock_guard lock(channel_->mutex);
                const auto lookup = channel_->lookups.find(c.lookup);
                if (lookup == channel_->lookups.end() || !lookup->second)
                    continue;
                found = lookup->second;
                channel_->lookups.erase(lookup);
            }
            Reply(c, *found ? "1\n" : "0\n");
        }
    }

    // A lookup not answered in time is answered "0"; a connection silent or unread past its
    // deadline is closed.
    void EndOverdue() {
        const auto now = Clock::now();
        for (Connection& c : connections_) {
            if (c.stage == Connection::Stage::Done || now < c.deadline)
                continue;
            if (c.stage == Connection::Stage::LookingUp) {
                {
                    std::lock_guard lock(channel_->mutex);
                    channel_->lookups.erase(c.lookup);
                }
                Reply(c, "0\n");
            } else {
                c.stage = Connection::Stage::Done;
            }
        }
    }

    std::string path_;
    UniqueFd listener_;
    UniqueFd stop_;
    std::thread thread_;
    std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
    // The server thread's only, and Stop's once the thread has ended.
    std::vector<Connection> connections_;
    std::uint64_t lastRequest_ = 0;
};

// ---- The process's handles, names and remote windows ----

struct HandleEntry {
    std::string name;
    bool holding = false;
};

// A name this process holds.
struct HeldName {
    UniqueFd lock;
    std::string lockPath;
    std::unique_ptr<WindowServer> server;
    std::uintptr_t handle = 0;
    // False between the OpenMutexA that took the name and the CreateMutexA that claims it.
    bool claimed = false;
    pid_t pid = 0;
};

struct RemoteWindow {
    std::string socketPath;
    std::string title;
};

struct State {
    std::mutex mutex;
    std::map<std::uintptr_t, HandleEntry> handles;
    std::uintptr_t lastHandle = 0;
    std::map<std::string, HeldName> held;
    // Names found held by another process, the latest last: whom FindWindowA asks.
    std::vector<std::string> heldElsewhere;
    std::vector<std::unique_ptr<RemoteWindow>> remoteWindows;
};

// Never destroyed: handles stay checkable while static objects go away at exit.
State& TheState() {
    static State* const state = new State();
    return *state;
}

HANDLE NewHandle(State& state, const std::string& name, bool holding) {
    // Multiples of four, as the system's handles are, and never reused.
    state.lastHandle += 4;
    state.handles[state.lastHandle] = HandleEntry{name, holding};
    return reinterpret_cast<HANDLE>(state.lastHandle);
}

void RememberHeldElsewhere(State& state, const std::string& name) {
    auto& names = state.heldElsewhere;
    std::erase(names, name);
    names.push_back(name);
}

// Takes the name for this process with the lock already won.
HeldName& Hold(State& state, const std::string& name, UniqueFd lock, const std::string& lockPath) {
    HeldName& held = state.held[name];
    held.lock = std::move(lock);
    held.lockPath = lockPath;
    held.pid = ::getpid();
    held.handle = reinterpret_cast<std::uintptr_t>(NewHandle(state, name, true));
    // The socket comes after the lock: whoever listens there holds the name.
    held.server = std::make_unique<WindowServer>();
    if (!held.server->Start(MutexSocketPath(name.c_str())))
        held.server.reset();
    std::erase(state.heldElsewhere, name);
    return held;
}

// Stops answering, removes the files while the lock still keeps others out, then unlocks.
void Unhold(State& state, const std::string& name) {
    const auto at = state.held.find(name);
    if (at == state.held.end())
        return;
    HeldName& held = at->second;
    if (held.pid == ::getpid()) {
        held.server.reset();
        ::unlink(held.lockPath.c_str());
        held.lock.Reset();
    } else {
        // A forked child: the server thread and the lock are the parent's business.
        (void)held.server.release();
        (void)held.lock.Release();
    }
    const auto handle = state.handles.find(held.handle);
    if (handle != state.handles.end())
        handle->second.holding = false;
    state.held.erase(at);
}

// Whatever is still held when the process exits normally is released, so its files go too.
struct ReleaseAtExit {
    ~ReleaseAtExit() {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        while (!state.held.empty())
            Unhold(state, state.held.begin()->first);
    }
} releaseAtExit;

enum class Opening { Open, Create };

HANDLE OpenOrCreate(Opening opening, const char* name) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const std::string key = name;
    const auto held = state.held.find(key);
    if (held != state.held.end()) {
        if (!held->second.claimed) {
            if (opening == Opening::Open) {
                lastError = ERROR_FILE_NOT_FOUND;
                return nullptr;
            }
            held->second.claimed = true;
            lastError = ERROR_SUCCESS;
            return reinterpret_cast<HANDLE>(held->second.handle);
        }
        lastError = opening == Opening::Open ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
        return NewHandle(state, key, false);
    }
    const std::string lockPath = MutexLockPath(name);
    UniqueFd lockFd;
    switch (lockPath.empty() ? LockResult::Failed : TryLock(lockPath, lockFd)) {
    case LockResult::Taken: {
        HeldName& taken = Hold(state, key, std::move(lockFd), lockPath);
        if (opening == Opening::Open) {
            lastError = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        taken.claimed = true;
        lastError = ERROR_SUCCESS;
        return reinterpret_cast<HANDLE>(taken.handle);
    }
    case LockResult::HeldElsewhere:
        RememberHeldElsewhere(state, key);
        lastError = opening == Opening::Open ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
        return NewHandle(state, key, false);
    case LockResult::Failed:
        break;
    }
    lastError = ERROR_ACCESS_DENIED;
    return nullptr;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

} // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }

HANDLE OpenMutexA(DWORD, bool, const char* name) {
    if (!name || !*name) {
        lastError = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    return OpenOrCreate(Opening::Open, name);
}

HANDLE CreateMutexA(SECURITY_ATTRIBUTES*, bool, const char* name) {
    if (!name || !*name) {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        lastError = ERROR_SUCCESS;
        return NewHandle(state, std::string(), false);
    }
    return OpenOrCreate(Opening::Create, name);
}

bool ReleaseMutex(HANDLE mutex) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const auto entry = state.handles.find(reinterpret_cast<std::uintptr_t>(mutex));
    if (entry == state.handles.end()) {
        lastError = ERROR_INVALID_HANDLE;
        return false;
    }
    if (!entry->second.holding) {
        lastError = ERROR_NOT_OWNER;
        return false;
    }
    Unhold(state, entry->second.name);
    lastError = ERROR_SUCCESS;
    return true;
}

bool CloseHandle(HANDLE handle) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const auto entry = state.handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (entry == state.handles.end()) {
        lastError = ERROR_INVALID_HANDLE;
        return false;
    }
    if (entry->second.holding)
        Unhold(state, entry->second.name);
    state.handles.erase(entry);
    lastError = ERROR_SUCCESS;
    return true;
}

std::string MutexFolder() {
    const FolderChoice choice = ChooseMutexFolder();
    std::string line;
    if (!choice.whyNotFirst.empty())
        line = (choice.folder.empty() ? std::string("running without the one-copy lock: ")
                                      : "keeping the one-copy lock in " + choice.folder + ": ") +
               choice.whyNotFirst;
    std::lock_guard lock(FolderMutex());
    if (line != LastFolderReport() && !line.empty()) {
        std::fprintf(stderr, "Trelvistano Zr.K: %s\n", line.c_str());
        std::fflush(stderr);
    }
    LastFolderReport() = line;
    return choice.folder;
}

void SetTemporaryFolderForTesting(const std::string& folder) {
    std::lock_guard lock(FolderMutex());
    TemporaryFolder() = folder.empty() ? "/tmp" : folder;
}

std::string MutexLockPath(const char* name) { return MutexFile(name, ".lock"); }

std::string MutexSocketPath(const char* name) { return MutexFile(name, ".sock"); }

HWND FindLocalWindow(const char* title) {
    if (!title)
        return nullptr;
    for (TForm* form : Screen->Forms())
        if (std::strcmp(form->Caption().c_str(), title) == 0)
            return form;
    if (Application->Title() == title)
        return Application->Handle();
    return nullptr;
}

HWND FindRemoteWindow(const char* title) {
    if (!title || HasLineBreak(title))
        return nullptr;
    State& state = TheState();
    std::vector<std::string> names;
    {
        std::lock_guard lock(state.mutex);
        names.assign(state.heldElsewhere.rbegin(), state.heldElsewhere.rend());
    }
    const std::string request = std::string("FIND ") + title + "\n";
    for (const std::string& name : names) {
        const std::string socketPath = MutexSocketPath(name.c_str());
        if (Ask(socketPath, request, kClientTimeoutMs) != "1")
            continue;
        std::lock_guard lock(state.mutex);
        for (const auto& window : state.remoteWindows)
            if (window->socketPath == socketPath && window->title == title)
                return window.get();
        state.remoteWindows.push_back(std::make_unique<RemoteWindow>(RemoteWindow{socketPath, title}));
        return state.remoteWindows.back().get();
    }
    return nullptr;
}

bool IsRemoteWindow(HWND window) {
    if (!window)
        return false;
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    for (const auto& remote : state.remoteWindows)
        if (remote.get() == window)
            return true;
    return false;
}

bool RaiseRemoteWindow(HWND window) {
    std::string socketPath, title;
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        const RemoteWindow* found = nullptr;
        for (const auto& remote : state.remoteWindows)
            if (remote.get() == window)
                found = remote.get();
        if (!found)
            return false;
        socketPath = found->socketPath;
        title = found->title;
    }
    return Ask(socketPath, "RAISE " + title + "\n", kClientTimeoutMs) == "1";
}
