// Whole pictures through the batch renderer, in-process, 2000 x 1500 at 256 colours: the
// start-up view at limit 256, and a deep view on the boundary (limit 2000) that gives the fast
// fixed-point path enough work to show its scaling. Each on both paths at 1 .. all cores.
// speedup is against the 1-thread run of the same view and path (when that ran first),
// efficiency the speed-up per thread. BM_RenderView: the kernel benchmarks' views, one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "bench_clock.h"
#include "engine/dib.h"
#include "engine/view.h"
#include "engine/zq11sub.h"
#include "render/render_bmp.h"
#include "render/render_file.h"

namespace {

constexpr int WIDTH = 2000;
constexpr int HEIGHT = 1500;

const ZqParams VIEWS[] = {
    {0.0, 0.0, -0.75, 0.0, 4.0, 256, 0, WIDTH, HEIGHT},
    {0.0, 0.0, -0.743643887, 0.131825904, 0.01, 2000, 0, WIDTH, HEIGHT},
};

RenderJob picture_job(int view, bool ndp, unsigned threads) {
    RenderJob job;
    job.params = VIEWS[view];
    job.color_flag = 256;
    dib_default_palette256(job.palette);
    job.ndp = ndp;
    job.threads = threads;
    return job;
}

// Seconds per picture of the 1-thread runs, by view and path.
std::map<std::pair<int, bool>, double> single_thread_seconds;

void report(benchmark::State &state, int view, const RenderJob &job, double seconds) {
    const double pixels = static_cast<double>(WIDTH) * HEIGHT;
    state.counters["Mpix/s"] = benchmark::Counter(
        pixels * 1e-6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(render_file_size(job)) * state.iterations());
    const std::pair<int, bool> key{view, job.ndp};
    if (job.threads == 1) single_thread_seconds[key] = seconds;
    auto base = single_thread_seconds.find(key);
    if (base != single_thread_seconds.end() && seconds > 0) {
        state.counters["speedup"] = base->second / seconds;
        state.counters["efficiency"] = base->second / seconds / job.threads;
    }
}

void BM_RenderPicture(benchmark::State &state) {
    const int view = static_cast<int>(state.range(0));
    const RenderJob job =
        picture_job(view, state.range(1) != 0, static_cast<unsigned>(state.range(2)));
    const RenderSink discard = [](const std::uint8_t *, std::size_t) { return true; };
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(render_bmp(job, discard));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, view, job, total / static_cast<double>(state.iterations()));
}

// The same at all cores into a real file, replaced safely (synced and renamed) each time.
void BM_RenderPictureToFile(benchmark::State &state) {
    const RenderJob job = picture_job(0, true, static_cast<unsigned>(state.range(0)));
    const std::string target = (std::filesystem::temp_directory_path() /
                                ("quazel-bench-" + std::to_string(getpid()) + ".bmp"))
                                   .string();
    for (auto _ : state) {
        SafeFile f;
        bool ok =
            f.open(target) &&
            render_bmp(job, [&f](const std::uint8_t *d, std::size_t n) { return f.write(d, n); }) &&
            f.commit();
        if (!ok) {
            state.SkipWithError(f.error().c_str());
            break;
        }
    }
    std::remove(target.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(render_file_size(job)) * state.iterations());
}

unsigned cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void thread_counts(benchmark::internal::Benchmark *b) {
    b->ArgNames({"deep", "ndp", "threads"});
    for (int view : {0, 1})
        for (int ndp : {1, 0}) {
            for (unsigned n = 1; n < cores(); n *= 2)
                b->Args({view, ndp, static_cast<int>(n)});
            b->Args({view, ndp, static_cast<int>(cores())});
        }
}

// The kernel's views as whole pictures on one thread, in escape tests (pixel iterations) of the
// path itself: the full set [-1.5, 0.5] x [-1, 1] at 4000 x 4000, limit 50, and the boundary
// around -0.745 + 0.11i, width 0.02, limit 1000, at three sizes.
const ZqParams ONE_THREAD_VIEWS[] = {
    {0.0, 0.0, -0.5, 0.0, 2.0, 50, 0, 4000, 4000},
    {0.0, 0.0, -0.745, 0.11, 0.02, 1000, 0, 400, 300},
    {0.0, 0.0, -0.745, 0.11, 0.02, 1000, 0, 1600, 1200},
    {0.0, 0.0, -0.745, 0.11, 0.02, 1000, 0, 2000, 2000},
};

// The picture's tests: each pixel's raw count (colour mode 0), or the limit for 0.
double picture_tests(const ZqParams &p, bool ndp) {
    const ZqView view = zq_view(p.cx, p.w, p.comp_x, p.comp_y);
    const auto limit = static_cast<std::uint16_t>(p.max_count);
    ZqRowInput in = zq_pass_input(view, p.ca, p.cb, p.zq_flag, p.comp_x, limit, 0);
    std::vector<std::uint32_t> rec(static_cast<std::size_t>(p.comp_x));
    double tests = 0;
    for (int cj = p.comp_y; cj >= 1; --cj) {
        zq_set_row(in, view.h, p.comp_y, cj, p.cy);
        zq_row(in, ndp, rec.data());
        for (std::uint32_t r : rec)
            tests += (r & 0xFFFFu) ? (r & 0xFFFFu) : limit;
    }
    return tests;
}

void BM_RenderView(benchmark::State &state) {
    const ZqParams &p = ONE_THREAD_VIEWS[state.range(0)];
    const bool ndp = state.range(1) != 0;
    RenderJob job;
    job.params = p;
    job.color_flag = 256;
    dib_default_palette256(job.palette);
    job.ndp = ndp;
    job.threads = 1;
    const RenderSink discard = [](const std::uint8_t *, std::size_t) { return true; };
    // One thread renders in the calling thread, so its processor time is the picture's.
    bench_clock::Best best(picture_tests(p, ndp));
    best.run(state, [&] { benchmark::DoNotOptimize(render_bmp(job, discard)); });
}

void one_thread_views(benchmark::internal::Benchmark *b) {
    b->ArgNames({"view", "ndp"});
    for (int ndp : {0, 1})
        for (int view = 0; view < static_cast<int>(std::size(ONE_THREAD_VIEWS)); ++view)
            b->Args({view, ndp});
}

BENCHMARK(BM_RenderView)->Apply(one_thread_views)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPicture)->Apply(thread_counts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPictureToFile)
    ->ArgName("threads")
    ->Arg(static_cast<int>(cores()))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
