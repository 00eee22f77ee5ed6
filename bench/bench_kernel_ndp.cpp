// Coprocessor path of the row kernel: the plain and fast forms on views of different kinds,
// in pixel-iterations (tests) per second.
#include "kernel_views.h"

namespace {

// Shallow: the start-up view, and a Julia set of the same size. Deep: c just inside the main
// cardioid, where the fixed point attracts with |multiplier| near 0.99, and that c's Julia set
// around its fixed point: every pixel runs to the limit without settling on a cycle.
// Interior: the main cardioid and the period-2 bulb, and a strongly attracting Julia set,
// where most states soon repeat.
const kernel_bench::View VIEWS[] = {
    {"Mandel/Shallow", 0, -0.75, 0.0, 4.0, 0.0, 0.0, 50},
    {"Mandel/Deep", 0, 0.045266, 0.614795, 1e-3, 0.0, 0.0, 1000},
    {"Mandel/Interior", 0, -0.5, 0.0, 1.5, 0.0, 0.0, 1000},
    {"Julia/Shallow", 1, 0.0, 0.0, 4.0, -0.8, 0.156, 50},
    {"Julia/Deep", 1, -0.152963, 0.470773, 0.1, 0.045266, 0.614795, 1000},
    {"Julia/Interior", 1, 0.0, 0.0, 3.0, -0.1, 0.1, 1000},
};

const int registered = kernel_bench::register_rows(
    "BM_NdpRow", VIEWS, {{"Plain", zq_row_ndp_plain}, {"Fast", zq_row_ndp_fast}}, zq_row_ndp_plain);

} // namespace
