// Views and the row benchmark shared by the kernel benchmarks of both paths: rows of a
// 400 × 300 picture, timed per row set, counted in escape tests (one per pixel iteration) per
// second.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/view.h"
#include "engine/zq11sub.h"

namespace kernel_bench {

constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;
constexpr int ROW_STEP = 4; // every fourth row of the picture keeps a run short

using RowFn = void (*)(const ZqRowInput &, std::uint32_t *);

struct View {
    const char *name;
    int zq_flag;
    double cx, cy, w, ca, cb;
    std::uint16_t max_count;
};

struct Form {
    const char *name;
    RowFn row;
};

inline std::vector<ZqRowInput> view_rows(const View &v, std::uint16_t color_flag) {
    const ZqView view = zq_view(v.cx, v.w, WIDTH, HEIGHT);
    ZqRowInput in = zq_pass_input(view, v.ca, v.cb, v.zq_flag, WIDTH, v.max_count, color_flag);
    std::vector<ZqRowInput> rows;
    for (int cj = HEIGHT; cj >= 1; cj -= ROW_STEP) {
        zq_set_row(in, view.h, HEIGHT, cj, v.cy);
        rows.push_back(in);
    }
    return rows;
}

// The number of escape tests over the rows, from the reference form's raw counts
// (colour mode 0): a pixel's count, or max_count for 0.
inline double view_tests(const View &v, RowFn reference) {
    std::vector<std::uint32_t> rec(WIDTH);
    double tests = 0;
    for (const ZqRowInput &in : view_rows(v, 0)) {
        reference(in, rec.data());
        for (std::uint32_t r : rec) {
            const std::uint32_t c = r & 0xFFFFu;
            tests += c ? c : in.max_count;
        }
    }
    return tests;
}

inline void bench_rows(benchmark::State &state, const View &v, RowFn row, RowFn reference) {
    const std::vector<ZqRowInput> rows = view_rows(v, 256);
    const double tests = view_tests(v, reference);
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

// Registers prefix + form + "/" + view for every view and form.
template <std::size_t NV>
int register_rows(const char *prefix, const View (&views)[NV], const std::vector<Form> &forms,
                  RowFn reference) {
    for (const View &v : views)
        for (const Form &f : forms)
            benchmark::RegisterBenchmark((std::string(prefix) + f.name + "/" + v.name).c_str(),
                                         bench_rows, v, f.row, reference)
                ->Unit(benchmark::kMillisecond);
    return 0;
}

} // namespace kernel_bench
