#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

// Checks run in a forked child process, as this user or as another account, for what root would
// pass by its privilege.

// An unprivileged account.
constexpr uid_t kOtherAccount = 65534;

// In a forked child: becomes the account (its uid as the group, no supplementary groups); false
// when it cannot. Only system calls, so it is safe after a fork of a process with threads.
bool BecomeAccount(uid_t account);

struct ChildRun {
    int status; // check's result; -1 when the child did not exit
    std::string err;
};

// Runs check in a child process, as kOtherAccount when asOther, and gives its result and what it
// wrote to stderr.
ChildRun RunInChild(bool asOther, const std::function<int()>& check);

// The umask for a scope.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask);
    ~UmaskScope();
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};
