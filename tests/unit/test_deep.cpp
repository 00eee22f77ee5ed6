// Deep views against direct iteration of every pixel in MPFR at ample precision: at least
// 99.5 % of the counts identical and every other within 2 (a pixel on an escape boundary,
// where the last rounding decides). A glitch shows as a blob of wrong counts and fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../../bench/deep_views.h"
#include "deep/deep_decimal.h"
#include "deep/deep_view.h"
#include "engine/view.h"
#include "engine/zq11sub.h"

namespace {

constexpr int W = 64, H = 48;

// The definition, pixel by pixel: c (or z_0) = (re - w/2 + i·d, im + (cj - H div 2)·d).
std::uint32_t oracle_count(const DeepSpec &s, int i, int cj, long prec) {
    Mp re(prec), im(prec), w(prec), d(prec), x(prec), y(prec), t(prec), zr(prec), zi(prec),
        cr(prec), ci(prec), uu(prec), vv(prec);
    deep_set_decimal(re, s.re);
    deep_set_decimal(im, s.im);
    deep_set_decimal(w, s.width);
    mpfr_div_si(d.get(), w.get(), s.comp_x, MPFR_RNDN);
    mpfr_mul_si(x.get(), d.get(), i, MPFR_RNDN);
    mpfr_div_2ui(t.get(), w.get(), 1, MPFR_RNDN);
    mpfr_sub(t.get(), re.get(), t.get(), MPFR_RNDN);
    mpfr_add(x.get(), t.get(), x.get(), MPFR_RNDN);
    mpfr_mul_si(y.get(), d.get(), cj - s.comp_y / 2, MPFR_RNDN);
    mpfr_add(y.get(), im.get(), y.get(), MPFR_RNDN);
    if (s.zq_flag == 1) {
        mpfr_set(zr.get(), x.get(), MPFR_RNDN);
        mpfr_set(zi.get(), y.get(), MPFR_RNDN);
        deep_set_decimal(cr, s.a);
        deep_set_decimal(ci, s.b);
    } else {
        mpfr_set_zero(zr.get(), 1);
        mpfr_set_zero(zi.get(), 1);
        mpfr_set(cr.get(), x.get(), MPFR_RNDN);
        mpfr_set(ci.get(), y.get(), MPFR_RNDN);
    }
    const unsigned limit = std::max<unsigned>(s.max_count, 1);
    for (unsigned c = 1; c <= limit; ++c) {
        mpfr_sqr(uu.get(), zr.get(), MPFR_RNDN);
        mpfr_sqr(vv.get(), zi.get(), MPFR_RNDN);
        mpfr_add(t.get(), uu.get(), vv.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(t.get(), 4) >= 0) return c;
        mpfr_mul(t.get(), zr.get(), zi.get(), MPFR_RNDN);
        mpfr_mul_2ui(t.get(), t.get(), 1, MPFR_RNDN);
        mpfr_add(zi.get(), t.get(), ci.get(), MPFR_RNDN);
        mpfr_sub(uu.get(), uu.get(), vv.get(), MPFR_RNDN);
        mpfr_add(zr.get(), uu.get(), cr.get(), MPFR_RNDN);
    }
    return 0;
}

// Counts top row first, as the file's rows run from cj = H down to 1; at the deep path's
// precision and 128 bits more unless said.
std::vector<std::uint32_t> oracle_picture(const DeepSpec &s, long prec = 0) {
    if (prec == 0) prec = deep_precision(s.width, s.comp_x) + 128;
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(s.comp_x) * s.comp_y);
    std::vector<std::thread> threads;
    const int n = 4;
    for (int t = 0; t < n; ++t)
        threads.emplace_back([&, t] {
            for (int r = t; r < s.comp_y; r += n)
                for (int i = 0; i < s.comp_x; ++i)
                    counts[static_cast<std::size_t>(r) * s.comp_x + i] =
                        oracle_count(s, i, s.comp_y - r, prec);
        });
    for (std::thread &t : threads)
        t.join();
    return counts;
}

std::vector<std::uint32_t> deep_picture(const DeepSpec &s, DeepStats *stats = nullptr) {
    DeepFrame frame(deep_reference(s), s);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(s.comp_x) * s.comp_y);
    for (int r = 0; r < s.comp_y; ++r)
        frame.row(s.comp_y - r, counts.data() + static_cast<std::size_t>(r) * s.comp_x, stats);
    return counts;
}

// Empty when the pictures agree, else what is wrong.
std::string disagreement(const std::vector<std::uint32_t> &got,
                         const std::vector<std::uint32_t> &want) {
    std::size_t same = 0;
    std::string far;
    for (std::size_t k = 0; k < want.size(); ++k) {
        if (got[k] == want[k]) {
            ++same;
        } else if (std::abs(static_cast<long>(got[k]) - static_cast<long>(want[k])) > 2 &&
                   far.size() < 200) {
            far += " pixel " + std::to_string(k) + ": " + std::to_string(got[k]) + " for " +
                   std::to_string(want[k]) + ";";
        }
    }
    std::string bad;
    if (same * 1000 < want.size() * 995)
        bad = std::to_string(same) + " of " + std::to_string(want.size()) + " identical.";
    return bad + far;
}

// The view's spread of counts: a picture of one colour would prove little.
std::size_t distinct(std::vector<std::uint32_t> counts) {
    std::sort(counts.begin(), counts.end());
    return static_cast<std::size_t>(std::unique(counts.begin(), counts.end()) - counts.begin());
}

// base + w·(fx + i·fy) as decimals, so that no pixel sits on the base point itself.
void place(DeepSpec &s, const Mp &br, const Mp &bi, double fx, double fy) {
    const long prec = deep_precision(s.width, s.comp_x) + 256;
    Mp w(prec), x(prec), y(prec);
    deep_set_decimal(w, s.width);
    mpfr_mul_d(x.get(), w.get(), fx, MPFR_RNDN);
    mpfr_add(x.get(), x.get(), br.get(), MPFR_RNDN);
    mpfr_mul_d(y.get(), w.get(), fy, MPFR_RNDN);
    mpfr_add(y.get(), y.get(), bi.get(), MPFR_RNDN);
    s.re = deep_mp_decimal(x);
    s.im = deep_mp_decimal(y);
}

constexpr long BASE_PREC = 1400;

// Mandelbrot around c = i, where the boundary is a dendrite at every depth.
DeepSpec mandelbrot_at(const std::string &width, std::uint16_t limit) {
    DeepSpec s;
    s.width = width;
    s.max_count = limit;
    s.comp_x = W;
    s.comp_y = H;
    Mp br(BASE_PREC), bi(BASE_PREC);
    mpfr_set_zero(br.get(), 1);
    mpfr_set_ui(bi.get(), 1, MPFR_RNDN);
    place(s, br, bi, 0.13, 0.27);
    return s;
}

// The rabbit's Julia set around its repelling fixed point (1 + sqrt(1 - 4c)) / 2: boundary at
// every depth, with the attracting cycle's basin on one side (pixels that never escape and
// pass close to 0 again and again) and escaping pixels on the other.
DeepSpec julia_at(const std::string &width, std::uint16_t limit) {
    DeepSpec s;
    s.zq_flag = 1;
    s.a = "-0.123";
    s.b = "0.745";
    s.width = width;
    s.max_count = limit;
    s.comp_x = W;
    s.comp_y = H;
    const long p = BASE_PREC;
    Mp cr(p), ci(p), x(p), y(p), r(p), t(p), sr(p), si(p);
    deep_set_decimal(cr, s.a);
    deep_set_decimal(ci, s.b);
    mpfr_mul_si(x.get(), cr.get(), -4, MPFR_RNDN); // 1 - 4c = x + iy
    mpfr_add_ui(x.get(), x.get(), 1, MPFR_RNDN);
    mpfr_mul_si(y.get(), ci.get(), -4, MPFR_RNDN);
    mpfr_hypot(r.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_add(t.get(), r.get(), x.get(), MPFR_RNDN);
    mpfr_div_2ui(t.get(), t.get(), 1, MPFR_RNDN);
    mpfr_sqrt(sr.get(), t.get(), MPFR_RNDN);
    mpfr_sub(t.get(), r.get(), x.get(), MPFR_RNDN);
    mpfr_div_2ui(t.get(), t.get(), 1, MPFR_RNDN);
    mpfr_sqrt(si.get(), t.get(), MPFR_RNDN);
    mpfr_neg(si.get(), si.get(), MPFR_RNDN); // y < 0
    mpfr_add_ui(sr.get(), sr.get(), 1, MPFR_RNDN);
    mpfr_div_2ui(sr.get(), sr.get(), 1, MPFR_RNDN);
    mpfr_div_2ui(si.get(), si.get(), 1, MPFR_RNDN);
    place(s, sr, si, 0.11, -0.23);
    return s;
}

struct DepthCase {
    const char *name;
    bool julia;
    const char *width;
    std::uint16_t limit;
    bool mostly_linear;
};

void PrintTo(const DepthCase &c, std::ostream *os) {
    *os << c.name;
}

class DeepDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(DeepDepth, CountsAgreeWithDirectIteration) {
    const DepthCase &c = GetParam();
    const DeepSpec s = c.julia ? julia_at(c.width, c.limit) : mandelbrot_at(c.width, c.limit);
    DeepStats stats;
    const std::vector<std::uint32_t> got = deep_picture(s, &stats);
    const std::vector<std::uint32_t> want = oracle_picture(s);
    EXPECT_GE(distinct(want), 10u);
    EXPECT_EQ(disagreement(got, want), "");
    // Deep views go mostly by linear steps.
    if (c.mostly_linear) {
        EXPECT_GT(stats.skipped.load(), stats.computed.load());
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DeepDepth,
                         testing::Values(DepthCase{"Mandelbrot_1e20", false, "1e-20", 1500, false},
                                         DepthCase{"Mandelbrot_1e60", false, "1e-60", 1500, true},
                                         DepthCase{"Mandelbrot_1e120", false, "1e-120", 1500, true},
                                         DepthCase{"Mandelbrot_1e320", false, "1e-320", 1500, true},
                                         DepthCase{"Julia_1e20", true, "1e-20", 1500, false},
                                         DepthCase{"Julia_1e60", true, "1e-60", 1500, true},
                                         DepthCase{"Julia_1e120", true, "1e-120", 1500, true},
                                         DepthCase{"Julia_1e320", true, "1e-320", 1500, true}),
                         [](const testing::TestParamInfo<DepthCase> &i) { return i.param.name; });

// The Julia set of c where the orbit of 0 lands on a repelling fixed point after 4 steps (to
// 330 digits; an inexact constant, unlike i), around 0 itself, w·(0.37 + 0.21i) off it.
DeepSpec julia_misiurewicz_near_zero(const char *width) {
    DeepSpec s;
    s.zq_flag = 1;
    s.a = "-1.010963638456221610257854457386225654638054428262534838769311776607808407404705842"
          "748212198105167790334045319085567411939715461442609118823557039076803016157584181434"
          "354544823068106664029419378267411891607819526448995396995334466823393126699009817557"
          "15042520653886699186134433396160061056277538514425960956070356822164327995613304e-1";
    s.b = "9.5628651080914150077109605772997743580983333651052917003431432150052465906571673252"
          "697841078733980720434447249264692843667524065674657226562008157197415513138312280548"
          "844438105716778702037383950554772793095483119531903851700248779176701131056494620545"
          "5348585993061500442739744776204598008597391597760386427667074404225333535432357e-1";
    s.width = width;
    s.max_count = 3000;
    s.comp_x = 32;
    s.comp_y = 24;
    Mp zero(BASE_PREC);
    mpfr_set_zero(zero.get(), 1);
    place(s, zero, zero, 0.37, 0.21);
    return s;
}

DeepSpec view(const char *re, const char *im, const char *width, std::uint16_t limit, int comp_x,
              int comp_y) {
    DeepSpec s;
    s.re = re;
    s.im = im;
    s.width = width;
    s.max_count = limit;
    s.comp_x = comp_x;
    s.comp_y = comp_y;
    return s;
}

// A minibrot of period 29 near c = i, its centre inside it.
DeepSpec minibrot29(const char *width, std::uint16_t limit, int comp_x, int comp_y) {
    return view("3.912803314177826225790647632810411e-11", "1.000000000013077897858666070506895524",
                width, limit, comp_x, comp_y);
}

// The minibrot seen whole: a quarter of the pixels never escape, the rest escape from a few
// hundred to over two thousand iterations.
TEST(DeepMinibrot, CountsAgreeWithDirectIteration) {
    const DeepSpec s = minibrot29("6e-21", 3000, W, H);
    const std::vector<std::uint32_t> want = oracle_picture(s);
    EXPECT_GE(std::count(want.begin(), want.end(), 0u), W * H / 5);
    EXPECT_GE(distinct(want), 100u);
    DeepStats stats;
    EXPECT_EQ(disagreement(deep_picture(s, &stats), want), "");
    // Some of the interior is found cycling before the limit: fewer iterations are gone
    // through, computed or skipped, than the counts stand for.
    double tests = 0;
    for (std::uint32_t c : want)
        tests += c ? c : s.max_count;
    EXPECT_LT(static_cast<double>(stats.computed.load() + stats.skipped.load()), tests * 0.95);
}

// The picture's very centre is the reference itself (δz = 0 from the start): inside a minibrot
// whose orbit the doubles catch in a cycle, it is found cycling as soon as its state comes
// back, by single steps or linear ones, long before the limit; so is its neighbour.
TEST(DeepMinibrot, TheReferenceItselfIsFoundCycling) {
    const DeepSpec s = minibrot29("6e-30", 20000, 2, 2);
    for (const bool linear : {true, false}) {
        DeepFrame frame(deep_reference(s), s);
        frame.set_linear_steps(linear);
        std::uint32_t counts[2];
        DeepStats stats;
        frame.row(1, counts, &stats); // pixel 1 of row 1 is c = the centre
        EXPECT_EQ(counts[0], 0u);
        EXPECT_EQ(counts[1], 0u);
        EXPECT_LT(stats.computed.load() + stats.skipped.load(), 2000u) << linear;
    }
}

// The Julia set of c = i around sqrt(-i) = (1 - i)/sqrt 2, which the first step takes to 0:
// centred w·(0.37 + 0.21i) off it, so that the orbits of the centre and of every pixel pass
// 0 about a width away from it, and the pixels' orbits come far closer together than they
// start before they spread again along the orbit of i.
DeepSpec julia_i_near_zero(const char *width) {
    DeepSpec s;
    s.zq_flag = 1;
    s.a = "0";
    s.b = "1";
    s.width = width;
    s.max_count = 3000;
    s.comp_x = 40;
    s.comp_y = 30;
    Mp r(BASE_PREC), i(BASE_PREC);
    mpfr_sqrt_ui(r.get(), 2, MPFR_RNDN);
    mpfr_ui_div(r.get(), 1, r.get(), MPFR_RNDN);
    mpfr_neg(i.get(), r.get(), MPFR_RNDN);
    place(s, r, i, 0.37, 0.21);
    return s;
}

// Near c = i: nuclei of minibrots (whose orbits come back to 0 after each period) as
// quazel-find-view gives them with --whole, of period 29 seen at 1e-20 and of period 56 at
// 1e-40; and the benchmark's views at 1e-100, among them the nucleus of a minibrot of period
// 159 (with its spiral arms) and of period 1397 (counts up to 10000 and more).
const char P29_RE[] = "3.9128033141778262257906476328104113112958405495477981989308505e-11";
const char P29_IM[] = "1.0000000000130778978586660705068955240907779006824730726754673";
const char P56_RE[] =
    "3.78281960593478271805140008055504083099196230258063752188945936847046532811741278"
    "1e-22";
const char P56_IM[] =
    "1.00000000000000000000393605763907567838393563302207617185748854850597460804676344"
    "5";
// The Julia set of the constant c = the minibrot of period 1397's nucleus, around z = c,
// where it looks like that minibrot's surroundings: counts in the thousands.
DeepSpec julia_at_p1397(const char *width, int comp_x, int comp_y) {
    DeepSpec s =
        view(deep_views::MINIBROT_RE, deep_views::MINIBROT_IM, width, 20000, comp_x, comp_y);
    s.zq_flag = 1;
    s.a = deep_views::MINIBROT_RE;
    s.b = deep_views::MINIBROT_IM;
    return s;
}

DeepSpec sized(DeepSpec s, int comp_x, int comp_y) {
    s.comp_x = comp_x;
    s.comp_y = comp_y;
    return s;
}

// Views where a looser method shows, against direct iteration at twice the precision and more:
// the orbits passing 0 (where the reference must hold what the pixels differ by after the
// pass, far below their first spacing); long orbits at high limits near the boundary (where a
// linear step a little too long shows); odd sizes (where the pixels' mapping has half a pixel
// to get right).
struct HardCase {
    const char *name;
    DeepSpec pic;
    std::uint32_t top; // the view's highest count is above it
};

void PrintTo(const HardCase &c, std::ostream *os) {
    *os << c.name;
}

std::vector<HardCase> hard_cases() {
    return {
        {"JuliaNearZero_1e20", julia_i_near_zero("1e-20"), 100},
        {"JuliaNearZero_1e40", julia_i_near_zero("1e-40"), 200},
        {"JuliaNearZero_1e100", julia_i_near_zero("1e-100"), 500},
        {"JuliaMisiurewiczNearZero_1e40", julia_misiurewicz_near_zero("1e-40"), 500},
        {"JuliaMisiurewiczNearZero_1e100", julia_misiurewicz_near_zero("1e-100"), 1000},
        {"MandelbrotNucleus_1e20", view(P29_RE, P29_IM, "1e-20", 3000, 32, 24), 1000},
        {"MandelbrotNucleus_1e40", view(P56_RE, P56_IM, "1e-40", 3000, 32, 24), 1000},
        {"MandelbrotNucleus_1e100",
         view(deep_views::SPIRAL_RE, deep_views::SPIRAL_IM, "1e-100", 20000, 32, 24), 500},
        {"MandelbrotLong_1e100",
         view(deep_views::MINIBROT_RE, deep_views::MINIBROT_IM, "1e-100", 20000, 24, 18), 10000},
        {"MandelbrotTip_1e100",
         view(deep_views::TIP_RE, deep_views::TIP_IM, "1e-100", 20000, 16, 12), 5000},
        {"JuliaLong_1e100", julia_at_p1397("1e-100", 16, 12), 5000},
        {"MandelbrotOdd_41x31", sized(mandelbrot_at("1e-60", 1500), 41, 31), 100},
        {"JuliaOdd_33x25", sized(julia_at("1e-320", 1500), 33, 25), 200},
    };
}

class DeepHard : public testing::TestWithParam<HardCase> {};

TEST_P(DeepHard, CountsAgreeWithDirectIteration) {
    const DeepSpec &s = GetParam().pic;
    const std::vector<std::uint32_t> want =
        oracle_picture(s, 2 * deep_precision(s.width, s.comp_x) + 128);
    EXPECT_GE(distinct(want), 10u);
    EXPECT_GT(*std::max_element(want.begin(), want.end()), GetParam().top);
    EXPECT_EQ(disagreement(deep_picture(s), want), "");
}

INSTANTIATE_TEST_SUITE_P(Views, DeepHard, testing::ValuesIn(hard_cases()),
                         [](const testing::TestParamInfo<HardCase> &i) { return i.param.name; });

// Shifting the centre by whole pixels moves the reference and nothing else: the pixels' values
// of c (or z_0) are the same, so must be their counts. This needs no oracle, so it takes
// larger pictures. The views are well conditioned (moving every pixel by 1e-12 of the spacing
// changes none of their direct counts, which no method with differences in doubles could
// follow otherwise), plain and below 2^-500, where differences carry a scale.
TEST(DeepShift, WholePixelsChangeNoCount) {
    // The tip itself is no well-conditioned pixel (any move changes its count): the view is
    // moved off it by a fraction of a pixel.
    DeepSpec tip = view(deep_views::TIP_RE, deep_views::TIP_IM, "1e-100", 20000, 64, 48);
    Mp tr(BASE_PREC), ti(BASE_PREC);
    deep_set_decimal(tr, deep_views::TIP_RE);
    deep_set_decimal(ti, deep_views::TIP_IM);
    place(tip, tr, ti, 0.37 / 64, 0.21 / 64);
    const DeepSpec views[] = {
        tip,
        view(deep_views::MINIBROT_RE, deep_views::MINIBROT_IM, "1e-100", 20000, 64, 48),
        sized(mandelbrot_at("1e-200", 3000), 64, 48),
        julia_at_p1397("1e-100", 64, 48),
        sized(julia_at("1e-200", 3000), 64, 48),
        sized(julia_i_near_zero("1e-40"), 64, 48),
    };
    // in pixels: along a row, across rows, and the reference to the picture's corner
    const int shifts[][2] = {{5, 0}, {0, -3}, {-32, 24}};
    for (const DeepSpec &s : views) {
        const std::vector<std::uint32_t> at = deep_picture(s);
        Mp re(BASE_PREC), im(BASE_PREC);
        deep_set_decimal(re, s.re);
        deep_set_decimal(im, s.im);
        for (const auto &[dx, dy] : shifts) {
            DeepSpec moved = s;
            place(moved, re, im, static_cast<double>(dx) / s.comp_x,
                  static_cast<double>(dy) / s.comp_x);
            const std::vector<std::uint32_t> got = deep_picture(moved);
            // Row r from the top of the moved picture is row r - dy of the first.
            std::size_t compared = 0, differ = 0;
            for (int r = 0; r < s.comp_y; ++r)
                for (int i = 0; i < s.comp_x; ++i) {
                    const int r0 = r - dy, i0 = i + dx;
                    if (r0 < 0 || r0 >= s.comp_y || i0 < 0 || i0 >= s.comp_x) continue;
                    ++compared;
                    differ += got[static_cast<std::size_t>(r) * s.comp_x + i] !=
                              at[static_cast<std::size_t>(r0) * s.comp_x + i0];
                }
            EXPECT_GT(compared, at.size() / 5);
            EXPECT_EQ(differ, 0u) << s.re << " by " << dx << "," << dy << " (" << s.zq_flag << ", "
                                  << s.width << ")";
        }
        EXPECT_GE(distinct(at), 10u);
    }
}

// The criterion itself: boundary pixels off by one pass, a blob of wrong counts does not.
TEST(DeepAgreement, BlobOfWrongPixelsFails) {
    const DeepSpec s = mandelbrot_at("1e-20", 1500);
    const std::vector<std::uint32_t> want = deep_picture(s);
    std::vector<std::uint32_t> got = want;
    for (int k = 0; k < 12; ++k)
        got[static_cast<std::size_t>(k) * 251 % got.size()] += 1;
    EXPECT_EQ(disagreement(got, want), "");
    for (int r = 20; r < 24; ++r)
        for (int i = 30; i < 34; ++i)
            got[static_cast<std::size_t>(r) * W + i] = want[static_cast<std::size_t>(r) * W] + 7;
    EXPECT_NE(disagreement(got, want), "");
}

// Skipping by linear steps changes no count against stepping one iteration at a time.
TEST(DeepLinearSteps, SameCountsAsSingleSteps) {
    for (const DeepSpec &s : {mandelbrot_at("1e-120", 1500), julia_at("1e-60", 1500)}) {
        DeepFrame with(deep_reference(s), s), without(deep_reference(s), s);
        without.set_linear_steps(false);
        std::vector<std::uint32_t> a(W), b(W);
        std::size_t same = 0;
        for (int cj = H; cj >= 1; --cj) {
            with.row(cj, a.data());
            without.row(cj, b.data());
            for (int i = 0; i < W; ++i)
                same += a[i] == b[i];
        }
        EXPECT_GE(same * 1000, static_cast<std::size_t>(W) * H * 998) << s.zq_flag;
    }
}

// On shallow views the deep path gives the extended path's picture, but where the two
// precisions round differently; limits 0 and 1 give one test.
struct ShallowCase {
    int zq_flag;
    double cx, cy, w, ca, cb;
    std::uint16_t limit;
};

TEST(DeepShallow, AgreesWithTheExtendedPath) {
    const ShallowCase cases[] = {
        {0, -0.75, 0.0, 4.0, 0, 0, 256},      {0, -0.743643887, 0.131825904, 0.01, 0, 0, 400},
        {1, 0.0, 0.0, 3.0, -0.8, 0.156, 500}, {1, 0.0, 0.0, 5.0, -0.8, 0.156, 1},
        {1, 0.0, 0.0, 5.0, -0.8, 0.156, 0},   {0, -0.75, 0.0, 4.0, 0, 0, 1},
    };
    for (const ShallowCase &c : cases) {
        DeepSpec s;
        s.zq_flag = c.zq_flag;
        s.re = deep_exact_decimal(c.cx);
        s.im = deep_exact_decimal(c.cy);
        s.width = deep_exact_decimal(c.w);
        s.a = deep_exact_decimal(c.ca);
        s.b = deep_exact_decimal(c.cb);
        s.max_count = c.limit;
        s.comp_x = W;
        s.comp_y = H;
        const std::vector<std::uint32_t> got = deep_picture(s);
        const ZqPass pass =
            zq_pass(ZqDrawing{c.cx, c.cy, c.w, c.ca, c.cb, c.zq_flag, W, H, c.limit, 0});
        const ZqView view = pass.view;
        ZqRowInput in = pass.row;
        std::vector<std::uint32_t> want, rec(W);
        for (int cj = H; cj >= 1; --cj) {
            zq_set_row(in, view.h, H, cj, c.cy);
            zq_row_ndp_plain(in, rec.data());
            for (std::uint32_t r : rec)
                want.push_back(r & 0xFFFFu);
        }
        EXPECT_EQ(disagreement(got, want), "") << c.zq_flag << " " << c.w << " " << c.limit;
        if (c.limit > 1) {
            EXPECT_GE(distinct(want), 10u);
        }
    }
}

TEST(DeepDecimal, SyntaxAndExactDoubles) {
    for (const char *ok :
         {"-0.7436438870371587047521915061147749", "2.5e-157", "+.5", "7.", "1E+100000", "0"})
        EXPECT_TRUE(deep_is_decimal(ok)) << ok;
    for (const char *bad : {"", "-", ".", "e5", "1e", "1e+", " 1", "1 ", "inf", "nan", "0x1p3",
                            "1,5", "1e100001", "1.2.3", "--1"})
        EXPECT_FALSE(deep_is_decimal(bad)) << bad;
    EXPECT_EQ(deep_exact_decimal(-0.75), "-7.5e-1");
    EXPECT_EQ(deep_exact_decimal(4.0), "4");
    EXPECT_EQ(deep_exact_decimal(0.0), "0");
    // Every digit of the double, so reading it back at any precision gives the double.
    const double v = 0.1;
    Mp x(2000);
    deep_set_decimal(x, deep_exact_decimal(v));
    EXPECT_EQ(mpfr_cmp_d(x.get(), v), 0);
}

// The bound holds the value's own exponent, wherever the digits put the point.
TEST(DeepDecimal, ExponentBoundIsTheValues) {
    const std::string zeros(999999, '0');
    for (const std::string &ok :
         {std::string("1e-100000"), std::string("0.1e-99999"), std::string("1000e-100002"),
          std::string("0.001e100003"), "1" + std::string(100000, '0'), std::string("0e100000"),
          std::string("-0.00e-100000"), "0." + zeros + "1e1000000"})
        EXPECT_TRUE(deep_is_decimal(ok)) << ok.substr(0, 20) << " (" << ok.size() << ")";
    for (const std::string &bad :
         {std::string("110E99999"), std::string("1e-100001"), std::string("0.1e-100000"),
          "0." + zeros + "1e-100000", "1" + std::string(100001, '0'), std::string("0e100001"),
          std::string("1e99999999999999999999999"), std::string("1e-99999999999999999999999")})
        EXPECT_FALSE(deep_is_decimal(bad)) << bad.substr(0, 20) << " (" << bad.size() << ")";
}

TEST(DeepCheck, RefusesWhatIsNoView) {
    DeepSpec s;
    EXPECT_EQ(deep_check(s), nullptr);
    s.width = "0";
    EXPECT_NE(deep_check(s), nullptr);
    s.width = "-1e-30";
    EXPECT_NE(deep_check(s), nullptr);
    s.width = "1e-30";
    s.re = "0.5x";
    EXPECT_NE(deep_check(s), nullptr);
    s.re = "0.5";
    s.b = "nan";
    EXPECT_NE(deep_check(s), nullptr);
}

// Differences beyond any double (a width of 1e400) are not trusted: those pixels are computed
// again at full precision and still get the definition's counts.
TEST(DeepGuard, UntrustedPixelsAreComputedAgain) {
    for (int julia : {0, 1}) {
        DeepSpec s;
        s.zq_flag = julia;
        s.re = "0";
        s.width = "1e400";
        s.comp_x = 4;
        s.comp_y = 3;
        DeepStats stats;
        const std::vector<std::uint32_t> got = deep_picture(s, &stats);
        EXPECT_GT(stats.guarded.load(), 0u);
        EXPECT_EQ(disagreement(got, oracle_picture(s)), "");
    }
}

// The guard's fallback is the definition itself.
TEST(DeepGuard, DirectCountIsTheDefinition) {
    const DeepSpec s = julia_at("1e-60", 1500);
    DeepFrame frame(deep_reference(s), s);
    const long prec = deep_precision(s.width, s.comp_x) + 128;
    std::size_t zeros = 0;
    for (int k = 0; k < 40; ++k) {
        const int i = k * 37 % W, cj = 1 + k * 13 % H;
        const std::uint32_t want = oracle_count(s, i, cj, prec);
        zeros += want == 0;
        EXPECT_EQ(frame.direct(i, cj), want) << i << "," << cj;
    }
    EXPECT_GT(zeros, 0u);
    EXPECT_LT(zeros, 40u);
}

} // namespace
