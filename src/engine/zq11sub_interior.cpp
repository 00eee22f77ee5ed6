// Pixels of a row that never escape, found without iterating them.
//
// Where z -> z² + c has a fixed point α whose multiplier λ = 2α has |λ| < 1, write z = α + e:
// a step maps e to e(λ + e), so the disk |e| <= R = 1 - |λ| - DELTA goes into |e| <= R(1 - DELTA).
// A fixed-point step truncates its three products, which moves z by less than EPS, and an
// extended one rounds by far less; as R·DELTA >= EPS, the disk still holds every later state,
// and there |z| < 1.5, so no test can escape and no product wraps. The pixel's count is then 0
// at any limit.
//
// Mandelbrot: the first step gives z = c exactly, and c - α = -λ²/4, inside the disk while
// |λ| <= LAMBDA_MAX. These c are the image of the disk |λ| <= LAMBDA_MAX under
// c = λ/2 - λ²/4, whose boundary is a simple curve with one highest and one lowest point, so
// each row meets them in one run of pixels: every pixel between two that pass passes too.
// Julia: the pixel is the start, and the pixels inside the disk around the constant's α, a
// convex set, never escape.
#include <cmath>
#include <cstdint>

#include "engine/fixed.h"
#include "engine/zq11sub.h"

namespace {

constexpr double EPS = 6e-7; // above |truncation| of a step: sqrt(1 + 2²)·2^-22
constexpr double DELTA = 1e-3;
constexpr double LAMBDA_MAX = 0.82;  // 0.82²/4 < 1 - 0.82 - DELTA, and (1 - 0.82)·DELTA > EPS
constexpr double JULIA_R_MIN = 0.01; // the disk's least radius: 0.01·DELTA > EPS
// The doubles below round by about 1e-15; the tested bounds stay this far inside.
constexpr double ROUNDING = 1e-9;

static_assert(LAMBDA_MAX * LAMBDA_MAX / 4 < 1 - LAMBDA_MAX - DELTA - ROUNDING);
static_assert((1 - LAMBDA_MAX - DELTA) * DELTA > EPS && JULIA_R_MIN * DELTA > EPS);

constexpr double UNIT = 1.0 / FIXED_ONE;

struct Complex {
    double re, im;
};

// The fixed point α = λ/2 of z -> z² + c with λ = 1 - sqrt(1 - 4c) on the principal branch, the
// attracting one wherever there is one. False where the root's real part is below 1e-3, where
// |λ| > 0.999 and nothing is taken.
bool multiplier(Complex c, Complex &lambda) {
    const double wr0 = 1 - 4 * c.re, wi0 = -4 * c.im;
    const double half = (std::sqrt(wr0 * wr0 + wi0 * wi0) + wr0) / 2;
    if (!(half > 1e-6)) return false;
    const double wr = std::sqrt(half);
    lambda = {1 - wr, -wi0 / (2 * wr)};
    return true;
}

double norm(Complex a) {
    return a.re * a.re + a.im * a.im;
}

// What one pixel of the row is tested on: a measure and the bound it must not pass.
struct Test {
    bool julia;
    Complex alpha; // Julia: the constant's fixed point
    double bound;  // on |λ|² (Mandelbrot) or |z - α|² (Julia)
    double sx, xx; // the pixels' real parts: exact for the fixed-point path's, unwrapped, and
    double y;      // within 1e-11 of the extended path's running sum

    Complex pixel(unsigned i) const { return {sx + xx * i, y}; }
    // Smaller is further inside; above bound fails.
    double measure(unsigned i) const {
        const Complex c = pixel(i);
        if (julia) return norm({c.re - alpha.re, c.im - alpha.im});
        Complex lambda;
        return multiplier(c, lambda) ? norm(lambda) : INFINITY;
    }
    bool passes(unsigned i) const { return measure(i) <= bound; }
};

constexpr int SAMPLES = 8;

// The pixel nearest to edge that passes, between inside, which passes, and edge.
unsigned last_passing(const Test &t, unsigned inside, unsigned edge) {
    if (t.passes(edge)) return edge;
    while (inside + 1 != edge && edge + 1 != inside) {
        const unsigned m =
            inside < edge ? inside + (edge - inside) / 2 : edge + (inside - edge) / 2;
        (t.passes(m) ? inside : edge) = m;
    }
    return inside;
}

// The run of passing pixels around the best of a few samples of [lo, hi), whose real parts do
// not wrap (see columns), so that passing pixels are consecutive. Its ends are tested pixels.
ZqSpan run_around(const Test &t, unsigned lo, unsigned hi) {
    unsigned best = lo;
    double best_m = INFINITY;
    for (int s = 0; s < SAMPLES; ++s) {
        const auto i = lo + static_cast<unsigned>(std::uint64_t{hi - lo - 1} * s / (SAMPLES - 1));
        const double m = t.measure(i);
        if (m < best_m) best_m = m, best = i;
    }
    if (!(best_m <= t.bound)) return {0, 0};
    return {last_passing(t, best, lo), last_passing(t, best, hi - 1) + 1};
}

// The pixels whose real parts, unwrapped, lie in [x0, x1], within ±16: none of them wraps.
ZqSpan columns(const Test &t, unsigned n, double x0, double x1) {
    if (t.xx == 0) return {0, n};
    double a = (x0 - t.sx) / t.xx;
    double b = (x1 - t.sx) / t.xx;
    if (a > b) std::swap(a, b);
    a = std::fmax(std::ceil(a), 0.0);
    b = std::fmin(std::floor(b), n - 1.0);
    if (!(a <= b)) return {0, 0};
    return {static_cast<unsigned>(a), static_cast<unsigned>(b) + 1};
}

} // namespace

ZqSpan zq_row_interior(const ZqRowInput &in, bool ndp) {
    const unsigned n = zq_row_length(in.comp_x);
    Test t{};
    t.julia = in.zq_flag == 1;
    t.sx = ndp ? in.sx : in.isx * UNIT;
    t.xx = ndp ? in.xx : in.ixx * UNIT;
    t.y = ndp ? in.y : in.iy * UNIT;
    const Complex c = ndp ? Complex{in.ca, in.cb} : Complex{in.ia * UNIT, in.ib * UNIT};
    ZqSpan cols;
    if (t.julia) {
        Complex lambda;
        if (!multiplier(c, lambda)) return {0, 0};
        const double r = 1 - std::sqrt(norm(lambda)) - 2 * DELTA;
        if (!(r >= JULIA_R_MIN) || std::fabs(t.y - lambda.im / 2) > r) return {0, 0};
        t.alpha = {lambda.re / 2, lambda.im / 2};
        t.bound = r * r;
        cols = columns(t, n, t.alpha.re - r, t.alpha.re + r);
    } else {
        // Around the points with |λ| <= LAMBDA_MAX: real parts from -0.578 to 0.294, imaginary
        // parts within ±0.502.
        if (std::fabs(t.y) > 0.51) return {0, 0};
        t.bound = (LAMBDA_MAX - ROUNDING) * (LAMBDA_MAX - ROUNDING);
        cols = columns(t, n, -0.6, 0.3);
    }
    if (cols.from >= cols.to) return {0, 0};
    return run_around(t, cols.from, cols.to);
}
