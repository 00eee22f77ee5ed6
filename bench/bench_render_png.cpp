// PNG posters: a 16000 x 16000 picture of the start-up view through the PNG writer at all
// cores, into a sink that only counts. peak_MiB is the process's peak resident memory during
// the picture (the high-water mark is reset before it), which must stay far below the
// picture's size: rows are written as they are finished.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "engine/dib.h"
#include "render/render_png.h"

namespace {

constexpr int SIZE = 16000;

// VmHWM of /proc/self/status in KiB, or -1.
long peak_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Writing 5 to clear_refs resets the high-water mark to the current resident size.
bool reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

void BM_PosterPng(benchmark::State &state) {
    RenderJob job;
    job.params = {0.0, 0.0, -0.75, 0.0, 4.0, 256, 0, SIZE, SIZE};
    job.color_flag = static_cast<int>(state.range(0));
    if (job.color_flag == 16)
        dib_default_palette16(job.palette);
    else
        dib_default_palette256(job.palette);
    job.threads = std::max(1u, std::thread::hardware_concurrency());
    std::size_t bytes = 0;
    const RenderSink count = [&bytes](const std::uint8_t *, std::size_t n) {
        bytes += n;
        return true;
    };
    if (!reset_peak()) state.SkipWithError("cannot reset the peak memory figure");
    for (auto _ : state)
        benchmark::DoNotOptimize(render_png(job, count));
    state.counters["peak_MiB"] = static_cast<double>(peak_kib()) / 1024.0;
    state.counters["file_MiB"] =
        static_cast<double>(bytes) / 1048576.0 / static_cast<double>(state.iterations());
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(SIZE) * SIZE * 1e-6 *
                                                      static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PosterPng)
    ->ArgName("colors")
    ->Arg(256)
    ->Arg(16)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
