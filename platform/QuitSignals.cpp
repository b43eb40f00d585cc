#include "QuitSignals.h"

#include "MainThreadQueue.h"
#include "TApplication.h"

#include <mutex>
#include <thread>

#include <pthread.h>
#include <signal.h>

namespace {

sigset_t QuitSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

void Unblock() {
    const sigset_t set = QuitSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace

void QuitSignals::Block() {
    const sigset_t set = QuitSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A child process (a message box, a program it starts) has no signal thread: it takes
    // them as usual.
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(nullptr, nullptr, Unblock); });
}

void QuitSignals::Start() {
    static std::once_flag started;
    std::call_once(started, [] {
        // The thread lives as long as the process; a signal after the loop has ended queues a
        // call that nobody runs.
        std::thread([] {
            const sigset_t set = QuitSet();
            for (;;) {
                int signal = 0;
                if (sigwait(&set, &signal) != 0)
                    continue;
                // Urgent: a handler that keeps the main thread for seconds ends on it too.
                MainThreadQueue::Instance().PostUrgent([] { Application->Quit(); });
            }
        }).detach();
    });
}
