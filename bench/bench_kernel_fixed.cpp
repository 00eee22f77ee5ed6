// Fixed-point path of the row kernel: the plain, scalar and AVX2 forms on views of different
// kinds, in pixel-iterations (the definition's tests) per second.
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

struct FixedView {
    const char *name;
    int zq_flag;
    double cx, cy, w, ca, cb;
    std::uint16_t max_count;
};

// Shallow: the start-up view. Deep: the edge of the main cardioid, where 94 % of the pixels run
// to the limit and their states settle too slowly for cycle detection to help much. Interior:
// inside the main cardioid, where the states soon repeat. CycleWorst: a Julia set whose fixed
// point attracts with |multiplier| near 0.99, so every pixel runs to the limit without a repeat
// and cycle detection is pure cost.
const FixedView VIEWS[] = {
    {"Mandel/Shallow", 0, -0.75, 0.0, 4.0, 0.0, 0.0, 50},
    {"Mandel/Deep", 0, -0.39, 0.58, 0.02, 0.0, 0.0, 1000},
    {"Mandel/Interior", 0, -0.1, 0.0, 0.6, 0.0, 0.0, 1000},
    {"Julia/Shallow", 1, 0.0, 0.0, 4.0, -0.8, 0.156, 50},
    {"Julia/CycleWorst", 1, -0.152963, 0.470773, 0.1, 0.045266, 0.614795, 1000},
};

std::vector<ZqRowInput> view_rows(const FixedView &v, std::uint16_t color_flag) {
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
double view_tests(const FixedView &v) {
    std::vector<std::uint32_t> rec(WIDTH);
    double tests = 0;
    for (const ZqRowInput &in : view_rows(v, 0)) {
        zq_row_fixed_plain(in, rec.data());
        for (std::uint32_t r : rec) {
            const std::uint32_t c = r & 0xFFFFu;
            tests += c ? c : in.max_count;
        }
    }
    return tests;
}

void bench_rows(benchmark::State &state, const FixedView &v,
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

int register_fixed_benchmarks() {
    struct Form {
        const char *name;
        void (*row)(const ZqRowInput &, std::uint32_t *);
    };
    std::vector<Form> forms = {{"Plain", zq_row_fixed_plain}, {"Scalar", zq_row_fixed_scalar}};
    if (zq_cpu_has_avx2()) forms.push_back({"Avx2", zq_row_fixed_avx2});
    for (const FixedView &v : VIEWS)
        for (const Form &f : forms)
            benchmark::RegisterBenchmark(
                (std::string("BM_FixedRow") + f.name + "/" + v.name).c_str(), bench_rows, v, f.row)
                ->Unit(benchmark::kMillisecond);
    return 0;
}

const int registered = register_fixed_benchmarks();

} // namespace
