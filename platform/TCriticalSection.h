#pragma once

#include <mutex>

// The class library's lock. Recursive: the thread holding it may enter again (a nested modal
// loop can re-enter a handler that holds it) and must leave as often as it entered.
class TCriticalSection {
public:
    TCriticalSection() = default;
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;

    // Blocks until the calling thread holds the lock.
    void Enter();
    // Gives back one Enter of the calling thread, which must hold the lock.
    void Leave();
    void Acquire() { Enter(); }
    void Release() { Leave(); }
    // Enters when that is possible without waiting; returns whether it did.
    bool TryEnter();

    // The standard names, so that std::lock_guard and std::scoped_lock can hold it.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mutex_;
};
