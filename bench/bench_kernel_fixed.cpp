// Fixed-point path of the row kernel: the plain, scalar and AVX2 forms on views of different
// kinds, in pixel-iterations (escape tests) per second.
#include "kernel_views.h"

namespace {

// Shallow: the start-up view. Deep: the edge of the main cardioid, where 94 % of the pixels run
// to the limit and their states settle too slowly for cycle detection to help much. Interior:
// inside the main cardioid, where the states soon repeat. CycleWorst: a Julia set whose fixed
// point attracts with |multiplier| near 0.99, so every pixel runs to the limit without a repeat
// and cycle detection is pure cost.
const kernel_bench::View VIEWS[] = {
    {"Mandel/Shallow", 0, -0.75, 0.0, 4.0, 0.0, 0.0, 50},
    {"Mandel/Deep", 0, -0.39, 0.58, 0.02, 0.0, 0.0, 1000},
    {"Mandel/Interior", 0, -0.1, 0.0, 0.6, 0.0, 0.0, 1000},
    {"Julia/Shallow", 1, 0.0, 0.0, 4.0, -0.8, 0.156, 50},
    {"Julia/CycleWorst", 1, -0.152963, 0.470773, 0.1, 0.045266, 0.614795, 1000},
};

int register_fixed_benchmarks() {
    std::vector<kernel_bench::Form> forms = {{"Plain", zq_row_fixed_plain},
                                             {"Scalar", zq_row_fixed_scalar}};
    if (zq_cpu_has_avx2()) forms.push_back({"Avx2", zq_row_fixed_avx2});
    return kernel_bench::register_rows("BM_FixedRow", VIEWS, forms, zq_row_fixed_plain);
}

const int registered = register_fixed_benchmarks();

} // namespace
