// The reference: centre and constant at the working precision and their orbits.
#include <algorithm>
#include <cmath>
#include <utility>

#include "deep/deep_decimal.h"
#include "deep/deep_view.h"

namespace {

// Largest difference, per part, between the orbit at the working precision and at 64 bits
// more for which the double of the first is still the double of the orbit.
constexpr double ORBIT_AGREE = 0x1p-48;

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

// Z_0 .. Z_n of z -> z^2 + c from z0: at most tests values, ending at the first that escaped
// or before the first on which the two precisions part.
DeepOrbit orbit(const Mp &z0r, const Mp &z0i, const Mp &cr, const Mp &ci, long prec, unsigned tests,
                unsigned base) {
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
    DeepOrbit o;
    o.base = base;
    o.zr.push_back(mpfr_get_d(lo.zr.get(), MPFR_RNDN));
    o.zi.push_back(mpfr_get_d(lo.zi.get(), MPFR_RNDN));
    for (unsigned k = 0;; ++k) {
        const double r = o.zr[k], i = o.zi[k];
        if (k + 1 >= tests || r * r + i * i >= 4.0) {
            o.n = k;
            break;
        }
        lo.step();
        hi.step();
        const double nr = mpfr_get_d(lo.zr.get(), MPFR_RNDN);
        const double ni = mpfr_get_d(lo.zi.get(), MPFR_RNDN);
        if (!(std::fabs(nr - mpfr_get_d(hi.zr.get(), MPFR_RNDN)) <= ORBIT_AGREE &&
              std::fabs(ni - mpfr_get_d(hi.zi.get(), MPFR_RNDN)) <= ORBIT_AGREE)) {
            o.n = k;
            break;
        }
        o.zr.push_back(nr);
        o.zi.push_back(ni);
    }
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
    return std::max(pixel_bits, 0L) + 2 + 64;
}

DeepReference::DeepReference(const DeepSpec &pic, long p, DeepOrbit main_orbit,
                             DeepOrbit crit_orbit)
    : prec(p), zq_flag(pic.zq_flag == 1 ? 1 : 0), tests(std::max<unsigned>(pic.max_count, 1)),
      re(p), im(p), a(p), b(p), main(std::move(main_orbit)), crit(std::move(crit_orbit)) {
    deep_set_decimal(re, pic.re);
    deep_set_decimal(im, pic.im);
    deep_set_decimal(a, pic.a);
    deep_set_decimal(b, pic.b);
    key = pic.re + "," + pic.im + ";" + pic.a + "," + pic.b + ";" + std::to_string(zq_flag) + ";" +
          std::to_string(tests);
}

DeepReference::DeepReference(const DeepSpec &pic, long p) : DeepReference(pic, p, {}, {}) {
    Mp zero(p);
    mpfr_set_zero(zero.get(), 1);
    if (zq_flag == 1) {
        main = orbit(re, im, a, b, prec, tests, 0);
        crit = orbit(zero, zero, a, b, prec, tests, 1);
    } else {
        main = orbit(zero, zero, re, im, prec, tests, 1);
    }
}

std::shared_ptr<const DeepReference> deep_reference(const DeepSpec &pic) {
    return std::make_shared<const DeepReference>(pic, deep_precision(pic.width, pic.comp_x));
}
