#include "TThread.h"

#include "MainThreadQueue.h"

#include <utility>
#include <vector>

namespace {

// Hands an exception to the message loop: the next Serve throws it.
void PostRethrow(std::exception_ptr error) {
    MainThreadQueue::Instance().Post([error] { std::rethrow_exception(error); });
}

}  // namespace

TThread::TThread(bool createSuspended) : control_(std::make_shared<Control>()) {
    control_->owner = this;
    if (createSuspended)
        return;
    // Starting here would let the new thread call Execute before the derived constructor has
    // finished (the object is not yet of its final type). The queued start runs after this
    // constructor's caller is done with it, and does nothing once the object is gone.
    state_ = State::StartPending;
    MainThreadQueue::Instance().Post([control = control_] {
        std::lock_guard lock(control->mutex);
        if (control->owner != nullptr && control->owner->state_ == State::StartPending)
            control->owner->StartLocked();
    });
}

TThread::~TThread() {
    bool started;
    {
        std::lock_guard lock(control_->mutex);
        control_->owner = nullptr;  // a start still queued now does nothing
        started = state_ == State::Started;
    }
    if (!started)
        return;
    Terminate();
    try {
        WaitFor();
    } catch (...) {
        // A posted call served while waiting threw; it belongs to the message loop.
        PostRethrow(std::current_exception());
    }
}

void TThread::Start() {
    std::lock_guard lock(control_->mutex);
    if (state_ != State::Started)
        StartLocked();
}

void TThread::StartLocked() {
    thread_ = std::thread([this] { Run(); });
    state_ = State::Started;
}

void TThread::Run() {
    // Nothing may leave this function: an exception escaping a thread ends the process.
    // Execute runs even when Terminate came first: the thread's work is Execute's to cut
    // short, and what it does on every way out (freeing, showing) must happen however early
    // the stop was.
    try {
        Execute();
    } catch (...) {
        fatal_ = std::current_exception();
    }
    if (OnTerminate) {
        try {
            Synchronize([this] { OnTerminate(this); });
        } catch (...) {
            if (!fatal_)
                fatal_ = std::current_exception();
        }
    }
    // Once finished_ is set the object may be deleted at any moment: read what is still needed
    // first, and touch nothing of it afterwards.
    const bool freeSelf = FreeOnTerminate;
    MainThreadQueue& queue = MainThreadQueue::Instance();
    finished_.store(true);
    if (freeSelf) {
        // Deleting here would make the destructor wait for (join) the very thread running it.
        queue.Post([this] { delete this; });
    }
    queue.Notify();
}

unsigned TThread::WaitFor() {
    {
        std::lock_guard lock(control_->mutex);
        if (state_ == State::StartPending)
            StartLocked();
        if (state_ != State::Started)
            return static_cast<unsigned>(ReturnValue);
    }
    MainThreadQueue& queue = MainThreadQueue::Instance();
    std::vector<std::exception_ptr> errors;
    if (queue.IsMainThread()) {
        // finished_ is checked before every sleep and the thread's last act is Notify(), which
        // WaitForWork remembers, so the end of the thread cannot be missed.
        while (!finished_.load()) {
            try {
                queue.Serve();
            } catch (...) {
                errors.push_back(std::current_exception());
                continue;
            }
            if (finished_.load())
                break;
            queue.WaitForWork(-1);
        }
    }
    Join();
    if (!errors.empty()) {
        for (std::size_t i = 1; i < errors.size(); ++i)
            PostRethrow(errors[i]);
        std::rethrow_exception(errors.front());
    }
    return static_cast<unsigned>(ReturnValue);
}

void TThread::Join() {
    std::lock_guard lock(joinMutex_);
    if (thread_.joinable())
        thread_.join();
}

std::exception_ptr TThread::FatalException() const {
    return finished_.load() ? fatal_ : nullptr;
}

AnsiString TThread::FatalExceptionMessage() const {
    const std::exception_ptr error = FatalException();
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown exception";
    }
}

void TThread::Synchronize(TThread*, std::function<void()> call) {
    MainThreadQueue::Instance().Synchronize(std::move(call));
}

void TThread::Synchronize(std::function<void()> call) {
    MainThreadQueue::Instance().Synchronize(std::move(call));
}
