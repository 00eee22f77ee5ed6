// The window's drawing pass to completion, against quazel-render on the same threads in the
// same run: the boundary view (centre -0.745 + 0.11i, width 0.02, limit 1000) at 1600 x 1200,
// 256 colours, on both paths. The pass is the program's own (zq_start, then zqmain for every
// row as the idle loop calls it, each row shown pixel by pixel on a 1600 x 1200 client
// surface and packed into the block); only the pump between rows is left out. Wall time.
// vs_render: the renderer's seconds over the window's; speedup: against the window on one
// thread (--threads 1, the idle step computing each row itself).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "core/zq11.h"
#include "engine/dib.h"
#include "render/render.h"
#include "render/render_rows.h"
#include "support/bare_program.h"

namespace {

constexpr int WIDTH = 1600, HEIGHT = 1200;
const ZqParams BOUNDARY{0.0, 0.0, -0.745, 0.11, 0.02, 1000, 0, WIDTH, HEIGHT};

std::map<std::pair<bool, unsigned>, double> render_seconds;
std::map<bool, double> window_one_thread;

unsigned cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenderBoundary(benchmark::State &state) {
    RenderJob job;
    job.params = BOUNDARY;
    job.color_flag = 256;
    dib_default_palette256(job.palette);
    job.ndp = state.range(0) != 0;
    job.threads = static_cast<unsigned>(state.range(1));
    const RenderRows discard = [](const std::uint8_t *, unsigned) { return true; };
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(render_rows(job, false, discard));
        best = std::min(best, seconds_since(start));
    }
    render_seconds[{job.ndp, job.threads}] = best;
    state.counters["best_s"] = best;
}

// The program-wide state as start-up leaves it, for a window of the picture's size.
struct Program {
    Program() {
        bare_program(WIDTH, HEIGHT);
        LPbmi->bmiHeader.biWidth = WIDTH;
        LPbmi->bmiHeader.biHeight = HEIGHT;
        cx = BOUNDARY.cx, cy = BOUNDARY.cy, w = BOUNDARY.w, ca = cb = 0;
        max_count = static_cast<unsigned short>(BOUNDARY.max_count);
        zq_flag = 0;
        comp_x = WIDTH, comp_y = HEIGHT;
    }
    ~Program() { drop_program(); }
};

void BM_WindowBoundary(benchmark::State &state) {
    const bool ndp = state.range(0) != 0;
    const unsigned n = static_cast<unsigned>(state.range(1));
    Program program;
    ndp_flag = ndp ? 1 : 0;
    threads = static_cast<short>(n);
    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        zq_start();
        while (!complete) {
            zqmain();
            if (--cj == 0) complete = 1;
        }
        best = std::min(best, seconds_since(start));
    }
    threads = 0;
    if (n == 1) window_one_thread[ndp] = best;
    state.counters["best_s"] = best;
    if (auto r = render_seconds.find({ndp, n}); r != render_seconds.end())
        state.counters["vs_render"] = r->second / best;
    if (auto one = window_one_thread.find(ndp); one != window_one_thread.end() && n > 1)
        state.counters["speedup"] = one->second / best;
}

// The renderer first, so that the window's figure can be set against it.
void both(benchmark::internal::Benchmark *b) {
    b->ArgNames({"ndp", "threads"});
    for (int ndp : {1, 0})
        for (unsigned n : {1u, cores()})
            b->Args({ndp, static_cast<int>(n)});
}

} // namespace

BENCHMARK(BM_RenderBoundary)->Apply(both)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowBoundary)->Apply(both)->Unit(benchmark::kMillisecond)->UseRealTime();
