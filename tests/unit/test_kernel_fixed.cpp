// Fixed-point path of the row kernel: the reference loop against hand-worked cases, and the
// scalar and AVX2 forms against the reference, record for record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/fixed.h"
#include "engine/zq11sub.h"
#include "engine/zq11sub_settle.h"
#include "unit/julia_disk_rows.h"

namespace {

using RowFn = void (*)(const ZqRowInput &, std::uint32_t *);

struct Form {
    const char *name;
    RowFn row;
};

void PrintTo(const Form &form, std::ostream *os) {
    *os << form.name;
}

const Form PLAIN{"plain", zq_row_fixed_plain};
const Form SCALAR{"scalar", zq_row_fixed_scalar};
const Form AVX2{"avx2", zq_row_fixed_avx2};

constexpr std::int32_t fx(double v) {
    return static_cast<std::int32_t>(v * FIXED_ONE);
}

ZqRowInput row(int zq_flag, unsigned comp_x, unsigned max_count, unsigned color_flag,
               std::int32_t isx, std::int32_t ixx, std::int32_t iy, std::int32_t ia = 0,
               std::int32_t ib = 0) {
    ZqRowInput in{};
    in.zq_flag = zq_flag;
    in.comp_x = static_cast<std::uint16_t>(comp_x);
    in.max_count = static_cast<std::uint16_t>(max_count);
    in.color_flag = static_cast<std::uint16_t>(color_flag);
    in.isx = isx;
    in.ixx = ixx;
    in.iy = iy;
    in.ia = ia;
    in.ib = ib;
    return in;
}

std::string describe(const ZqRowInput &in) {
    std::ostringstream s;
    s << "zq_flag=" << in.zq_flag << " comp_x=" << in.comp_x << " max_count=" << in.max_count
      << " color_flag=" << in.color_flag << " isx=" << in.isx << " ixx=" << in.ixx
      << " iy=" << in.iy << " ia=" << in.ia << " ib=" << in.ib;
    return s.str();
}

// Records written past the row's end would overwrite this.
constexpr std::uint32_t GUARD = 0xDEADBEEF;
constexpr unsigned GUARD_RECORDS = 32;

// Runs a form and checks it wrote nothing past the row; returns the row's records.
std::vector<std::uint32_t> run(RowFn f, const ZqRowInput &in) {
    const unsigned n = zq_row_length(in.comp_x);
    std::vector<std::uint32_t> rec(n + GUARD_RECORDS, GUARD);
    f(in, rec.data());
    for (unsigned k = n; k < rec.size(); ++k)
        EXPECT_EQ(rec[k], GUARD) << "record " << k << " written past the row, " << describe(in);
    rec.resize(n);
    return rec;
}

std::uint32_t run_one(RowFn f, const ZqRowInput &in) {
    return run(f, in).at(0);
}

// First record where two rows differ, or -1.
long first_difference(const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b) {
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k]) return static_cast<long>(k);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

void expect_same_as_plain(const Form &form, const ZqRowInput &in) {
    const auto want = run(PLAIN.row, in);
    const auto got = run(form.row, in);
    const long k = first_difference(want, got);
    ASSERT_EQ(k, -1) << form.name << " differs from plain at pixel " << k << ": got " << std::hex
                     << got[k] << ", plain " << want[k] << std::dec << ", " << describe(in);
}

// The real axis just right of the cusp 0.25, starting first units of 2^-27 beyond it: a pixel
// there escapes after about pi / sqrt(distance) tests, so a fine step passes every count.
ZqRowInput cusp_row(std::int32_t first, std::int32_t step, unsigned max_count,
                    unsigned color_flag) {
    return row(0, 8192, max_count, color_flag, fx(0.25) + first, step, 0);
}

// The index of the first pixel with the given raw count, from the reference.
long pixel_with_count(const std::vector<std::uint32_t> &raw, std::uint32_t count) {
    for (std::size_t k = 0; k < raw.size(); ++k)
        if ((raw[k] & 0xFFFF) == count) return static_cast<long>(k);
    return -1;
}

// ---------------------------------------------------------------- arithmetic definitions

TEST(FixedMul, HandWorkedProducts) {
    struct Case {
        std::int32_t a, b;
        std::uint32_t want;
    };
    const Case cases[] = {
        {FIXED_ONE, FIXED_ONE, 0x08000000u},   // 1 * 1 = 1
        {0x10000000, 0x10000000, 0x20000000u}, // 2 * 2 = 4
        {1, 1, 0u},                            // 2^-54 truncates to 0
        {1, -1, 0xFFFFFFE0u},                  // -2^-54 truncates down to -2^-22
        {-FIXED_ONE, FIXED_ONE, 0xF8000000u},  // -1 * 1 = -1
        {fx(6.0), fx(6.0), 0x20000000u},       // 36 wraps to 4
        {0x40000000, 0x40000000, 0u},          // 8 * 8 = 64 wraps to 0
        {fx(-16.0), fx(-16.0), 0u},            // 256 wraps to 0
        {fx(1.5), fx(-2.5), 0xE2000000u},      // -3.75
    };
    for (const Case &c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(fixed_mul(c.a, c.b)), c.want)
            << "fixed_mul(" << c.a << ", " << c.b << ")";
}

TEST(ToFixed, HandWorkedConversions) {
    struct Case {
        double v;
        std::int32_t want;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.01, 1342177},     // 1342177.28 truncated
        {-0.01, -1342177},   // toward zero, not down
        {-0.75, -100663296}, // exact
        {-1e-12, 0},         // just below 0 truncates to 0, not -1
        {std::nan(""), 0},   // the processor's conversion leaves 0
        {inf, 0},
        {-inf, 0},
        {1e300, 0},
        {16.0, std::numeric_limits<std::int32_t>::min()}, // 16 wraps to -16
        {17.5, fx(-14.5)},
        {-16.0, fx(-16.0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(to_fixed(c.v), c.want) << "to_fixed(" << c.v << ")";
}

// ---------------------------------------------------------------- the interior run

// |λ| of the attracting fixed point's multiplier, by the library's complex root.
double multiplier_modulus(std::complex<double> c) {
    return std::abs(1.0 - std::sqrt(1.0 - 4.0 * c));
}

std::complex<double> pixel_value(const ZqRowInput &in, unsigned i) {
    const auto ix = static_cast<std::int32_t>(static_cast<std::uint32_t>(in.isx) +
                                              i * static_cast<std::uint32_t>(in.ixx));
    return {ix / double(FIXED_ONE), in.iy / double(FIXED_ONE)};
}

// How far inside the region that never escapes a pixel lies: below 1 inside. Mandelbrot:
// |λ| / 0.82; Julia: the distance from the constant's fixed point over 1 - |λ| - 0.002.
double depth(const ZqRowInput &in, unsigned i) {
    const std::complex<double> z = pixel_value(in, i);
    if (in.zq_flag != 1) return multiplier_modulus(z) / 0.82;
    const std::complex<double> c(in.ia / double(FIXED_ONE), in.ib / double(FIXED_ONE));
    const std::complex<double> alpha = (1.0 - std::sqrt(1.0 - 4.0 * c)) / 2.0;
    return std::abs(z - alpha) / (1 - multiplier_modulus(c) - 0.002);
}

// The run holds only pixels of the region, and on rows that cross it widely, all of the row's
// pixels there: its neighbours lie outside.
TEST(InteriorRun, IsTheRowsPixelsInsideTheRegion) {
    struct Case {
        ZqRowInput in;
        bool crosses;
    };
    const Case cases[] = {
        {row(0, 4000, 50, 256, fx(-1.5), fx(2.0) / 4000, fx(0.0)), true},
        {row(0, 4000, 50, 256, fx(-1.5), fx(2.0) / 4000, fx(0.3)), true},
        {row(0, 4000, 50, 256, fx(-1.5), fx(2.0) / 4000, fx(-0.45)), true},
        {row(0, 397, 50, 256, fx(0.5), -fx(2.0) / 397, fx(0.2)), true},  // stepping left
        {row(0, 300, 50, 256, fx(-0.2), fx(1.0) / 300, fx(0.1)), true},  // starts inside
        {row(0, 300, 50, 256, fx(-0.9), fx(1.0) / 300, fx(-0.1)), true}, // ends inside
        {row(0, 400, 1000, 256, fx(-0.755), fx(0.02) / 400, fx(0.11)), false},
        {row(0, 400, 50, 256, fx(-1.5), fx(2.0) / 400, fx(0.6)), false},
        {row(1, 1000, 50, 256, fx(-2.0), fx(4.0) / 1000, fx(0.1), fx(-0.1), fx(0.1)), true},
        {row(1, 1000, 50, 256, fx(-2.0), fx(4.0) / 1000, fx(0.4), fx(0.25), fx(0.3)), true},
        {row(1, 1000, 50, 256, fx(-2.0), fx(4.0) / 1000, fx(0.1), fx(-0.8), fx(0.156)), false},
    };
    for (const Case &c : cases) {
        const ZqSpan s = zq_row_interior(c.in, false);
        const unsigned n = zq_row_length(c.in.comp_x);
        ASSERT_LE(s.from, s.to) << describe(c.in);
        ASSERT_LE(s.to, n) << describe(c.in);
        EXPECT_EQ(s.to - s.from > 10, c.crosses)
            << s.from << ".." << s.to << ", " << describe(c.in);
        for (unsigned i = s.from; i < s.to; ++i)
            ASSERT_LE(depth(c.in, i), 1.0 + 1e-9) << "pixel " << i << ", " << describe(c.in);
        if (!c.crosses) continue;
        if (s.from > 0) {
            EXPECT_GT(depth(c.in, s.from - 1), 1.0 - 1e-6) << describe(c.in);
        }
        if (s.to < n) {
            EXPECT_GT(depth(c.in, s.to), 1.0 - 1e-6) << describe(c.in);
        }
    }
}

// A run may not reach across a real part that wraps: pixels 0 and 8 of this row are the same
// inner point, the ones between lie far outside.
TEST(InteriorRun, EndsAtAWrap) {
    const ZqRowInput in = row(0, 9, 50, 256, fx(-0.5), fx(4.0), fx(0.1));
    ASSERT_EQ(pixel_value(in, 0), pixel_value(in, 8));
    const ZqSpan s = zq_row_interior(in, false);
    for (unsigned i = s.from; i < s.to; ++i)
        EXPECT_LT(depth(in, i), 1.0) << "pixel " << i;
}

// ---------------------------------------------------------------- settling tests

// Each pixel's settling test, read back from its floats, describes a set the fixed-point step
// provably keeps, checked in long double: with α, a and the bounds as stored (widened by the
// float test's own error), the residual of α for the pixel's exact c and the coefficient's
// rounding, the bounds of the invariance argument hold.
TEST(SettlingTest, EveryTestedSetIsKeptByTheStep) {
    if (!zq_cpu_has_avx2()) GTEST_SKIP() << "processor without AVX2";
    using LD = long double;
    using CL = std::complex<LD>;
    const ZqRowInput rows[] = {
        row(0, 400, 1000, 256, fx(-0.755), fx(0.02) / 400, fx(0.11)), // the cardioid's edge
        row(0, 400, 1000, 256, fx(-0.4), fx(0.02) / 400, fx(0.58)),
        row(0, 997, 1000, 256, fx(-0.8), fx(1.1) / 997, fx(0.3)),
        row(0, 500, 1000, 256, fx(0.2), fx(0.1) / 500, fx(0.02)), // near the cusp
        row(1, 300, 1000, 256, fx(-1.0), fx(2.0) / 300, fx(0.2), fx(0.045266), fx(0.614795)),
        row(1, 300, 1000, 256, fx(-1.0), fx(2.0) / 300, fx(0.2), fx(-0.1), fx(0.1)),
    };
    long tested = 0;
    for (const ZqRowInput &in : rows) {
        const ZqSpan inner = zq_row_interior(in, false);
        const unsigned count = zq_row_length(in.comp_x) - (inner.to - inner.from);
        const float *const *t = zq_settle_table(in, inner, count);
        ASSERT_NE(t, nullptr) << describe(in);
        for (unsigned k = 0; k < count; ++k) {
            if (t[SETTLE_E2][k] < 0) continue;
            ++tested;
            const unsigned i = k < inner.from ? k : k + (inner.to - inner.from);
            const std::complex<double> p = pixel_value(in, i);
            const CL c = in.zq_flag == 1 ? CL(LD(in.ia) / FIXED_ONE, LD(in.ib) / FIXED_ONE)
                                         : CL(p.real(), p.imag());
            const CL alpha(t[SETTLE_RE][k], t[SETTLE_IM][k]), a(t[SETTLE_AR][k], t[SETTLE_AI][k]);
            const CL lambda = LD(2) * alpha;
            const LD l = std::abs(lambda), A = std::abs(a);
            const LD gamma = std::abs(LD(1) - a * lambda * (LD(1) - lambda));
            const LD delta = 5.4e-7L + std::abs(alpha * alpha + c - alpha);
            const LD rho = std::sqrt(LD(t[SETTLE_E2][k])) + 1e-6L;
            const LD r = std::sqrt(LD(t[SETTLE_W2][k])) + 1e-6L;
            const LD rho1 = rho * (l + rho) + delta;
            SCOPED_TRACE("pixel " + std::to_string(i) + ", " + describe(in));
            ASSERT_LT(A * rho1, 1);
            ASSERT_LE(r / (1 - A * rho1), rho);
            ASSERT_LE(l * r + gamma * rho * rho + A * rho * rho * rho * (2 * l + rho) +
                          delta * (1 + 2 * A * rho1) + A * delta * delta,
                      r);
            ASSERT_LT(l / 2 + rho, 1.5L); // far from escaping
        }
    }
    EXPECT_GT(tested, 1000);
}

// ---------------------------------------------------------------- every form on its own

class KernelForm : public ::testing::TestWithParam<Form> {
  protected:
    void SetUp() override {
        if (GetParam().row == AVX2.row && !zq_cpu_has_avx2())
            GTEST_SKIP() << "processor without AVX2";
    }
    RowFn f() const { return GetParam().row; }
};

INSTANTIATE_TEST_SUITE_P(Forms, KernelForm, ::testing::Values(PLAIN, SCALAR, AVX2),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(KernelForm, HandWorkedPixels) {
    struct Case {
        const char *what;
        int zq_flag;
        unsigned max_count;
        double x, y, a, b;
        std::uint32_t want;
    };
    const Case cases[] = {
        // Mandelbrot: z starts at 0, so the first test never escapes.
        {"c=1: 0, 1, 2, 5 escapes at test 4", 0, 50, 1.0, 0, 0, 0, 4},
        {"c=0.5: 3.15^2 escapes at test 6", 0, 50, 0.5, 0, 0, 0, 6},
        {"c=3 escapes at test 2", 0, 50, 3.0, 0, 0, 0, 2},
        {"c=2: 6^2 wraps to 4, 6 repeats", 0, 50, 2.0, 0, 0, 0, 0},
        {"c=-2: 2 repeats", 0, 50, -2.0, 0, 0, 0, 0},
        {"c=i: period 2", 0, 50, 0, 1.0, 0, 0, 0},
        {"c=3, limit 1", 0, 1, 3.0, 0, 0, 0, 0},
        {"c=3, limit 0 as 1", 0, 0, 3.0, 0, 0, 0, 0},
        {"c=0, limit 65535 does not wrap", 0, 65535, 0, 0, 0, 0, 0},
        {"zq_flag 2 is Mandelbrot", 2, 50, 1.0, 0, 0, 0, 4},
        {"zq_flag 0 is Mandelbrot", 0, 50, 1.0, 0, 0.5, 0.5, 4},
        // Julia: z starts at the pixel, c is (ia, ib).
        {"z=3 escapes at test 1", 1, 50, 3.0, 0, 0, 0, 1},
        {"z=3, limit 1", 1, 1, 3.0, 0, 0, 0, 1},
        {"z=3, limit 0 as 1", 1, 0, 3.0, 0, 0, 0, 1},
        {"z=2: 4.0 is not above the bound", 1, 50, 2.0, 0, 0, 0, 2},
        {"z=2, limit 1", 1, 1, 2.0, 0, 0, 0, 0},
        {"z=2, limit 0 as 1", 1, 0, 2.0, 0, 0, 0, 0},
        {"z=6: 36 wraps to 4, then 16 escapes", 1, 50, 6.0, 0, 0, 0, 2},
        {"z=2i: -4, then 16 escapes", 1, 50, 0, 2.0, 0, 0, 2},
        {"z=0, c=0, limit 65535", 1, 65535, 0, 0, 0, 0, 0},
        {"z=1, c=-1: 1, 0, -1, 0 repeats", 1, 50, 1.0, 0, -1.0, 0, 0},
        {"z=1, c=1: 1, 2, 5", 1, 50, 1.0, 0, 1.0, 0, 3},
        {"z=i, c=1+3i: the real part repeats in 3i, which escapes", 1, 50, 0, 1.0, 1.0, 3.0, 2},
    };
    for (const Case &c : cases) {
        const auto in = row(c.zq_flag, 1, c.max_count, 256, fx(c.x), 0, fx(c.y), fx(c.a), fx(c.b));
        EXPECT_EQ(run_one(f(), in), zq_record(c.want)) << c.what;
    }
}

// A pixel whose count passes 256: the limit decides exactly at its count, and the index is masked.
TEST_P(KernelForm, LimitAtTheEscapingTest) {
    auto in = cusp_row(8192, 0, 65535, 0);
    in.comp_x = 1;
    const std::uint32_t count = run_one(PLAIN.row, in) & 0xFFFF;
    ASSERT_GT(count, 256u) << "the cusp pixel should escape late";
    ASSERT_LT(count, 65535u);
    in.max_count = static_cast<std::uint16_t>(count);
    EXPECT_EQ(run_one(f(), in), zq_record(count));
    in.max_count = static_cast<std::uint16_t>(count - 1);
    EXPECT_EQ(run_one(f(), in), zq_record(0));
    in.max_count = 65535;
    in.color_flag = 256;
    EXPECT_EQ(run_one(f(), in), zq_record(count & 255));
    in.color_flag = 16;
    EXPECT_EQ(run_one(f(), in), zq_record(count & 15));
}

TEST_P(KernelForm, IndexIsCountMaskedToThePalette) {
    struct Case {
        std::int32_t first, step;
        std::uint32_t count, colors, index;
    };
    const Case cases[] = {
        {fx(0.02), fx(0.04) / 8192, 17, 16, 1},
        {fx(0.0001), 8, 300, 256, 44},
    };
    for (const Case &c : cases) {
        const auto raw = run(PLAIN.row, cusp_row(c.first, c.step, 1000, 0));
        const long p = pixel_with_count(raw, c.count);
        ASSERT_GE(p, 0) << "no pixel with count " << c.count;
        const auto rec = run(f(), cusp_row(c.first, c.step, 1000, c.colors));
        EXPECT_EQ(rec[p], zq_record(c.index)) << "count " << c.count;
        for (std::size_t k = 0; k < raw.size(); ++k)
            ASSERT_EQ(rec[k], zq_record(raw[k] & (c.colors - 1))) << "pixel " << k;
    }
}

// Pixel k is the pixel at isx + k*ixx computed alone, the real part wrapping from -16 to 16.
TEST_P(KernelForm, RowWritesItsLengthAndStepsTheRealPart) {
    for (unsigned comp_x : {0u, 1u, 7u, 23u, 24u, 25u, 49u, 1280u, 8192u}) {
        for (int zq_flag : {0, 1}) {
            const std::int32_t isx = fx(15.5), ixx = fx(-31.0) / 1000;
            const auto in = row(zq_flag, comp_x, 60, 256, isx, ixx, fx(0.3), fx(-0.4), fx(0.6));
            const auto rec = run(f(), in);
            ASSERT_EQ(rec.size(), comp_x ? comp_x : 1u);
            for (std::size_t k = 0; k < rec.size(); ++k) {
                auto one = in;
                one.comp_x = 1;
                one.isx = static_cast<std::int32_t>(static_cast<std::uint32_t>(isx) +
                                                    static_cast<std::uint32_t>(k * ixx));
                ASSERT_EQ(rec[k], run_one(PLAIN.row, one))
                    << "pixel " << k << " of " << describe(in);
            }
        }
    }
}

// Julia c = -0.78 has a mildly repelling fixed point near -0.51 where the filled set is pinched;
// just above it the pixel is outside. Started on the point's exact fixed-point copy, IU repeats
// bit for bit for many steps while IV grows, then the pixel escapes: only the whole state may be
// taken for a cycle.
TEST_P(KernelForm, RealPartRepeatsWhileThePixelEscapes) {
    const std::int32_t ia = to_fixed(-0.78);
    std::int32_t alpha = to_fixed(0.5 - std::sqrt(1.03));
    auto fixed_point = [&](std::int32_t u) {
        return static_cast<std::uint32_t>(fixed_mul(u, u)) + static_cast<std::uint32_t>(ia) ==
               static_cast<std::uint32_t>(u);
    };
    for (int d = 0; d < 5000 && !fixed_point(alpha); ++d)
        alpha += d % 2 ? d : -d;
    ASSERT_TRUE(fixed_point(alpha));

    const auto in = row(1, 1, 5000, 0, alpha, 0, 1, ia, 0);
    const std::uint32_t count = run_one(PLAIN.row, in) & 0xFFFF;
    ASSERT_GT(count, 100u) << "the pixel should escape late";
    EXPECT_EQ(run_one(f(), in), zq_record(count));
}

// Rows inside the main cardioid and the period-2 bulb never escape: all 0 even at a high limit.
TEST_P(KernelForm, InteriorRowsAreAllZero) {
    const ZqRowInput rows[] = {
        row(0, 400, 3000, 256, fx(-0.5), fx(0.5) / 400, fx(0.2)),
        row(0, 400, 3000, 256, fx(-1.2), fx(0.4) / 400, fx(0.05)),
        row(1, 400, 3000, 256, fx(-0.3), fx(0.6) / 400, fx(0.1), fx(-0.1), fx(0.1)),
    };
    for (const auto &in : rows) {
        const auto rec = run(f(), in);
        for (std::size_t k = 0; k < rec.size(); ++k)
            ASSERT_EQ(rec[k], zq_record(0)) << "pixel " << k << " of " << describe(in);
    }
}

// ---------------------------------------------------------------- fast forms against the reference

class FastForm : public KernelForm {};

INSTANTIATE_TEST_SUITE_P(Forms, FastForm, ::testing::Values(SCALAR, AVX2),
                         [](const auto &info) { return std::string(info.param.name); });

// Across the boundary, where states come close to repeating but escape late.
TEST_P(FastForm, BoundaryRowsMatchPlain) {
    const ZqRowInput rows[] = {
        row(0, 700, 4000, 0, fx(0.2), fx(0.1) / 700, fx(0.0)),
        row(0, 500, 4000, 0, fx(-0.76), fx(0.03) / 500, fx(0.08)),
        row(0, 333, 4000, 0, fx(-1.3), fx(0.1) / 333, fx(0.0)),
        row(1, 500, 4000, 0, fx(-1.0), fx(2.0) / 500, fx(0.1), fx(-0.8), fx(0.156)),
        row(0, 4000, 60, 0, fx(-1.5), fx(2.0) / 4000, fx(0.3)), // across the interior run
        row(1, 1000, 60, 0, fx(-2.0), fx(4.0) / 1000, fx(0.1), fx(-0.1), fx(0.1)),
        row(0, 9, 50, 0, fx(-0.5), fx(4.0), fx(0.1)), // wraps back inside
        // inner pixels that settle slowly: the cardioid's edge, and Julia sets of constants
        // near it
        row(0, 400, 5000, 0, fx(-0.755), fx(0.02) / 400, fx(0.112)),
        // across the edge, where the pixels outside linger for thousands of tests
        row(0, 400, 8000, 0, fx(-0.7424557 - 0.01), fx(0.02) / 400, fx(0.1)),
        row(0, 400, 3000, 0, fx(-0.4), fx(0.02) / 400, fx(0.58)),
        row(1, 300, 3000, 0, fx(-1.0), fx(2.0) / 300, fx(0.2), fx(0.045266), fx(0.614795)),
        row(1, 300, 3000, 0, fx(-1.0), fx(2.0) / 300, fx(-0.1), fx(-0.74), fx(0.1)),
    };
    for (const auto &in : rows)
        expect_same_as_plain(GetParam(), in);
}

// The interior run of rows off the fixed point's own takes in no pixel that escapes (see
// julia_disk_rows.h).
TEST_P(FastForm, JuliaRowsAcrossTheFixedPointsDiskMatchPlain) {
    unsigned off_row_runs = 0;
    for (const ZqRowInput &in : julia_disk_rows()) {
        expect_same_as_plain(GetParam(), in);
        if (HasFatalFailure()) return;
        const ZqSpan s = zq_row_interior(in, false);
        off_row_runs += s.to > s.from && std::abs(in.iy / double(FIXED_ONE) - 0.087) > 0.3;
    }
    EXPECT_GT(off_row_runs, 10u);
}

// Every row length up to a few times the pixels in flight, so that the row's end leaves every
// number of pixels still at work, at limits on both sides of where the block length and the
// looks for repeats change. The rows mix slow and fast pixels in any order, or put the
// slowest last.
TEST_P(FastForm, RowEndsOfEveryLengthAndLimitMatchPlain) {
    const unsigned limits[] = {0, 1, 2, 3, 5, 6, 7, 12, 13, 50, 95, 96, 97, 255, 256, 1000};
    for (unsigned limit : limits)
        for (unsigned comp_x = 0; comp_x <= 130; ++comp_x) {
            const std::int32_t n = static_cast<std::int32_t>(zq_row_length(comp_x));
            const ZqRowInput rows[] = {
                row(0, comp_x, limit, 0, fx(-0.76), fx(0.03) / 97, fx(0.1)),
                row(0, comp_x, limit, 0, fx(0.26), -(fx(0.01) + 1) / n, 0),
                row(1, comp_x, limit, 0, fx(-0.9), fx(1.8) / 97, fx(0.05), fx(-0.8), fx(0.156)),
                // an interior run in the middle, at the start, at the end
                row(0, comp_x, limit, 0, fx(-0.7), fx(1.0) / 97, fx(0.1)),
                row(0, comp_x, limit, 0, fx(-0.2), fx(1.0) / 97, fx(0.1)),
                row(0, comp_x, limit, 0, fx(0.6), -fx(1.0) / 97, fx(0.1)),
            };
            for (const auto &in : rows) {
                expect_same_as_plain(GetParam(), in);
                if (HasFatalFailure()) return;
            }
        }
}

struct RandomRows {
    std::mt19937 g{20240517};

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); }
    std::int32_t bits() { return static_cast<std::int32_t>(g()); }

    ZqRowInput next() {
        ZqRowInput in{};
        in.zq_flag = std::array{0, 1, 1, 2}[pick(0, 3)];
        in.color_flag = std::array<std::uint16_t, 3>{16, 256, 0}[pick(0, 2)];
        const int tails = pick(0, 2);
        in.comp_x = static_cast<std::uint16_t>(tails == 0 ? pick(0, 100) : pick(1, 900));
        switch (pick(0, 9)) {
        case 0: in.max_count = static_cast<std::uint16_t>(pick(0, 1)); break;
        case 1: in.max_count = static_cast<std::uint16_t>(pick(2, 20)); break;
        case 2:
            in.max_count = 65535;
            in.comp_x = static_cast<std::uint16_t>(pick(0, 3));
            break;
        default: in.max_count = static_cast<std::uint16_t>(pick(2, 2500));
        }
        const unsigned n = zq_row_length(in.comp_x);
        switch (pick(0, 4)) {
        case 0: // any bits: huge coordinates that wrap, any step
            in.isx = bits();
            in.ixx = bits();
            in.iy = bits();
            break;
        case 1: { // tiny pixels near the boundary, stepping either way
            const double w = std::pow(10.0, real(-8.0, -3.0));
            in.isx = to_fixed(real(-2.0, 0.5));
            in.ixx = to_fixed((pick(0, 1) ? w : -w) / n);
            in.iy = to_fixed(real(-1.2, 1.2));
            break;
        }
        default: { // an ordinary view, sometimes wider than the wrap
            const double w = std::pow(10.0, real(-4.0, 1.7));
            in.isx = to_fixed(real(-2.5, 1.5) - w / 2);
            in.ixx = to_fixed((pick(0, 4) ? w : -w) / n);
            in.iy = to_fixed(real(-1.5, 1.5));
        }
        }
        if (pick(0, 4)) {
            in.ia = to_fixed(real(-1.6, 0.6));
            in.ib = to_fixed(real(-1.2, 1.2));
        } else {
            in.ia = bits();
            in.ib = bits();
        }
        return in;
    }
};

TEST_P(FastForm, MatchesPlainOnRandomRows) {
    RandomRows rows;
    for (int i = 0; i < 2000; ++i) {
        const ZqRowInput in = rows.next();
        SCOPED_TRACE("row " + std::to_string(i));
        expect_same_as_plain(GetParam(), in);
        if (HasFatalFailure()) return;
    }
}

// ---------------------------------------------------------------- choice of form

// Puts the fastest form back however the test ends.
struct RestoreForm {
    ~RestoreForm() { zq_select_fixed_form(ZqFixedForm::Avx2); }
};

TEST(FixedFormChoice, DefaultsToTheFastestAndFallsBack) {
    RestoreForm restore;
    const ZqFixedForm fastest = zq_cpu_has_avx2() ? ZqFixedForm::Avx2 : ZqFixedForm::Scalar;
    EXPECT_EQ(zq_fixed_form(), fastest);
    zq_select_fixed_form(ZqFixedForm::Scalar);
    EXPECT_EQ(zq_fixed_form(), ZqFixedForm::Scalar);
    zq_select_fixed_form(ZqFixedForm::Avx2);
    EXPECT_EQ(zq_fixed_form(), fastest);
}

TEST(FixedFormChoice, RowTakesTheChosenPath) {
    RestoreForm restore;
    // Julia z = 2 + 0i, c = 0: the fixed-point path escapes at test 2, the coprocessor at test 1.
    auto in = row(1, 3, 50, 256, fx(2.0), fx(1.0), 0);
    in.sx = 2.0;
    in.xx = 1.0;
    const auto plain = run(PLAIN.row, in);
    ASSERT_EQ(plain[0], zq_record(2));
    for (ZqFixedForm form : {ZqFixedForm::Scalar, ZqFixedForm::Avx2}) {
        zq_select_fixed_form(form);
        EXPECT_EQ(run([](const ZqRowInput &i, std::uint32_t *r) { zq_row(i, false, r); }, in),
                  plain);
    }
    const auto ndp = run([](const ZqRowInput &i, std::uint32_t *r) { zq_row(i, true, r); }, in);
    EXPECT_EQ(ndp[0], zq_record(1));
}

} // namespace
