// The effective clock of the core a benchmark runs on, and per-pixel-iteration figures from
// it. The VM here counts no cycles, so the clock is measured: a chain of dependent register
// additions retires one addition per cycle, and timing a long chain gives the cycles per
// second the benchmark itself saw.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace bench_clock {

// Processor time of the process in seconds: on a machine shared with other work, time while
// another task holds the core does not count.
inline double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Cycles per second: the fastest of a few timed chains of 2^20 · 32 dependent additions.
inline double measure_hz() {
    constexpr std::uint64_t LOOPS = 1u << 20;
    double best = 1e30;
    for (int t = 0; t < 5; ++t) {
        std::uint64_t x = 0, n = LOOPS;
        const double start = cpu_seconds();
        asm volatile(".p2align 5\n"
                     "1:\n\t"
                     ".rept 32\n\t"
                     "add $1, %0\n\t"
                     ".endr\n\t"
                     "dec %1\n\t"
                     "jnz 1b\n"
                     : "+r"(x), "+r"(n)
                     :
                     : "cc");
        best = std::min(best, cpu_seconds() - start);
    }
    return static_cast<double>(LOOPS * 32) / best;
}

// Processor seconds of the fastest of the benchmark's runs of body.
template <class F> double fastest(benchmark::State &state, F &&body) {
    double best = 1e30;
    for (auto _ : state) {
        const double start = cpu_seconds();
        body();
        best = std::min(best, cpu_seconds() - start);
    }
    return best;
}

// Times each iteration on its own and reports the fastest, so that other work on a shared
// machine shows as spread, not as a slower figure. The work runs on the calling thread and is
// timed in processor time, which leaves out time while another task holds the core. Figures:
// pixel-iterations per second ("Gpi/s"), the clock measured around the runs ("GHz") and cycles
// per pixel-iteration ("cyc/pi").
class Best {
  public:
    explicit Best(double pixel_iterations) : work_(pixel_iterations), hz_(measure_hz()) {}

    template <class F> void run(benchmark::State &state, F &&body) {
        best_ = fastest(state, body);
        hz_ = std::max(hz_, measure_hz());
        state.counters["Gpi/s"] = work_ / best_ * 1e-9;
        state.counters["GHz"] = hz_ * 1e-9;
        state.counters["cyc/pi"] = hz_ * best_ / work_;
        state.counters["ms"] = best_ * 1e3;
    }

  private:
    double work_;
    double hz_;
    double best_ = 0;
};

} // namespace bench_clock
