#include "Exception.h"
#include "MainThreadQueue.h"
#include "TCriticalSection.h"
#include "TThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Generous, so that a loaded machine running sanitizers never trips them; they only turn a
// deadlock into a failure instead of a hang.
constexpr auto kDeadline = 30s;

// Ends the process with a message if it is still alive when the deadline passes: for the calls
// that have no time limit of their own (WaitFor, Enter), where a deadlock would otherwise hang
// the run.
class Watchdog {
public:
    // Only the pointer is kept, so the text must outlive the watchdog; the callers pass string
    // literals.
    explicit Watchdog(const char* what, Clock::duration deadline = kDeadline)
        : what_(what), deadline_(deadline), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            // The flag changes under the mutex so that it cannot slip in between Watch testing it
            // and going to sleep. Otherwise the notify could be missed and the join would last
            // until the deadline.
            std::lock_guard lock(mutex_);
            dismissed_ = true;
        }
        dismiss_.notify_all();
        thread_.join();
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        // The predicate form ignores spurious wakeups and returns at once if the watchdog was
        // dismissed before this thread got here. It yields false only when the deadline passed
        // with the flag still unset.
        if (!dismiss_.wait_for(lock, deadline_, [this] { return dismissed_; })) {
            std::fprintf(stderr, "Deadlock: %s did not return within the deadline\n", what_);
            // The blocked call cannot be interrupted from here, so ending the whole process is the
            // only way to get the run moving.
            std::abort();
        }
    }

    const char* what_;
    Clock::duration deadline_;
    std::mutex mutex_;
    std::condition_variable dismiss_;
    bool dismissed_ = false;
    // Declared last because members are initialized in this order: the thread starts running Watch
    // at once and needs the mutex, the condition variable and the flag to exist already.
    std::thread thread_;
};

// Serves the main-thread queue until done() holds; false when the deadline passed first.
bool ServeUntil(const std::function<bool()>& done) {
    MainThreadQueue& queue = MainThreadQueue::Instance();
    const auto deadline = Clock::now() + kDeadline;
    for (;;) {
        queue.Serve();
        // Tested before the deadline, so a condition that became true in the last round still
        // counts as success. An exception from a posted call leaves through Serve and ends the
        // loop.
        if (done())
            return true;
        if (Clock::now() > deadline)
            return false;
        // The wait is kept short because done() often depends on a flag that a worker sets without
        // waking the queue. At worst the flag is noticed one timeout later.
        queue.WaitForWork(10);
    }
}

// Waits, without serving, until done() holds; false when the deadline passed first.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + kDeadline;
    // Because nothing is served here, done() must not depend on a queued call having run. Tests
    // use this to reach a state where a call is known to be still waiting in the queue.
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A thread whose Execute is a function, with the protected parts opened for the tests. Its
// destructor stops the thread itself because body_ is needed until Execute returns.
class FunctionThread : public TThread {
public:
    explicit FunctionThread(std::function<void(FunctionThread&)> body, bool createSuspended = true)
        : TThread(createSuspended), body_(std::move(body)) {}
    // The members of this class are destroyed before the base destructor runs, so leaving the stop
    // to TThread would destroy body_ while Execute may still be inside it. For a thread that was
    // never started, WaitFor returns without waiting.
    ~FunctionThread() override {
        Terminate();
        WaitFor();
    }

    using TThread::ReturnValue;
    using TThread::Synchronize;

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(FunctionThread&)> body_;
};

// Makes the thread running the test the main thread and puts a time limit on the whole test. That
// limit is three times kDeadline, 90 seconds, so that the more specific checks inside a test
// normally report first.
class Thread : public ::testing::Test {
protected:
    void SetUp() override {
        watchdog_ = std::make_unique<Watchdog>("the test", 3 * kDeadline);
        MainThreadQueue::Instance().SetMainThread();
    }
    void TearDown() override {
        MainThreadQueue& queue = MainThreadQueue::Instance();
        // Goes first because the handlers installed by tests capture locals of a test body that
        // has already returned.
        queue.SetWakeHandler(nullptr);
        // Leave nothing queued for the next test, whatever this one left behind.
        for (;;) {
            // A posted call that throws ends the Serve round but is itself used up, so trying
            // again makes progress until Serve reports that nothing was left.
            try {
                if (!queue.Serve())
                    break;
            } catch (...) {
            }
        }
        queue.WaitForWork(0);  // forget a pending Notify
        // Dismissed last, so that the draining above is still under the time limit.
        watchdog_.reset();
    }

private:
    std::unique_ptr<Watchdog> watchdog_;
};

// ---- MainThreadQueue -------------------------------------------------------------------------

TEST_F(Thread, SynchronizeRunsTheCallOnTheMainThreadAndReturnsAfterIt) {
    MainThreadQueue& queue = MainThreadQueue::Instance();
    std::atomic<int> wakes{0};
    queue.SetWakeHandler([&] { ++wakes; });

    int value = 0;  // plain on purpose: only the main thread may write it
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    int seenByWorker = -1;
    std::thread worker([&] {
        queue.Synchronize([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        });
        // Reading the plain int here is sound only if Synchronize returns after the call has
        // finished and its writes are visible to the worker.
        seenByWorker = value;
        returned = true;
    });

    // The worker queues, wakes us and then waits: nothing has run before we serve.
    EXPECT_TRUE(WaitUntil([&] { return wakes.load() > 0; }));
    // Gives a Synchronize that wrongly returns early the time to set the flag before it is
    // checked.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(returned.load());
    EXPECT_TRUE(queue.WaitForWork(0));

    EXPECT_TRUE(queue.Serve());
    EXPECT_TRUE(ServeUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(seenByWorker, 42);
    EXPECT_FALSE(queue.Serve());
}

TEST_F(Thread, SynchronizeOnTheMainThreadRunsAtOnceAndOnlyTheMainThreadServes) {
    MainThreadQueue& queue = MainThreadQueue::Instance();
    bool ran = false;
    queue.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(queue.Serve());  // nothing was queued
    EXPECT_TRUE(queue.IsMainThread());

    std::atomic<bool> postedRan{false};
    queue.Post([&] { postedRan = true; });
    bool workerIsMain = true;
    bool workerServed = true;
    // The temporary thread is joined in the same statement, so both plain bools are settled before
    // they are read. They start out as true, so the expectations hold only if the worker really
    // stored false.
    std::thread([&] {
        workerIsMain = queue.IsMainThread();
        workerServed = queue.Serve();
    }).join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_FALSE(workerServed);
    EXPECT_FALSE(postedRan.load());
    EXPECT_TRUE(queue.Serve());
    EXPECT_TRUE(postedRan.load());
}

TEST_F(Thread, AnExceptionInASynchronizedCallIsThrownAgainInTheWorker) {
    MainThreadQueue& queue = MainThreadQueue::Instance();
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const std::vector<Case> cases = {
        {[] { throw std::runtime_error("standard"); }, "standard"},
        {[] { throw EReadError("class library"); }, "class library"},
    };
    for (const Case& c : cases) {
        std::atomic<bool> done{false};
        std::string caught;
        // Stays false if the exception arrives as some other type and lands in the catch-all, so a
        // call that lost the type on its way between the threads fails even if the text survived.
        bool keptType = false;
        std::thread worker([&] {
            try {
                queue.Synchronize(c.call);
            } catch (const EReadError& e) {
                keptType = true;
                caught = e.what();
            } catch (const std::runtime_error& e) {
                keptType = true;
                caught = e.what();
            } catch (...) {
                caught = "?";
            }
            done = true;
        });
        // The main thread's Serve keeps the exception to itself.
        bool served = false;
        EXPECT_NO_THROW(served = ServeUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_TRUE(served);
        EXPECT_TRUE(keptType) << c.message;
        EXPECT_EQ(caught, c.message);
    }
}

TEST_F(Thread, PostedCallsRunInOrderAndTheirExceptionsLeaveServe) {
    MainThreadQueue& queue = MainThreadQueue::Instance();
    std::vector<int> order;
    queue.Post([&] {
        order.push_back(1);
        queue.Post([&] { order.push_back(3); });  // queued while serving: same round
    });
    queue.Post([&] { order.push_back(2); });
    // The first call appends 1 and queues the call for 3 behind the one for 2 that is already
    // waiting, so a single round gives 1, 2, 3.
    EXPECT_TRUE(queue.Serve());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    queue.Post([] { throw std::runtime_error("posted"); });
    queue.Post([&] { order.push_back(4); });
    EXPECT_THROW(queue.Serve(), std::runtime_error);
    EXPECT_EQ(order.size(), 3u);  // the call after the throw waits for the next round
    EXPECT_TRUE(queue.Serve());
    EXPECT_EQ(order.back(), 4);
}

TEST_F(Thread, ServeUrgentRunsOnlyTheUrgentCallsAndServeRunsEverythingInOrder) {
    MainThreadQueue& queue = MainThreadQueue::Instance();
    std::vector<std::string> ran;
    auto record = [&](const char* name) { return [&ran, name] { ran.push_back(name); }; };
    queue.Post(record("post 1"));
    queue.PostUrgent([&] {
        ran.push_back("urgent 1");
        queue.PostUrgent(record("urgent 3"));  // queued while serving: same round
    });
    queue.Post(record("post 2"));
    queue.PostUrgent(record("urgent 2"));

    // Elsewhere than on the main thread nothing runs.
    bool servedElsewhere = true;
    std::thread([&] { servedElsewhere = queue.ServeUrgent(); }).join();
    EXPECT_FALSE(servedElsewhere);
    EXPECT_TRUE(ran.empty());

    EXPECT_TRUE(queue.ServeUrgent());
    EXPECT_EQ(ran, (std::vector<std::string>{"urgent 1", "urgent 2", "urgent 3"}));
    EXPECT_FALSE(queue.ServeUrgent());
    EXPECT_EQ(ran.size(), 3u);

    // The other calls kept their places; Serve runs urgent calls with them, in posting order.
    queue.PostUrgent(record("urgent 4"));
    EXPECT_TRUE(queue.Serve());
    EXPECT_EQ(ran, (std::vector<std::string>{"urgent 1", "urgent 2", "urgent 3", "post 1", "post 2", "urgent 4"}));

    // A synchronized call is not urgent: it waits for Serve.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        queue.Synchronize(record("synchronized"));
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return queue.WaitForWork(0); }));
    EXPECT_FALSE(queue.ServeUrgent());
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(ServeUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(ran.back(), "synchronized");
}

TEST_F(Thread, AWakeHandlerThatThrowsLeavesQueueingIntact) {
    MainThreadQueue& queue = MainThreadQueue::Instance();
    std::atomic<int> wakes{0};
    // Stands for a wake that fails. The call must stay queued and the exception must not reach
    // whoever queued it, which is checked for Post, Notify and Synchronize in turn.
    queue.SetWakeHandler([&] {
        ++wakes;
        throw std::runtime_error("no event queue");
    });
    bool posted = false;
    EXPECT_NO_THROW(queue.Post([&] { posted = true; }));
    EXPECT_NO_THROW(queue.Notify());

    int synchronized = 0;
    std::atomic<bool> done{false};
    // Starts as true and is cleared only after Synchronize returned normally, so a worker that
    // caught something is told apart from one that succeeded.
    bool workerThrew = true;
    std::thread worker([&] {
        try {
            queue.Synchronize([&] { ++synchronized; });
            workerThrew = false;
        } catch (...) {
        }
        done = true;
    });
    EXPECT_TRUE(ServeUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(synchronized, 1);
    EXPECT_FALSE(workerThrew);
    // One wake each for Post, Notify and Synchronize: a handler that threw is still called the
    // next time.
    EXPECT_EQ(wakes.load(), 3);
}

TEST_F(Thread, WaitForWorkWakesForQueuedCallsAndNotifyAndOtherwiseTimesOut) {
    MainThreadQueue& queue = MainThreadQueue::Instance();

    const auto start = Clock::now();
    EXPECT_FALSE(queue.WaitForWork(30));
    // Allows 5 ms less than the requested 30 so that timer rounding does not fail the test.
    EXPECT_GE(Clock::now() - start, 25ms);

    // A Notify before the wait is remembered; it wakes without reporting work.
    queue.Notify();
    EXPECT_FALSE(queue.WaitForWork(60'000));
    EXPECT_FALSE(queue.WaitForWork(0));  // and it is used up

    struct Case {
        const char* name;
        std::function<void()> fromWorker;
        bool work;
    };
    const std::vector<Case> cases = {
        {"Post", [&] { queue.Post([] {}); }, true},
        {"Notify", [&] { queue.Notify(); }, false},
    };
    for (const Case& c : cases) {
        std::thread worker([&] {
            // The delay makes it likely that the main thread is already inside WaitForWork, so
            // that the wakeup of a sleeping thread is tested and not just a check on entry.
            std::this_thread::sleep_for(20ms);
            c.fromWorker();
        });
        const auto waitStart = Clock::now();
        EXPECT_EQ(queue.WaitForWork(60'000), c.work) << c.name;
        // The timeout passed above is 60 seconds and this limit is 30, so a wait that merely ran
        // out fails here. For Notify this is the only sign, as both outcomes return false.
        EXPECT_LT(Clock::now() - waitStart, kDeadline) << c.name;
        worker.join();
        // Runs the empty call left by the Post case; if it stayed queued, the Notify case would
        // find work and return true.
        queue.Serve();
    }
}

// ---- TThread ---------------------------------------------------------------------------------

TEST_F(Thread, WaitForOnTheMainThreadServesTwoThreadsThatSynchronize) {
    constexpr int kCalls = 100;
    int counts[2] = {0, 0};  // plain: the calls must run on the main thread, one at a time
    std::atomic<int> offMain{0};
    MainThreadQueue& queue = MainThreadQueue::Instance();
    auto body = [&](int index) {
        // The index is captured by value because the parameter is gone by the time the thread runs
        // the returned function. Everything else captured lives in the test body, which outlasts
        // both threads.
        return [&, index](FunctionThread& self) {
            for (int i = 0; i < kCalls; ++i) {
                self.Synchronize([&, index] {
                    if (!queue.IsMainThread())
                        ++offMain;
                    ++counts[index];
                });
            }
            self.ReturnValue = 10 + index;
        };
    };
    FunctionThread first(body(0));
    FunctionThread second(body(1));
    first.Start();
    second.Start();
    {
        Watchdog watchdog("WaitFor of two synchronizing threads");
        EXPECT_EQ(first.WaitFor(), 10u);
        EXPECT_EQ(second.WaitFor(), 11u);
    }
    EXPECT_TRUE(first.Finished());
    EXPECT_TRUE(second.Finished());
    EXPECT_EQ(counts[0], kCalls);
    EXPECT_EQ(counts[1], kCalls);
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_EQ(first.WaitFor(), 10u);  // waiting again for an ended thread returns at once
}

// The fade thread's shape: steps until terminated, then always synchronizes a last step.
std::atomic<int> fadeSteps{0};
std::atomic<bool> fadeLastStep{false};

// Has no destructor on purpose: Execute touches only the globals above and the base class, so
// TThread's own destructor can still stop it after the derived part is gone.
class FadeThread : public TThread {
public:
    FadeThread() : TThread(true) {}

protected:
    void Execute() override {
        while (!Terminated()) {
            Synchronize([] { ++fadeSteps; });
            std::this_thread::sleep_for(1ms);
        }
        Synchronize([] { fadeLastStep = true; });
    }
};

TEST_F(Thread, AThreadThatSynchronizesAfterTerminateStillFinishes) {
    // Stopped by WaitFor, and by the base destructor of a class without a destructor of its own.
    for (const bool byDestructor : {false, true}) {
        fadeSteps = 0;
        fadeLastStep = false;
        auto* fade = new FadeThread();
        fade->Start();
        // Waits for a first step, so that the thread is known to be inside its loop when it is
        // stopped.
        ASSERT_TRUE(ServeUntil([] { return fadeSteps.load() > 0; }));
        Watchdog watchdog("stopping a thread that synchronizes after Terminate");
        if (byDestructor) {
            // The base destructor has to terminate, wait and serve the final Synchronize by
            // itself, otherwise the thread would stay blocked in it and the delete would not
            // return.
            delete fade;
        } else {
            fade->Terminate();
            fade->WaitFor();
            EXPECT_TRUE(fade->Finished());
            delete fade;
        }
        EXPECT_TRUE(fadeLastStep.load()) << "byDestructor " << byDestructor;
    }
}

TEST_F(Thread, TerminateIsSeenByAPollingThreadAndWaitForWorksFromAnyThread) {
    std::atomic<bool> running{false};
    FunctionThread poller([&](FunctionThread& self) {
        running = true;
        const auto deadline = Clock::now() + kDeadline;
        while (!self.Terminated()) {
            if (Clock::now() > deadline) {
                self.ReturnValue = 1;  // never saw the flag
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
        self.ReturnValue = 7;
    });
    EXPECT_FALSE(poller.Terminated());
    poller.Start();
    // Succeeds without serving the queue, so an explicit Start does not depend on the main thread
    // serving.
    ASSERT_TRUE(WaitUntil([&] { return running.load(); }));

    // Terminated and waited for from a thread other than the main one: a plain wait.
    unsigned result = 0;
    bool finishedAfterWait = false;
    std::thread controller([&] {
        poller.Terminate();
        result = poller.WaitFor();
        finishedAfterWait = poller.Finished();
    });
    // The main thread blocks here without serving. That works because the poller makes no
    // synchronized call and has no OnTerminate handler.
    controller.join();
    EXPECT_TRUE(poller.Terminated());
    EXPECT_EQ(result, 7u);
    EXPECT_TRUE(finishedAfterWait);
}

TEST_F(Thread, ASuspendedThreadRunsOnlyOnceStartedAndOnlyOnce) {
    struct Case {
        const char* name;
        std::function<void(TThread&)> start;
    };
    const std::vector<Case> cases = {
        {"Start", [](TThread& t) { t.Start(); }},
        {"Resume", [](TThread& t) { t.Resume(); }},
    };
    for (const Case& c : cases) {
        std::atomic<int> runs{0};
        FunctionThread thread([&](FunctionThread&) { ++runs; });
        // Leaves time for a thread that wrongly started to show up in the count.
        std::this_thread::sleep_for(20ms);
        MainThreadQueue::Instance().Serve();  // no start is queued for a suspended thread
        EXPECT_EQ(runs.load(), 0) << c.name;
        EXPECT_FALSE(thread.Finished()) << c.name;

        c.start(thread);
        c.start(thread);  // already started: nothing happens
        thread.WaitFor();
        EXPECT_EQ(runs.load(), 1) << c.name;
        EXPECT_TRUE(thread.Finished()) << c.name;
    }

    // One never started is discarded without running, and without waiting.
    std::atomic<int> runs{0};
    delete new FunctionThread([&](FunctionThread&) { ++runs; });
    EXPECT_EQ(runs.load(), 0);
}

std::atomic<int> countingRuns{0};

// Without a destructor of its own, so that deleting it goes straight to TThread's.
class CountingThread : public TThread {
public:
    CountingThread() : TThread(false) {}

protected:
    void Execute() override { ++countingRuns; }
};

TEST_F(Thread, AThreadCreatedRunningStartsOnceConstructedWithoutStart) {
    countingRuns = 0;
    auto* thread = new CountingThread();
    EXPECT_TRUE(ServeUntil([&] { return thread->Finished(); }));
    EXPECT_EQ(countingRuns.load(), 1);
    delete thread;

    // Destroyed before its queued start was served: it never runs.
    countingRuns = 0;
    // The start is still in the queue when the object goes away, so the destructor must cancel it,
    // or the Serve below would start a deleted thread.
    delete new CountingThread();
    MainThreadQueue::Instance().Serve();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(countingRuns.load(), 0);
}

TEST_F(Thread, AThreadTerminatedBeforeItBeganStillRunsExecuteOnce) {
    // Execute sees the flag from its first line, and its closing step (a synchronised call, as
    // a fade's last one is) still runs, whoever waits for the end.
    struct Case {
        const char* name;
        bool createSuspended;
        bool byDestructor;
    };
    const Case cases[] = {
        {"before the queued start, WaitFor", false, false},
        {"before the queued start, the derived destructor", false, true},
        {"before Start of a suspended thread", true, false},
    };
    for (const Case& c : cases) {
        std::atomic<int> runs{0};
        std::atomic<bool> sawTerminated{false};
        bool closed = false;  // plain: written by the synchronised call on the main thread
        auto* thread = new FunctionThread(
            [&](FunctionThread& self) {
                ++runs;
                sawTerminated = self.Terminated();
                self.Synchronize([&] { closed = true; });
            },
            c.createSuspended);
        thread->Terminate();
        Watchdog watchdog("stopping a thread terminated before it began");
        if (c.createSuspended)
            thread->Start();
        if (!c.byDestructor) {
            thread->WaitFor();
            EXPECT_TRUE(thread->Finished()) << c.name;
        }
        delete thread;
        MainThreadQueue::Instance().Serve();  // the queued start finds the thread gone
        EXPECT_EQ(runs.load(), 1) << c.name;
        EXPECT_TRUE(sawTerminated.load()) << c.name;
        EXPECT_TRUE(closed) << c.name;
    }
}

TEST_F(Thread, AnExceptionLeavingExecuteIsKeptAndTheProcessGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"std::exception", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
        {"Exception", [] { throw EFOpenError("no file"); }, "no file"},
        {"not an exception class", [] { throw 7; }, "unknown exception"},
    };
    for (const Case& c : cases) {
        FunctionThread thread([&](FunctionThread& self) {
            // Set before the failure to show that WaitFor still returns it when Execute ends by an
            // exception.
            self.ReturnValue = 3;
            c.fail();
        });
        EXPECT_EQ(thread.FatalException(), nullptr) << c.name;
        thread.Start();
        EXPECT_EQ(thread.WaitFor(), 3u) << c.name;
        EXPECT_TRUE(thread.Finished()) << c.name;
        ASSERT_NE(thread.FatalException(), nullptr) << c.name;
        EXPECT_EQ(thread.FatalExceptionMessage(), AnsiString(c.message)) << c.name;
    }

    FunctionThread clean([](FunctionThread&) {});
    clean.Start();
    clean.WaitFor();
    EXPECT_EQ(clean.FatalException(), nullptr);
    EXPECT_TRUE(clean.FatalExceptionMessage().IsEmpty());
}

TEST_F(Thread, OnTerminateRunsOnTheMainThreadAfterExecute) {
    std::atomic<bool> executed{false};
    bool executedFirst = false;
    bool onMain = false;
    TThread* sender = nullptr;
    FunctionThread thread([&](FunctionThread&) { executed = true; });
    thread.OnTerminate = [&](TThread* s) {
        // The handler writes plain variables because it runs on the main thread, inside the
        // WaitFor below. They are read after it with no further serving, so WaitFor may return
        // only once the handler has run.
        executedFirst = executed.load();
        onMain = MainThreadQueue::Instance().IsMainThread();
        sender = s;
    };
    thread.Start();
    {
        Watchdog watchdog("WaitFor of a thread with OnTerminate");
        thread.WaitFor();
    }
    EXPECT_TRUE(executedFirst);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(sender, &thread);
}

TEST_F(Thread, APostedCallThatThrowsDuringWaitForComesOutAfterTheThreadEnded) {
    MainThreadQueue& queue = MainThreadQueue::Instance();
    std::atomic<bool> posted{false};
    bool synchronized = false;
    // The throwing call is queued ahead of the synchronized one. WaitFor meets the exception first
    // and must hold it back and go on serving, or the worker would stay blocked in Synchronize and
    // never end.
    FunctionThread thread([&](FunctionThread& self) {
        queue.Post([] { throw std::runtime_error("posted"); });
        posted = true;
        self.Synchronize([&] { synchronized = true; });
    });
    thread.Start();
    // Does not serve, so the throwing call is still queued when WaitFor begins.
    ASSERT_TRUE(WaitUntil([&] { return posted.load(); }));
    {
        Watchdog watchdog("WaitFor with a throwing posted call");
        EXPECT_THROW(thread.WaitFor(), std::runtime_error);
    }
    EXPECT_TRUE(thread.Finished());
    EXPECT_TRUE(synchronized);
}

// Holds the results outside the thread object, which has deleted itself by the time they are
// checked. The probe must therefore outlive the thread.
struct DestructorProbe {
    std::atomic<int> destroyed{0};
    std::atomic<bool> terminatedFirst{false};
    std::atomic<bool> destroyedOnMain{false};
};

class SelfFreeingThread : public TThread {
public:
    explicit SelfFreeingThread(DestructorProbe& probe) : TThread(true), probe_(probe) {
        FreeOnTerminate = true;
    }
    ~SelfFreeingThread() override {
        probe_.destroyedOnMain = MainThreadQueue::Instance().IsMainThread();
        ++probe_.destroyed;
    }

protected:
    void Execute() override {}

private:
    DestructorProbe& probe_;
};

TEST_F(Thread, FreeOnTerminateDeletesTheThreadOnceItEnded) {
    DestructorProbe probe;
    auto* thread = new SelfFreeingThread(probe);
    // Records whether the object still existed when the handler ran: with no destructor call
    // counted yet, the result is true.
    thread->OnTerminate = [&](TThread*) { probe.terminatedFirst = probe.destroyed.load() == 0; };
    thread->Start();
    thread = nullptr;  // it is no longer ours
    ASSERT_TRUE(ServeUntil([&] { return probe.destroyed.load() > 0; }));
    // One more round, so that a second deletion left in the queue would raise the count to 2.
    MainThreadQueue::Instance().Serve();
    EXPECT_EQ(probe.destroyed.load(), 1);
    EXPECT_TRUE(probe.terminatedFirst.load());
    EXPECT_TRUE(probe.destroyedOnMain.load());
}

// ---- TCriticalSection ------------------------------------------------------------------------

TEST_F(Thread, ACriticalSectionIsReenterableByItsHolderOnly) {
    TCriticalSection section;
    // Asks from a fresh thread each time, because the holder itself would always get in. A
    // successful entry is undone at once, so the question leaves the section as it was.
    auto otherThreadCanEnter = [&] {
        bool entered = false;
        std::thread([&] {
            entered = section.TryEnter();
            if (entered)
                section.Leave();
        }).join();
        return entered;
    };

    section.Enter();
    ASSERT_TRUE(section.TryEnter());  // asked first, so that a lock that is not recursive fails
    section.Acquire();                // here instead of hanging
    EXPECT_FALSE(otherThreadCanEnter());
    // The section has been entered three times, by Enter, TryEnter and Acquire. Leave and Release
    // bring that down to one, which still keeps others out, and only the last Leave frees it.
    section.Leave();
    section.Release();
    EXPECT_FALSE(otherThreadCanEnter());  // still entered once
    section.Leave();
    EXPECT_TRUE(otherThreadCanEnter());
}

TEST_F(Thread, ACriticalSectionExcludesOtherThreads) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20'000;
    TCriticalSection section;
    long counter = 0;  // plain: only the lock keeps the increments apart
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                section.Enter();
                {
                    std::lock_guard nested(section);  // re-entered, as a nested handler would
                    // Reading and writing in separate steps makes a lost update likely if two
                    // threads are ever inside together. With the lock working, 4 threads times
                    // 20,000 rounds give exactly 80,000.
                    const long seen = counter;
                    counter = seen + 1;
                }
                // The nested guard has already given up its own entry at the brace above; this
                // releases the outer one and lets another thread in.
                section.Leave();
            }
        });
    }
    {
        Watchdog watchdog("threads taking a critical section");
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

}  // namespace
