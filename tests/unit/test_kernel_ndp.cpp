// Coprocessor path of the row kernel: escape, limit and colour cases on both forms, and the fast
// form against the plain one record for record.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/zq11sub.h"
#include "unit/julia_disk_rows.h"

namespace {

using RowFn = void (*)(const ZqRowInput &, std::uint32_t *);

struct Form {
    const char *name;
    RowFn row;
};

void PrintTo(const Form &f, std::ostream *os) {
    *os << f.name;
}

const Form FORMS[] = {{"plain", zq_row_ndp_plain}, {"fast", zq_row_ndp_fast}};

// Records written beyond the row stay at this value.
constexpr std::uint32_t UNTOUCHED = 0xDEADBEEFu;

ZqRowInput mandel_row(double sx, double xx, double y, std::uint16_t comp_x, std::uint16_t max_count,
                      std::uint16_t color_flag = 0) {
    ZqRowInput in{};
    in.zq_flag = 0;
    in.comp_x = comp_x;
    in.max_count = max_count;
    in.color_flag = color_flag;
    in.sx = sx;
    in.xx = xx;
    in.y = y;
    return in;
}

ZqRowInput julia_row(double sx, double xx, double y, double ca, double cb, std::uint16_t comp_x,
                     std::uint16_t max_count, std::uint16_t color_flag = 0) {
    ZqRowInput in = mandel_row(sx, xx, y, comp_x, max_count, color_flag);
    in.zq_flag = 1;
    in.ca = ca;
    in.cb = cb;
    return in;
}

// The row's records, with one guard record after them.
std::vector<std::uint32_t> run(RowFn row, const ZqRowInput &in) {
    std::vector<std::uint32_t> rec(zq_row_length(in.comp_x) + 1, UNTOUCHED);
    row(in, rec.data());
    EXPECT_EQ(rec.back(), UNTOUCHED) << "record past the row written";
    rec.pop_back();
    return rec;
}

std::vector<std::uint32_t> records(std::initializer_list<std::uint32_t> indices) {
    std::vector<std::uint32_t> r;
    for (std::uint32_t i : indices)
        r.push_back(zq_record(i));
    return r;
}

std::string describe(const ZqRowInput &in) {
    std::ostringstream o;
    o.precision(17);
    o << "zq_flag=" << in.zq_flag << " comp_x=" << in.comp_x << " max_count=" << in.max_count
      << " color_flag=" << in.color_flag << " sx=" << in.sx << " xx=" << in.xx << " y=" << in.y
      << " ca=" << in.ca << " cb=" << in.cb;
    return o.str();
}

// The plain form's count for Mandelbrot c = x + 0i at the largest limit, 0 for none.
std::uint32_t real_axis_count(double x) {
    return run(zq_row_ndp_plain, mandel_row(x, 0.0, 0.0, 1, 65535))[0] & 0xFFFFu;
}

// A real c past the cusp at 1/4 whose orbit reaches the bound at exactly test n (3 <= n <=
// 65535), by bisection: there the orbit grows with c, so the count never rises with c.
double real_c_with_count(std::uint32_t n) {
    double lo = 0.25, hi = 2.0; // never escapes; escapes at test 2
    for (;;) {
        const double mid = lo + (hi - lo) / 2;
        if (mid == lo || mid == hi) {
            ADD_FAILURE() << "no real c with count " << n;
            return lo;
        }
        const std::uint32_t c = real_axis_count(mid);
        if (c == n) return mid;
        (c == 0 || c > n ? lo : hi) = mid;
    }
}

class NdpForm : public ::testing::TestWithParam<Form> {};

INSTANTIATE_TEST_SUITE_P(Forms, NdpForm, ::testing::ValuesIn(FORMS),
                         [](const auto &info) { return std::string(info.param.name); });

// A one-pixel Julia row starting at z = u + iv.
std::uint32_t julia_pixel(RowFn row, double u, double v, double ca, double cb,
                          std::uint16_t max_count, std::uint16_t color_flag = 0) {
    return run(row, julia_row(u, 0.0, v, ca, cb, 1, max_count, color_flag))[0];
}

TEST_P(NdpForm, JuliaStartOnOrOutsideTheBoundEscapesAtTheFirstTest) {
    for (double u : {2.0, 6.0, -2.0})
        EXPECT_EQ(julia_pixel(GetParam().row, u, 0.0, 0.0, 0.0, 50, 256), zq_record(1)) << u;
    EXPECT_EQ(julia_pixel(GetParam().row, 0.0, 2.0, 0.0, 0.0, 50, 256), zq_record(1));
    // Just inside the bound it survives the first test: u*u rounds to below 4.
    const double below2 = std::nextafter(2.0, 0.0);
    EXPECT_EQ(julia_pixel(GetParam().row, below2, 0.0, 0.0, 0.0, 50, 256), zq_record(2));
}

TEST_P(NdpForm, LimitsZeroAndOneGiveOneTest) {
    for (std::uint16_t limit : {0, 1}) {
        // Mandelbrot z starts at 0, so the one test never escapes.
        EXPECT_EQ(run(GetParam().row, mandel_row(-2.5, 0.25, 0.75, 24, limit, 256)),
                  std::vector<std::uint32_t>(24, zq_record(0)))
            << limit;
        EXPECT_EQ(run(GetParam().row, julia_row(-3.0, 1.0, 0.0, 0.3, 0.1, 7, limit, 256)),
                  records({1, 1, 0, 0, 0, 1, 1}))
            << limit;
    }
}

TEST_P(NdpForm, LargestLimitDoesNotWrap) {
    const RowFn row = GetParam().row;
    // c = 1/4 creeps towards the parabolic point for ever without repeating a state; c = -0.1
    // settles on its fixed point.
    for (double c : {0.25, -0.1})
        EXPECT_EQ(run(row, mandel_row(c, 0.0, 0.0, 1, 65535))[0], zq_record(0)) << c;
    // The last test the limit allows still counts.
    const double last = real_c_with_count(65535);
    EXPECT_EQ(run(row, mandel_row(last, 0.0, 0.0, 1, 65535))[0], zq_record(65535));
    EXPECT_EQ(run(row, mandel_row(last, 0.0, 0.0, 1, 65535, 256))[0], zq_record(255));
    EXPECT_EQ(run(row, mandel_row(last, 0.0, 0.0, 1, 65534))[0], zq_record(0));
}

TEST_P(NdpForm, IndexIsTheCountMaskedToThePalette) {
    const RowFn row = GetParam().row;
    struct Case {
        std::uint32_t count;
        std::uint16_t color_flag;
        std::uint32_t index;
    };
    for (const Case &k : {Case{17, 16, 1}, Case{300, 256, 44}, Case{300, 16, 12}, Case{17, 256, 17},
                          Case{300, 0, 300}}) {
        const double c = real_c_with_count(k.count);
        EXPECT_EQ(run(row, mandel_row(c, 0.0, 0.0, 1, 1000, k.color_flag))[0], zq_record(k.index))
            << k.count << " with " << k.color_flag << " colours";
    }
}

TEST_P(NdpForm, CompXZeroWritesOnlyRecordZero) {
    // run() checks the guard after the one record.
    EXPECT_EQ(run(GetParam().row, julia_row(2.0, 1.0, 0.0, 0.0, 0.0, 0, 50, 16)), records({1}));
    EXPECT_EQ(run(GetParam().row, mandel_row(-1.0, 1.0, 0.0, 0, 50, 16)), records({0}));
}

TEST_P(NdpForm, FullRowsFillExactlyTheirRecords) {
    for (std::uint16_t comp_x : {1280, 65535}) {
        const std::vector<std::uint32_t> rec =
            run(GetParam().row, mandel_row(-2.0, 4.0 / comp_x, 0.5, comp_x, 1, 256));
        EXPECT_EQ(rec, std::vector<std::uint32_t>(comp_x, zq_record(0))) << comp_x;
    }
}

TEST_P(NdpForm, AnyFlagButOneIsMandelbrot) {
    ZqRowInput in = mandel_row(-2.2, 0.07, 0.3, 40, 200, 256);
    const std::vector<std::uint32_t> mandel = run(GetParam().row, in);
    for (int flag : {2, -1, 256}) {
        in.zq_flag = flag;
        EXPECT_EQ(run(GetParam().row, in), mandel) << flag;
    }
    in.zq_flag = 1;
    EXPECT_NE(run(GetParam().row, in), mandel);
}

TEST_P(NdpForm, NotANumberNeverEscapesAndInfinityDoes) {
    const RowFn row = GetParam().row;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        ZqRowInput in;
        std::vector<std::uint32_t> want;
    };
    const Case cases[] = {
        {"Mandelbrot y NaN", mandel_row(-0.5, 0.1, nan, 4, 50), records({0, 0, 0, 0})},
        {"Mandelbrot sx NaN", mandel_row(nan, 0.1, 0.0, 2, 50), records({0, 0})},
        {"Mandelbrot xx NaN", mandel_row(-2.5, nan, 0.0, 3, 50), records({2, 0, 0})},
        {"Mandelbrot huge", mandel_row(-1e300, 1e300, 1e300, 3, 50), records({2, 2, 2})},
        {"Mandelbrot infinite", mandel_row(inf, 0.0, 0.0, 1, 50), records({2})},
        {"Mandelbrot infinite and NaN", mandel_row(inf, 0.0, nan, 1, 50), records({0})},
        {"Mandelbrot infinity minus infinity", mandel_row(inf, -inf, 0.0, 2, 50), records({2, 0})},
        {"Julia y NaN", julia_row(-0.5, 0.1, nan, 0.0, 0.0, 3, 50), records({0, 0, 0})},
        {"Julia c NaN", julia_row(0.0, 0.1, 0.0, nan, 0.0, 2, 50), records({0, 0})},
        {"Julia huge start", julia_row(1e300, -1e300, 1e300, 0.0, 0.0, 3, 50), records({1, 1, 1})},
        {"Julia huge c", julia_row(0.0, 0.0, 0.0, 1e300, -1e300, 1, 50), records({2})},
        {"Julia infinite c", julia_row(0.0, 0.0, 0.0, -inf, 0.0, 1, 50), records({2})},
    };
    for (const Case &k : cases)
        EXPECT_EQ(run(row, k.in), k.want) << k.what;
}

// The roundings of the 80-bit extended format, and its control word, exist only on x86-64;
// other processors have their own long double.
#if defined(__x86_64__)
// The real parts step from just below 2 by a quarter of the double spacing there. Extended,
// pixel 4 lands on 2 exactly; as doubles the sum rounds back to the start every time.
TEST_P(NdpForm, MandelbrotAccumulatesExtendedJuliaRoundsToDouble) {
    const RowFn row = GetParam().row;
    const double sx = std::nextafter(2.0, 0.0);
    const double xx = std::ldexp(1.0, -54);
    constexpr int N = 8;
    long double x = sx;
    double X = sx;
    std::vector<std::uint32_t> mandel, julia;
    for (int k = 0; k < N; ++k) {
        // Mandelbrot z1 = x: below 2 the orbit passes test 2 and z2 ~ 6 escapes at test 3.
        mandel.push_back(zq_record(x >= 2 ? 2 : 3));
        // Julia c = 0 from u = X: below 2, test 1 passes and z1 ~ 4 escapes at test 2.
        julia.push_back(zq_record(X >= 2 ? 1 : 2));
        x += xx;
        X = static_cast<double>(static_cast<long double>(X) + xx);
    }
    ASSERT_NE(mandel, std::vector<std::uint32_t>(N, zq_record(3))) << "fixture does not tell";
    ASSERT_EQ(julia, std::vector<std::uint32_t>(N, zq_record(2))) << "fixture does not tell";
    EXPECT_EQ(run(row, mandel_row(sx, xx, 0.0, N, 50)), mandel);
    EXPECT_EQ(run(row, julia_row(sx, xx, 0.0, 0.0, 0.0, N, 50)), julia);
}

// X + xx = 1 + 2^-53 + 2^-105 is formed in extended, where it rounds to 1 + 2^-53, and then
// stored: the tie goes to the even double 1. A double addition would give 1 + 2^-52.
TEST_P(NdpForm, JuliaSumIsRoundedOnceToExtendedThenToDouble) {
    const double xx = std::ldexp(1.0, -53) + std::ldexp(1.0, -105);
    ASSERT_NE(1.0 + xx, 1.0);
    ASSERT_EQ(static_cast<double>(1.0L + xx), 1.0);
    // c = 2 - 2^-51 - 1: from u = 1, z1 = 2 - 2^-51 passes test 2 and z2 ~ 5 escapes at test
    // 3; from u = 1 + 2^-52, z1 = 2 escapes at test 2.
    const double ca = 1.0 - std::ldexp(1.0, -51);
    EXPECT_EQ(run(GetParam().row, julia_row(1.0, xx, 0.0, ca, 0.0, 5, 50)),
              records({3, 3, 3, 3, 3}));
    EXPECT_EQ(julia_pixel(GetParam().row, 1.0 + xx, 0.0, ca, 0.0, 50), zq_record(2));
}

// Under a caller's control word of 24-bit precision and rounding toward zero the row is the
// same, and the caller's word is back afterwards. The row steps x by 2^-54, which neither
// survives.
TEST_P(NdpForm, RowRunsUnderTheInitialControlWordAndRestoresTheCallers) {
    const RowFn row = GetParam().row;
    const ZqRowInput in = mandel_row(std::nextafter(2.0, 0.0), std::ldexp(1.0, -54), 0.0, 8, 50);
    const std::vector<std::uint32_t> want = run(row, in);
    const std::uint16_t foreign = 0x0C7F;
    std::uint16_t saved, after;
    asm volatile("fnstcw %0" : "=m"(saved));
    asm volatile("fldcw %0" : : "m"(foreign));
    const std::vector<std::uint32_t> got = run(row, in);
    asm volatile("fnstcw %0" : "=m"(after));
    asm volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(got, want);
    EXPECT_EQ(after, foreign);
}
#else
// Under a caller's rounding toward zero the row is the same, and the caller's mode is back
// afterwards. The Julia row's starts are sums stored as doubles, 1 + 2^-53 + 2^-105 each
// step: to nearest that is 1 + 2^-52, toward zero 1, and the two escape at different tests.
TEST_P(NdpForm, RowRunsToNearestAndRestoresTheCallersMode) {
    const RowFn row = GetParam().row;
    const double xx = std::ldexp(1.0, -53) + std::ldexp(1.0, -105);
    const ZqRowInput in = julia_row(1.0, xx, 0.0, 1.0 - std::ldexp(1.0, -51), 0.0, 5, 50);
    const std::vector<std::uint32_t> want = run(row, in);
    const int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    volatile long double one = 1.0L;
    const bool tells = static_cast<double>(one + xx) == 1.0;
    const std::vector<std::uint32_t> got = run(row, in);
    const int after = std::fegetround();
    std::fesetround(saved);
    ASSERT_TRUE(tells) << "fixture does not tell";
    EXPECT_EQ(got, want);
    EXPECT_EQ(after, FE_TOWARDZERO);
}
#endif

TEST_P(NdpForm, InteriorRowsNeverEscape) {
    const RowFn row = GetParam().row;
    struct Case {
        const char *what;
        ZqRowInput in;
    };
    const Case cases[] = {
        {"main cardioid on the axis", mandel_row(-0.7, 0.9 / 40, 0.0, 40, 5000, 256)},
        {"main cardioid off the axis", mandel_row(-0.4, 0.6 / 40, 0.3, 40, 5000, 256)},
        {"period-2 bulb", mandel_row(-1.2, 0.4 / 40, 0.05, 40, 5000, 256)},
        {"Julia of an attracting fixed point",
         julia_row(-0.3, 0.6 / 40, 0.1, -0.1, 0.1, 40, 5000, 256)},
    };
    for (const Case &k : cases)
        EXPECT_EQ(run(row, k.in), std::vector<std::uint32_t>(40, zq_record(0))) << k.what;
}

// The interior run of rows off the fixed point's own takes in no pixel that escapes: the fast
// form gives the plain one's records on every row, and the runs it passes over are there.
TEST(NdpFast, JuliaRowsAcrossTheFixedPointsDiskMatchPlain) {
    unsigned off_row_runs = 0;
    for (const ZqRowInput &in : julia_disk_rows()) {
        ASSERT_EQ(run(zq_row_ndp_fast, in), run(zq_row_ndp_plain, in)) << describe(in);
        const ZqSpan s = zq_row_interior(in, true);
        off_row_runs += s.to > s.from && std::fabs(in.y - 0.087) > 0.3;
    }
    EXPECT_GT(off_row_runs, 10u);
}

// The first pixel creeps towards the parabolic point c = 1/4 for the whole limit while the
// rest of the row escapes within a few tests, so one pixel stays in flight across many others.
TEST(NdpFast, SlowPixelDoesNotHoldUpTheRow) {
    for (const ZqRowInput &in : {mandel_row(0.25, 0.5, 0.0, 300, 5000, 256),
                                 julia_row(0.0, 0.75, 0.0, 0.25, 0.0, 300, 5000, 256)}) {
        const std::vector<std::uint32_t> plain = run(zq_row_ndp_plain, in);
        ASSERT_EQ(plain[0], zq_record(0)) << describe(in);
        for (std::size_t k = 1; k < plain.size(); ++k)
            ASSERT_NE(plain[k], zq_record(0)) << k << ": " << describe(in);
        EXPECT_EQ(run(zq_row_ndp_fast, in), plain) << describe(in);
    }
}

// A point in the plane for a random view or Julia constant: anywhere around the sets, or
// close to the boundary of the main cardioid or of the period-2 bulb, where outside points
// take long to escape and inside points settle slowly.
std::complex<double> random_point(std::mt19937_64 &rng) {
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
    const std::complex<double> turn = std::polar(1.0, uniform(0, 2 * std::acos(-1.0)));
    const std::complex<double> jitter(std::pow(10.0, uniform(-7, -1)) * uniform(-1, 1),
                                      std::pow(10.0, uniform(-7, -1)) * uniform(-1, 1));
    switch (rng() % 3) {
    case 0: return {uniform(-2.1, 0.6), uniform(-1.3, 1.3)};
    case 1: return turn / 2.0 - turn * turn / 4.0 + jitter;
    default: return -1.0 + turn / 4.0 + jitter;
    }
}

// A random row: views from tiny to huge, limits from the smallest to the largest, both
// variants and every palette size. Julia views lie anywhere or around the fixed point of c,
// which attracts slowly when c is near the cardioid's boundary.
ZqRowInput random_row(std::mt19937_64 &rng) {
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const bool julia = pick(2) == 0;
    const double width = std::pow(10.0, uniform(-17, 3));
    std::uint16_t comp_x = static_cast<std::uint16_t>(1 + pick(40));
    if (pick(50) == 0) comp_x = static_cast<std::uint16_t>(300 + pick(1000));
    std::uint16_t max_count;
    switch (pick(6)) {
    case 0: max_count = static_cast<std::uint16_t>(pick(2)); break;
    case 1: max_count = static_cast<std::uint16_t>(2 + pick(30)); break;
    case 2: max_count = static_cast<std::uint16_t>(2 + pick(4000)); break;
    default: max_count = static_cast<std::uint16_t>(2 + pick(300)); break;
    }
    if (pick(40) == 0) {
        max_count = 65535;
        comp_x = static_cast<std::uint16_t>(1 + pick(3));
    }
    const std::uint16_t flags[] = {16, 256, 0};
    const std::uint16_t color_flag = flags[pick(3)];
    const double xx = width / comp_x * (pick(10) == 0 ? -1 : 1);
    if (!julia) {
        const std::complex<double> centre = random_point(rng);
        return mandel_row(centre.real() - width / 2, xx, centre.imag(), comp_x, max_count,
                          color_flag);
    }
    const std::complex<double> c = random_point(rng);
    const std::complex<double> centre =
        pick(2) ? (1.0 - std::sqrt(1.0 - 4.0 * c)) / 2.0
                : std::complex<double>(uniform(-1.8, 1.8), uniform(-1.3, 1.3));
    return julia_row(centre.real() - width / 2, xx, centre.imag(), c.real(), c.imag(), comp_x,
                     max_count, color_flag);
}

// Every row length across the first chunks of starts computed ahead of the lanes, at small
// limits and a deep one, with slow and fast pixels mixed, so that either lane can be the one
// left at the row's end or at a chunk's end, and with runs of interior pixels passed over.
TEST(NdpFast, RowEndsOfEveryLengthAndLimitMatchPlain) {
    for (std::uint16_t limit : {0, 1, 2, 3, 5, 50, 1000})
        for (std::uint16_t comp_x = 0; comp_x <= 140; ++comp_x) {
            const ZqRowInput rows[] = {
                mandel_row(-0.76, 0.03 / 97, 0.1, comp_x, limit),
                julia_row(-0.9, 1.8 / 97, 0.05, -0.8, 0.156, comp_x, limit),
                // an interior run in the middle, at the start, at the end
                mandel_row(-0.7, 1.0 / 97, 0.1, comp_x, limit),
                mandel_row(-0.2, 1.0 / 97, 0.1, comp_x, limit),
                mandel_row(0.6, -1.0 / 97, 0.1, comp_x, limit),
                julia_row(-1.5, 3.0 / 97, 0.1, -0.1, 0.1, comp_x, limit),
            };
            for (const ZqRowInput &in : rows)
                ASSERT_EQ(run(zq_row_ndp_fast, in), run(zq_row_ndp_plain, in)) << describe(in);
        }
}

TEST(NdpFast, MatchesPlainOnRandomRows) {
    std::mt19937_64 rng(20240611);
    for (int t = 0; t < 5000; ++t) {
        const ZqRowInput in = random_row(rng);
        const std::vector<std::uint32_t> plain = run(zq_row_ndp_plain, in);
        const std::vector<std::uint32_t> fast = run(zq_row_ndp_fast, in);
        ASSERT_EQ(fast.size(), plain.size());
        for (std::size_t k = 0; k < plain.size(); ++k)
            ASSERT_EQ(fast[k], plain[k]) << "row " << t << " pixel " << k << ": " << describe(in);
    }
}

} // namespace
