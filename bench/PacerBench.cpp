// How closely the frame pacer keeps its period and what it costs the thread that waits: for
// each period the game uses (10 ms key thread and drive, 20 ms fade-and-move, 30 ms turns, 80 ms
// fade thread) a loop of Waits with an empty body, timed against the monotonic clock.
//
//   err_median_ms, err_p99_ms  how late each Wait returned after its deadline (the previous
//                              return plus one period)
//   cpu_pct                    the waiting thread's CPU time as a share of one core
//
// Two anchors run in the same program, on the same periods: the busy-wait pacer the game had
// before (1 ms sleeps while more than a step is left, then polling the counter with 10000 empty
// iterations between reads) and a plain absolute sleep to the deadline with no spin.
#include "CSynchLoop.h"

#include "Timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <thread>
#include <vector>

#include <sys/prctl.h>

namespace {

std::int64_t Now() {
    std::int64_t now = 0;
    QueryPerformanceCounter(&now);
    return now;
}

std::int64_t ThreadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The busy-wait pacer of before, kept as the anchor: counter mode only.
class SpinPacer {
public:
    explicit SpinPacer(unsigned periodMs) : periodMs_(periodMs) {
        QueryPerformanceFrequency(&frequency_);
        periodCounts_ = frequency_ * periodMs / 1000;
    }
    void Wait() {
        std::int64_t now = Now();
        const std::int64_t deadline = last_ + periodCounts_;
        if (deadline > now) {
            std::int64_t prev = now;
            if (periodMs_ > 2) {
                now += frequency_ / 1000;
                while (deadline > now + (now - prev)) {
                    prev = now;
                    Sleep(1);
                    now = Now();
                }
            }
            while (deadline > now) {
                now = Now();
                volatile int i = 0;
                while (i < 10000)
                    i = i + 1;
            }
        }
        last_ = now;
    }

private:
    unsigned periodMs_;
    std::int64_t frequency_ = 0, periodCounts_ = 0, last_ = 0;
};

// A plain absolute sleep to the deadline (clock_nanosleep with TIMER_ABSTIME on the monotonic
// clock, which is the counter's clock): no spin, returns when the system wakes the thread.
class SleepPacer {
public:
    explicit SleepPacer(unsigned periodMs) : periodCounts_(std::int64_t{periodMs} * 1'000'000) {}
    void Wait() {
        const std::int64_t deadline = last_ + periodCounts_;
        if (deadline > Now()) {
            const timespec until{static_cast<time_t>(deadline / 1'000'000'000),
                                 static_cast<long>(deadline % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
            }
        }
        last_ = Now();
    }

private:
    std::int64_t periodCounts_, last_ = 0;
};

// Waits long enough for about four seconds of the period (at least 60), then reports. Each
// pacer runs on a thread of its own that starts with the system's default timer slack (the
// pacer under test lowers its thread's; the anchors keep the default).
template <class Pacer>
void BM_Pacer(benchmark::State& state) {
    const auto periodMs = static_cast<unsigned>(state.range(0));
    const int waits = std::max(60, static_cast<int>(4000 / periodMs));
    std::vector<double> errors;
    errors.reserve(static_cast<std::size_t>(waits));
    double cpuPct = 0;
    for (auto _ : state) {
        std::thread([&] {
            prctl(PR_SET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL); // back to the default
            Pacer pacer(periodMs);
            pacer.Wait(); // the first Wait returns at once and starts the schedule
            std::int64_t last = Now();
            const std::int64_t wallStart = last, cpuStart = ThreadCpuNanoseconds();
            for (int i = 0; i < waits; ++i) {
                pacer.Wait();
                const std::int64_t now = Now();
                errors.push_back(
                    static_cast<double>(now - last - std::int64_t{periodMs} * 1'000'000) / 1e6);
                last = now;
            }
            cpuPct = 100.0 * static_cast<double>(ThreadCpuNanoseconds() - cpuStart) /
                     static_cast<double>(Now() - wallStart);
        }).join();
    }
    std::sort(errors.begin(), errors.end());
    const auto at = [&](double q) {
        return errors[std::min(errors.size() - 1, static_cast<std::size_t>(q * errors.size()))];
    };
    state.counters["err_median_ms"] = at(0.5);
    state.counters["err_p99_ms"] = at(0.99);
    state.counters["err_max_ms"] = errors.back();
    state.counters["cpu_pct"] = cpuPct;
    state.counters["waits"] = static_cast<double>(errors.size());
}

void Periods(benchmark::internal::Benchmark* b) {
    b->Arg(10)->Arg(20)->Arg(30)->Arg(80)->Iterations(1)->UseRealTime()->Unit(
        benchmark::kMillisecond);
}

} // namespace

BENCHMARK_TEMPLATE(BM_Pacer, CSynchLoop)->Name("CSynchLoop")->Apply(Periods);
BENCHMARK_TEMPLATE(BM_Pacer, SpinPacer)->Name("anchor_old_spin")->Apply(Periods);
BENCHMARK_TEMPLATE(BM_Pacer, SleepPacer)->Name("anchor_absolute_sleep")->Apply(Periods);
