// The reference: centre and constant at the working precision and their orbits.
#include <algorithm>
#include <cmath>
#include <utility>

#include "deep/deep_decimal.h"
#include "deep/deep_view.h"

namespace {

// deep_precision's bits above the pixel spacing's.
constexpr long ABOVE_SPACING = 2 + 64;

// The reference's rounding may move the orbits by at most 2^-AGREE_BITS of the pixels'
// spacing at an index: then the counts are those of the exact orbits (a rounding pushes every
// pixel's orbit alike, and a push grows as the spacing does). The two orbits are compared
// every COMPARE_EVERY indices.
constexpr double AGREE_BITS = 48;
constexpr unsigned COMPARE_EVERY = 16;

// Rounds of raising the precision where an orbit's closest passes to 0 need more, and how
// far beyond the pixel spacing's bits at most.
constexpr int RAISES = 6;
constexpr long RAISE_MAX = 8192;

// log2(2^a + 2^b).
double log2_sum(double a, double b) {
    if (a < b) std::swap(a, b);
    if (!(b - a > -64)) return a; // a rounds it away (and where b is -infinity)
    return a + std::log1p(std::exp2(b - a)) / M_LN2;
}

// How far apart neighbouring pixels' orbits are at each index, as log2: they start a spacing
// apart (Mandelbrot: c differs by one, added at every step), and a step multiplies that by
// 2·|Z|, or by about the spacing itself where Z is closer to 0 than that (the pixel nearest 0
// on either side of it). The reference's rounding must stay below it. Where pixels come closer
// together than they started and spread again, the precision must hold what they differ by
// at the closest: the bits they came closer by are lost to it. Pixels drawn together for good
// need nothing more: they are counted alike whatever their difference.
struct Spread {
    double spacing;            // log2 of the first spacing
    double radius;             // log2 of the farthest pixel from the centre, in spacings
    bool adds;                 // Mandelbrot: every step adds the spacing again
    double at;                 // log2 of the spacing at the present index
    double closest = INFINITY; // Julia: the least spacing where a pixel may rebase
    double low = INFINITY;     // the least spacing since it was last the first one or more
    double lost = 0;           // bits the spacing fell below the first and came back from

    // l2z: log2 |Z| at the present index.
    void step(double l2z) {
        at += std::max(l2z + 1, std::min(at, 0.0));
        if (adds) at = log2_sum(at, spacing);
        if (at < spacing) {
            low = std::min(low, at);
        } else if (low < spacing) {
            lost = std::max(lost, spacing - low);
            low = INFINITY;
        }
    }
    // Where the orbits part, what the pixels came closer by so far is lost: both precisions
    // may have lost all of what they differ by alike, and only that tells what is needed.
    void part() {
        if (low < spacing) lost = std::max(lost, spacing - low);
    }
    // Pixels may rebase where Z is within their spread (and all that are left at the end).
    void may_rebase(double l2z) {
        if (l2z <= at + radius + 1) closest = std::min(closest, at);
    }
    // log2 of the most the orbit at 64 bits more may differ by: at most 2^-48 absolutely, as
    // pixels that far from the reference decide their escapes by single steps.
    double bound() const { return std::min(0.0, std::max(at, spacing)) - AGREE_BITS; }
};

// The shortest period with which the doubles of the orbit repeat up to its end, and where
// they start to, if they repeat for at least two periods beyond the base.
void find_cycle(DeepOrbit &o) {
    const auto same = [&o](unsigned a, unsigned b) {
        return o.zr[a] == o.zr[b] && o.zi[a] == o.zi[b];
    };
    for (unsigned p = 1; 2 * p <= o.n; ++p) {
        if (!same(o.n, o.n - p)) continue;
        unsigned from = o.n - p;
        while (from > o.base && same(from - 1, from - 1 + p))
            --from;
        if (from + 2 * p <= o.n) {
            o.period = p;
            o.cycle_from = from;
        }
        return;
    }
}

// An integer k with both parts of a - b below 2^k, within a factor of 2; -infinity where
// they are equal.
double apart(const Mp &ar, const Mp &ai, const Mp &br, const Mp &bi, Mp &t) {
    double most = -INFINITY;
    for (const auto &[x, y] : {std::pair{&ar, &br}, std::pair{&ai, &bi}}) {
        mpfr_sub(t.get(), x->get(), y->get(), MPFR_RNDN);
        if (!mpfr_zero_p(t.get()))
            most = std::max(most, static_cast<double>(mpfr_get_exp(t.get())));
    }
    return most;
}

// Z_0 .. Z_n of z -> z^2 + c from z0: at most tests values, ending at the first that escaped,
// or where the orbit at 64 bits more parts from it by more than the spread allows, at the last
// index compared before; short_by is then at least the bits by which it did, where the pixels
// were still less than 1 apart.
DeepOrbit orbit(const Mp &z0r, const Mp &z0i, const Mp &cr, const Mp &ci, long prec, unsigned tests,
                unsigned base, Spread &spread, double &short_by) {
    struct Track {
        Mp zr, zi, cr, ci, t1, t2, t3;
        explicit Track(long p) : zr(p), zi(p), cr(p), ci(p), t1(p), t2(p), t3(p) {}
        void step() {
            mpfr_sqr(t1.get(), zr.get(), MPFR_RNDN);
            mpfr_sqr(t2.get(), zi.get(), MPFR_RNDN);
            mpfr_mul(t3.get(), zr.get(), zi.get(), MPFR_RNDN);
            mpfr_sub(t1.get(), t1.get(), t2.get(), MPFR_RNDN);
            mpfr_add(zr.get(), t1.get(), cr.get(), MPFR_RNDN);
            mpfr_mul_2ui(t3.get(), t3.get(), 1, MPFR_RNDN);
            mpfr_add(zi.get(), t3.get(), ci.get(), MPFR_RNDN);
        }
    };
    Track lo(prec), hi(prec + 64);
    for (Track *t : {&lo, &hi}) {
        mpfr_set(t->zr.get(), z0r.get(), MPFR_RNDN);
        mpfr_set(t->zi.get(), z0i.get(), MPFR_RNDN);
        mpfr_set(t->cr.get(), cr.get(), MPFR_RNDN);
        mpfr_set(t->ci.get(), ci.get(), MPFR_RNDN);
    }
    Mp diff(8);
    DeepOrbit o;
    o.base = base;
    o.zr.push_back(mpfr_get_d(lo.zr.get(), MPFR_RNDN));
    o.zi.push_back(mpfr_get_d(lo.zi.get(), MPFR_RNDN));
    // Compared at the end too (their difference and the spread grow alike between).
    unsigned agreed = 0;
    double agreed_at = spread.at;
    for (unsigned k = 0;; ++k) {
        const double r = o.zr[k], i = o.zi[k];
        const double zz = r * r + i * i;
        const bool end = k + 1 >= tests || zz >= 4.0;
        if ((end || k % COMPARE_EVERY == 0) && k > agreed) {
            const double off = apart(lo.zr, lo.zi, hi.zr, hi.zi, diff) - spread.bound();
            if (off > 0) {
                // Pixels a spacing of 1 or more apart take single steps where they might part
                // from it; for them an orbit may end there.
                if (spread.at < 0) {
                    short_by = std::max(short_by, off);
                    spread.part();
                }
                o.n = agreed;
                o.zr.resize(agreed + 1);
                o.zi.resize(agreed + 1);
                spread.at = agreed_at;
                break;
            }
            agreed = k;
            agreed_at = spread.at;
        }
        if (end) {
            o.n = k;
            break;
        }
        const double l2z = std::log2(zz) / 2;
        spread.may_rebase(l2z);
        spread.step(l2z);
        lo.step();
        hi.step();
        o.zr.push_back(mpfr_get_d(lo.zr.get(), MPFR_RNDN));
        o.zi.push_back(mpfr_get_d(lo.zi.get(), MPFR_RNDN));
    }
    spread.may_rebase(-INFINITY); // every pixel left at the end rebases
    find_cycle(o);
    return o;
}
} // namespace

const char *deep_check(const DeepSpec &pic) {
    if (!deep_is_decimal(pic.re) || !deep_is_decimal(pic.im))
        return "the centre is not a pair of decimal numbers";
    if (!deep_is_decimal(pic.width)) return "the width is not a decimal number";
    if (!deep_is_decimal(pic.a) || !deep_is_decimal(pic.b))
        return "the Julia constant is not a pair of decimal numbers";
    Mp w(64);
    deep_set_decimal(w, pic.width);
    if (mpfr_sgn(w.get()) <= 0) return "the width must be above 0";
    if (pic.comp_x < 1 || pic.comp_y < 1) return "the size must be at least 1x1";
    return nullptr;
}

long deep_precision(const std::string &width, int comp_x) {
    Mp w(64);
    deep_set_decimal(w, width);
    long e;
    mpfr_get_d_2exp(&e, w.get(), MPFR_RNDN); // w = m·2^e, m in [0.5, 1)
    long pixel_bits = -e + 1;
    for (int x = std::max(comp_x, 1); x > 1; x >>= 1)
        ++pixel_bits;
    return std::max(pixel_bits, 0L) + ABOVE_SPACING;
}

DeepReference::DeepReference(const DeepSpec &pic, long asked_for, long p, DeepOrbit main_orbit,
                             DeepOrbit crit_orbit)
    : asked(asked_for), prec(p), zq_flag(pic.zq_flag == 1 ? 1 : 0),
      tests(std::max<unsigned>(pic.max_count, 1)), re(p), im(p), a(p), b(p),
      main(std::move(main_orbit)), crit(std::move(crit_orbit)) {
    deep_set_decimal(re, pic.re);
    deep_set_decimal(im, pic.im);
    deep_set_decimal(a, pic.a);
    deep_set_decimal(b, pic.b);
    key = pic.re + "," + pic.im + ";" + pic.a + "," + pic.b + ";" + std::to_string(zq_flag) + ";" +
          std::to_string(tests);
}

DeepReference::DeepReference(const DeepSpec &pic, long p) : DeepReference(pic, p, p, {}, {}) {
    // The precision serves pixel spacings down to 2^-(p - ABOVE_SPACING).
    const double spacing = -static_cast<double>(std::max(p - ABOVE_SPACING, 0L));
    const double radius =
        std::log2(std::hypot(std::max(pic.comp_x, 1) / 2.0, std::max(pic.comp_y, 1) / 2.0 + 1));
    // Where the rounding took all of what the pixels differ by from both precisions alike,
    // they agree, and only the bits lost to the closest passes tell: true when raised.
    int round = 0;
    const auto raise = [&](double short_by, const Spread &spread) {
        const double need =
            std::min(std::max(short_by, spread.lost - static_cast<double>(prec - p)),
                     static_cast<double>(RAISE_MAX));
        if (!(need > 0) || round == RAISES) return false;
        const long more = static_cast<long>(std::ceil(need)) + 16;
        if (prec + more > p + RAISE_MAX) return false;
        prec += more;
        ++round;
        return true;
    };
    for (;;) {
        if (round > 0) { // read again at the raised precision
            for (Mp *x : {&re, &im, &a, &b})
                mpfr_set_prec(x->get(), prec);
            deep_set_decimal(re, pic.re);
            deep_set_decimal(im, pic.im);
            deep_set_decimal(a, pic.a);
            deep_set_decimal(b, pic.b);
        }
        double short_by = -INFINITY;
        Spread spread{spacing, radius, zq_flag != 1, zq_flag == 1 ? spacing : -INFINITY};
        Mp zero(prec);
        mpfr_set_zero(zero.get(), 1);
        if (zq_flag != 1) {
            main = orbit(zero, zero, re, im, prec, tests, 1, spread, short_by);
            if (raise(short_by, spread)) continue;
            break;
        }
        main = orbit(re, im, a, b, prec, tests, 0, spread, short_by);
        // (An orbit of the centre that ends early would have every pixel rebase there.)
        if (raise(short_by, spread)) continue;
        // A rebased pixel starts the orbit of 0 at the least spacing of those that may rebase
        // (and squares it in the first step).
        Spread from_zero{spacing, radius, false, spread.closest};
        short_by = -INFINITY;
        crit = orbit(zero, zero, a, b, prec, tests, 1, from_zero, short_by);
        if (raise(short_by, from_zero)) continue;
        break;
    }
}

std::shared_ptr<const DeepReference> deep_reference(const DeepSpec &pic) {
    return std::make_shared<const DeepReference>(pic, deep_precision(pic.width, pic.comp_x));
}
