#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// The one way for worker threads to get work done on the main thread, where everything that
// touches forms, controls and the screen must run.
//
// Workers hand calls in with Synchronize (and wait for them) or Post (and go on). The main
// thread runs them in Serve, which the message loop calls on every round; a loop sleeping in the
// window system's event wait is woken through the wake handler, one without a window system
// sleeps in WaitForWork. Calls run in the order they were handed in.
//
// A few calls must not wait for a long handler to end (a quit, another copy's question about
// the windows): those are posted with PostUrgent, and a handler that keeps the main thread for
// seconds runs them between its steps with ServeUrgent. Serve runs them in order with the rest.
class MainThreadQueue {
public:
    // The process-wide queue. It is never destroyed, so threads still running while the
    // process exits never touch a dead object.
    static MainThreadQueue& Instance();

    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Makes the calling thread the main thread. Until the first call, the thread that first
    // asked for Instance() counts as main.
    void SetMainThread();
    bool IsMainThread() const;

    // Runs call on the main thread and returns once it has run. On the main thread itself the
    // call runs at once. From any other thread the call is queued, the main thread is woken, and
    // the caller blocks, with no time limit, until Serve has run it; whatever the call throws is
    // caught on the main thread and thrown again here, in the caller.
    void Synchronize(std::function<void()> call);

    // Queues call for the main thread and returns at once. What it throws comes out of the
    // Serve that runs it, into the message loop.
    void Post(std::function<void()> call);

    // Queues a call that may also run between the steps of a long handler (ServeUrgent). Such
    // a call must leave alone what a handler may be in the middle of: it may end the program,
    // look at the forms or bring the window forward, nothing more.
    void PostUrgent(std::function<void()> call);

    // Main thread only (elsewhere it runs nothing and returns false): runs the queued calls,
    // including those queued meanwhile, until none is left. Returns true when any ran. A posted
    // call's exception ends the round and leaves the calls after it queued for the next one.
    // Calls may serve again themselves (nested modal loops).
    bool Serve();

    // Main thread only: runs the queued urgent calls, including those queued meanwhile, and
    // leaves every other call queued in its place. Returns true when any ran. For a handler
    // that keeps the main thread busy; exceptions leave as from Serve.
    bool ServeUrgent();

    // handler is called, from whichever thread queued, every time a call is queued and on every
    // Notify, so that a loop sleeping in the window system's event wait wakes up. An empty
    // function removes it. The handler must not queue anything itself (that would call it
    // again); anything it throws is dropped.
    void SetWakeHandler(std::function<void()> handler);

    // Sleeps until a call is queued, Notify() is called, or timeoutMs passes (negative: no
    // limit); returns at once when a call is already queued or a Notify came since the last
    // wait. Returns true when a call is waiting to be served.
    bool WaitForWork(int timeoutMs);

    // Wakes WaitForWork (and the wake handler) without queueing anything: a thread finishing.
    void Notify();

private:
    MainThreadQueue();

    // The state of one Synchronize call, on the waiting worker's stack.
    struct Waiter {
        bool done = false;
        std::exception_ptr error;
    };
    struct Entry {
        std::function<void()> call;
        Waiter* waiter = nullptr;  // null for posted calls
        bool urgent = false;
    };

    void Queue(Entry entry);

    void CallWakeHandler();

    std::atomic<std::thread::id> mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable workArrived_;  // WaitForWork sleeps on it
    std::condition_variable callDone_;     // Synchronize callers sleep on it
    std::deque<Entry> queue_;
    bool notified_ = false;
    std::function<void()> wakeHandler_;
};
