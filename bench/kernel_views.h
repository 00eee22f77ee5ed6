// Views and the row benchmark shared by the kernel benchmarks of both paths: every few rows
// of a picture, timed per row set, counted in escape tests (one per pixel iteration).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "engine/view.h"
#include "engine/zq11sub.h"

namespace kernel_bench {

using RowFn = void (*)(const ZqRowInput &, std::uint32_t *);

struct View {
    const char *name;
    int zq_flag;
    double cx, cy, w, ca, cb;
    std::uint16_t max_count;
    int width = 400, height = 300;
    int row_step = 4; // every few rows of the picture keep a run short
};

// Views of both paths. FullSet: [-1.5, 0.5] x [-1, 1] at 4000 x 4000, limit 50, where most
// pixels are short. Boundary: around -0.745 + 0.11i, width 0.02, limit 1000, at the window's
// own size, a large one and 2000 x 2000, where rows end with a few slow pixels.
const View SHARED_VIEWS[] = {
    {"Mandel/FullSet4000", 0, -0.5, 0.0, 2.0, 0.0, 0.0, 50, 4000, 4000, 20},
    {"Mandel/Boundary400", 0, -0.745, 0.11, 0.02, 0.0, 0.0, 1000, 400, 300, 4},
    {"Mandel/Boundary1600", 0, -0.745, 0.11, 0.02, 0.0, 0.0, 1000, 1600, 1200, 16},
    {"Mandel/Boundary2000", 0, -0.745, 0.11, 0.02, 0.0, 0.0, 1000, 2000, 2000, 20},
};

struct Form {
    const char *name;
    RowFn row;
};

inline std::vector<ZqRowInput> view_rows(const View &v, std::uint16_t color_flag) {
    const ZqPass pass = zq_pass(ZqDrawing{v.cx, v.cy, v.w, v.ca, v.cb, v.zq_flag, v.width, v.height,
                                          v.max_count, color_flag});
    const ZqView view = pass.view;
    ZqRowInput in = pass.row;
    std::vector<ZqRowInput> rows;
    for (int cj = v.height; cj >= 1; cj -= v.row_step) {
        zq_set_row(in, view.h, v.height, cj, v.cy);
        rows.push_back(in);
    }
    return rows;
}

// The number of escape tests over the rows, from the reference form's raw counts
// (colour mode 0): a pixel's count, or max_count for 0.
inline double view_tests(const View &v, RowFn reference) {
    std::vector<std::uint32_t> rec(static_cast<std::size_t>(v.width));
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
    std::vector<std::uint32_t> rec(static_cast<std::size_t>(v.width));
    bench_clock::Best best(tests);
    best.run(state, [&] {
        for (const ZqRowInput &in : rows) {
            row(in, rec.data());
            benchmark::DoNotOptimize(rec.data());
        }
        benchmark::ClobberMemory();
    });
}

// Registers prefix + form + "/" + view for every view and form.
inline void register_view(const char *prefix, const View &v, const std::vector<Form> &forms,
                          RowFn reference) {
    for (const Form &f : forms)
        benchmark::RegisterBenchmark((std::string(prefix) + f.name + "/" + v.name).c_str(),
                                     bench_rows, v, f.row, reference)
            ->Unit(benchmark::kMillisecond);
}

// Registers prefix + form + "/" + view for the shared views and the path's own.
template <std::size_t NV>
int register_rows(const char *prefix, const View (&views)[NV], const std::vector<Form> &forms,
                  RowFn reference) {
    for (const View &v : SHARED_VIEWS)
        register_view(prefix, v, forms, reference);
    for (const View &v : views)
        register_view(prefix, v, forms, reference);
    return 0;
}

} // namespace kernel_bench
