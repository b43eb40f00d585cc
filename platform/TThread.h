#pragma once

#include "AnsiString.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The class library's worker thread: derive, put the work in Execute, start it.
//
// Starting. A thread created suspended runs only once Start() (or Resume()) is called. One
// created with createSuspended false starts as soon as its construction is complete, which the
// base constructor cannot see: the start is queued for the main thread and happens at the next
// MainThreadQueue::Serve (every round of the message loop, and any WaitFor on the main thread).
// A derived class that wants its thread running the moment it is constructed passes true and
// calls Start() last thing in its own constructor.
//
// Stopping. Terminate() only raises the Terminated() flag; Execute is expected to look at it
// and return. A started thread always runs Execute, also when it was terminated before it
// began (before its queued start, or between Start and the new thread's first step): Execute
// then sees Terminated() from its first line and does only what it does on every way out.
//
// Destruction. The destructor of a thread that was started and is still running calls
// Terminate() and WaitFor(). It runs after the derived class's destructor, though, when the
// derived part of the object is already gone. So a derived class whose thread can still be
// running when it is destroyed calls Terminate(); WaitFor(); in its own destructor whenever its
// Execute uses the derived class's members, or the thread may not have entered Execute yet
// (the call of Execute itself needs the whole object). A thread that never started is simply
// discarded.
//
// Fields such as FreeOnTerminate and OnTerminate are set before the thread starts.
class TThread {
public:
    explicit TThread(bool createSuspended);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread that has not started yet; does nothing for one already started.
    void Start();
    void Resume() { Start(); }

    // Asks Execute to finish, from any thread.
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }

    // Blocks until the thread has ended (Execute returned, OnTerminate ran) and returns
    // ReturnValue. On the main thread it keeps serving the MainThreadQueue meanwhile, so that a
    // thread waiting in Synchronize, as every thread does for OnTerminate, can finish. When a
    // posted call served during the wait throws, WaitFor still waits for the thread, then
    // throws that exception (any further ones go back to the queue for the message loop).
    // A thread whose start is still queued is started here; one that was never started is not
    // waited for. Not for FreeOnTerminate threads, which may be gone by the time it returns.
    unsigned WaitFor();

    // True once the thread has ended.
    bool Finished() const { return finished_.load(); }

    // The exception that left Execute (or OnTerminate), caught at the thread's edge so that it
    // never ends the process; null while the thread runs or when none was thrown.
    std::exception_ptr FatalException() const;
    // FatalException's message (what() of a std::exception); empty when there is none.
    AnsiString FatalExceptionMessage() const;

    // Runs call on the main thread and waits for it (MainThreadQueue::Synchronize). The thread
    // argument only names the caller, as in the class library; it may be null.
    static void Synchronize(TThread* thread, std::function<void()> call);

    // When true, the object deletes itself once the thread has ended. The delete is posted to
    // the main thread, so destructors run there, with the next Serve.
    bool FreeOnTerminate = false;
    // Called on the main thread, through Synchronize, once Execute has returned.
    std::function<void(TThread* sender)> OnTerminate;

protected:
    // The thread's work. Exceptions it lets out are caught and kept in FatalException.
    virtual void Execute() = 0;
    void Synchronize(std::function<void()> call);

    // Execute's result, returned by WaitFor.
    int ReturnValue = 0;

private:
    // Shared with a queued start, which must find out whether the object still exists.
    struct Control {
        std::mutex mutex;
        TThread* owner = nullptr;  // null once destruction has begun
    };
    enum class State { Suspended, StartPending, Started };

    void StartLocked();  // with control_->mutex held
    void Run();
    void Join();
    unsigned WaitForImpl();

    std::shared_ptr<Control> control_;
    State state_ = State::Suspended;  // guarded by control_->mutex
    std::thread thread_;              // written once, in StartLocked
    std::mutex joinMutex_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr fatal_;  // written by the thread before finished_ is set
};
