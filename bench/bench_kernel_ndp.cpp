// Coprocessor path of the row kernel: the plain and fast forms on views of different kinds,
// in pixel-iterations (tests) per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/view.h"
#include "engine/zq11sub.h"

namespace {

constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;
constexpr int ROW_STEP = 4; // every fourth row of the picture keeps a run short

struct NdpView {
    const char *name;
    int zq_flag;
    double cx, cy, w, ca, cb;
    std::uint16_t max_count;
};

// Shallow: the start-up view, and a Julia set of the same size. Deep: c just inside the main
// cardioid, where the fixed point attracts with |multiplier| near 0.99, and that c's Julia set
// around its fixed point: every pixel runs to the limit without settling on a cycle.
// Interior: the main cardioid and the period-2 bulb, and a strongly attracting Julia set,
// where most states soon repeat.
const NdpView VIEWS[] = {
    {"Mandel/Shallow", 0, -0.75, 0.0, 4.0, 0.0, 0.0, 50},
    {"Mandel/Deep", 0, 0.045266, 0.614795, 1e-3, 0.0, 0.0, 1000},
    {"Mandel/Interior", 0, -0.5, 0.0, 1.5, 0.0, 0.0, 1000},
    {"Julia/Shallow", 1, 0.0, 0.0, 4.0, -0.8, 0.156, 50},
    {"Julia/Deep", 1, -0.152963, 0.470773, 0.1, 0.045266, 0.614795, 1000},
    {"Julia/Interior", 1, 0.0, 0.0, 3.0, -0.1, 0.1, 1000},
};

std::vector<ZqRowInput> view_rows(const NdpView &v, std::uint16_t color_flag) {
    const ZqView view = zq_view(v.cx, v.w, WIDTH, HEIGHT);
    ZqRowInput in = zq_pass_input(view, v.ca, v.cb, v.zq_flag, WIDTH, v.max_count, color_flag);
    std::vector<ZqRowInput> rows;
    for (int cj = HEIGHT; cj >= 1; cj -= ROW_STEP) {
        zq_set_row(in, view.h, HEIGHT, cj, v.cy);
        rows.push_back(in);
    }
    return rows;
}

// The definition's number of tests over the rows: a pixel's count, or max_count for 0.
double view_tests(const NdpView &v) {
    std::vector<std::uint32_t> rec(WIDTH);
    double tests = 0;
    for (const ZqRowInput &in : view_rows(v, 0)) {
        zq_row_ndp_plain(in, rec.data());
        for (std::uint32_t r : rec) {
            const std::uint32_t c = r & 0xFFFFu;
            tests += c ? c : in.max_count;
        }
    }
    return tests;
}

void bench_rows(benchmark::State &state, const NdpView &v,
                void (*row)(const ZqRowInput &, std::uint32_t *)) {
    const std::vector<ZqRowInput> rows = view_rows(v, 256);
    const double tests = view_tests(v);
    std::vector<std::uint32_t> rec(WIDTH);
    for (auto _ : state) {
        for (const ZqRowInput &in : rows) {
            row(in, rec.data());
            benchmark::DoNotOptimize(rec.data());
        }
        benchmark::ClobberMemory();
    }
    state.counters["tests"] =
        benchmark::Counter(tests, benchmark::Counter::kIsIterationInvariantRate);
}

int register_ndp_benchmarks() {
    for (const NdpView &v : VIEWS) {
        benchmark::RegisterBenchmark((std::string("BM_NdpRowPlain/") + v.name).c_str(), bench_rows,
                                     v, zq_row_ndp_plain)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_NdpRowFast/") + v.name).c_str(), bench_rows,
                                     v, zq_row_ndp_fast)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = register_ndp_benchmarks();

} // namespace
