/*
 * Runs a check in a forked child and brings back its exit status and stderr, so that a change of
 * account stays out of the parent.
 */
#include "ChildProcess.h"

#include <cerrno>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

bool BecomeAccount(uid_t account) {
    // The raw calls: glibc's wrappers would ask every thread of the parent to change too.
    return ::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setresgid, account, account, account) == 0 &&
           ::syscall(SYS_setresuid, account, account, account) == 0;
}

ChildRun RunInChild(bool asOther, const std::function<int()>& check) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {-1, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[1]);
        if (asOther && !BecomeAccount(kOtherAccount))
            _exit(100);
        int status = 101;
        try {
            status = check();
        } catch (...) {
        }
        _exit(status);
    }
    // While the parent held this end open, read would never report the end of the stream.
    close(pipeFds[1]);
    std::string err;
    char buffer[4096];
    // Reads to the end before waitpid; a child blocked on a full pipe would never exit.
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        err.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {-1, err};
    return {WEXITSTATUS(status), err};
}

UmaskScope::UmaskScope(mode_t mask) : previous_(umask(mask)) {}

UmaskScope::~UmaskScope() { umask(previous_); }
