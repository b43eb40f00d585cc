#include "MainThreadQueue.h"

#include <algorithm>
#include <chrono>
#include <utility>

MainThreadQueue& MainThreadQueue::Instance() {
    // Deliberately never deleted: workers may still queue or wait while static objects are
    // being destroyed at exit. The pointer keeps the object reachable for leak checkers.
    static MainThreadQueue* const instance = new MainThreadQueue();
    return *instance;
}

MainThreadQueue::MainThreadQueue() : mainThread_(std::this_thread::get_id()) {}

void MainThreadQueue::SetMainThread() {
    mainThread_.store(std::this_thread::get_id());
}

bool MainThreadQueue::IsMainThread() const {
    return mainThread_.load() == std::this_thread::get_id();
}

void MainThreadQueue::Synchronize(std::function<void()> call) {
    if (IsMainThread()) {
        call();
        return;
    }
    Waiter waiter;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Entry{std::move(call), &waiter});
    }
    workArrived_.notify_all();
    CallWakeHandler();
    std::unique_lock lock(mutex_);
    callDone_.wait(lock, [&] { return waiter.done; });
    if (waiter.error)
        std::rethrow_exception(waiter.error);
}

void MainThreadQueue::Post(std::function<void()> call) {
    Queue(Entry{std::move(call), nullptr, false});
}

void MainThreadQueue::PostUrgent(std::function<void()> call) {
    Queue(Entry{std::move(call), nullptr, true});
}

void MainThreadQueue::Queue(Entry entry) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(entry));
    }
    workArrived_.notify_all();
    CallWakeHandler();
}

bool MainThreadQueue::Serve() {
    if (!IsMainThread())
        return false;
    bool ran = false;
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                break;
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        ran = true;
        if (entry.waiter == nullptr) {
            entry.call();
            continue;
        }
        std::exception_ptr error;
        try {
            entry.call();
        } catch (...) {
            error = std::current_exception();
        }
        // The call's captures may refer to the worker's stack: drop them before the worker is
        // released and that stack goes away.
        entry.call = nullptr;
        {
            std::lock_guard lock(mutex_);
            entry.waiter->error = std::move(error);
            entry.waiter->done = true;
        }
        callDone_.notify_all();
    }
    return ran;
}

bool MainThreadQueue::ServeUrgent() {
    if (!IsMainThread())
        return false;
    bool ran = false;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex_);
            const auto urgent = std::find_if(queue_.begin(), queue_.end(), [](const Entry& e) { return e.urgent; });
            if (urgent == queue_.end())
                break;
            call = std::move(urgent->call);
            queue_.erase(urgent);
        }
        ran = true;
        call();
    }
    return ran;
}

void MainThreadQueue::SetWakeHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    wakeHandler_ = std::move(handler);
}

void MainThreadQueue::CallWakeHandler() {
    // Nothing may come out of here: Synchronize has already queued a pointer to its caller's
    // stack and must wait, and a finishing thread has nowhere to put an exception. A wake that
    // failed only leaves the main thread asleep until its next round.
    try {
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex_);
            handler = wakeHandler_;
        }
        // Called without the lock, so that the handler may take locks of its own (the
        // backend's event queue) in any order relative to ours.
        if (handler)
            handler();
    } catch (...) {
    }
}

bool MainThreadQueue::WaitForWork(int timeoutMs) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return !queue_.empty() || notified_; };
    if (timeoutMs < 0)
        workArrived_.wait(lock, ready);
    else
        workArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    notified_ = false;
    return !queue_.empty();
}

void MainThreadQueue::Notify() {
    {
        std::lock_guard lock(mutex_);
        notified_ = true;
    }
    workArrived_.notify_all();
    CallWakeHandler();
}
