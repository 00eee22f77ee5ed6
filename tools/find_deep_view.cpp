// Finds a deep view with high counts near a point: the minibrots around it are those whose
// periods are the indices where the point's |z| reaches a new low (its atom domains); the
// highest period whose minibrot (its nucleus by Newton's method) spans at least SHRINK times
// the width is taken, and the view is centred on the tip of that minibrot's upper antenna; or,
// with --whole, on the nucleus of the highest-period minibrot at least WHOLE widths across.
//   quazel-find-view RE IM WIDTH LIMIT [--whole]
// prints the candidate periods, the sizes tried, and the view with its mean count.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "deep/deep_decimal.h"
#include "deep/deep_view.h"

namespace {

constexpr int GRID_X = 48, GRID_Y = 36; // where the mean count is taken
// Where the centre sits in the minibrot's own coordinate: the tip of its upper antenna (the
// image of c = i), so that the picture shows the minibrot's own dendrite at a depth of
// 1 / SHRINK of its size, with its high counts and its smaller copies. A whole minibrot is
// seen at WHOLE of the width at least.
constexpr double TIP_IM = 1;
constexpr double SHRINK = 1e4, WHOLE = 0.05;

// One step of the orbit with its derivative in c: d' = 2·z·d + 1, then z' = z² + c; t, u, nr
// and ni are scratch.
void orbit_step(Mp &zr, Mp &zi, Mp &dr, Mp &di, const Mp &cr, const Mp &ci, Mp &t, Mp &u, Mp &nr,
                Mp &ni) {
    mpfr_mul(t.get(), zr.get(), dr.get(), MPFR_RNDN);
    mpfr_mul(u.get(), zi.get(), di.get(), MPFR_RNDN);
    mpfr_sub(nr.get(), t.get(), u.get(), MPFR_RNDN);
    mpfr_mul(t.get(), zr.get(), di.get(), MPFR_RNDN);
    mpfr_mul(u.get(), zi.get(), dr.get(), MPFR_RNDN);
    mpfr_add(ni.get(), t.get(), u.get(), MPFR_RNDN);
    mpfr_mul_2ui(dr.get(), nr.get(), 1, MPFR_RNDN);
    mpfr_add_ui(dr.get(), dr.get(), 1, MPFR_RNDN);
    mpfr_mul_2ui(di.get(), ni.get(), 1, MPFR_RNDN);
    mpfr_sqr(t.get(), zr.get(), MPFR_RNDN);
    mpfr_sqr(u.get(), zi.get(), MPFR_RNDN);
    mpfr_sub(t.get(), t.get(), u.get(), MPFR_RNDN);
    mpfr_mul(u.get(), zr.get(), zi.get(), MPFR_RNDN);
    mpfr_add(zr.get(), t.get(), cr.get(), MPFR_RNDN);
    mpfr_mul_2ui(u.get(), u.get(), 1, MPFR_RNDN);
    mpfr_add(zi.get(), u.get(), ci.get(), MPFR_RNDN);
}

// Newton's method for a root of z_p(c) = 0 from c; false when it does not settle.
bool nucleus(Mp &cr, Mp &ci, unsigned p, long prec) {
    Mp zr(prec), zi(prec), dr(prec), di(prec), t(prec), u(prec), nr(prec), ni(prec), q(prec);
    for (int step = 0; step < 60; ++step) {
        mpfr_set_zero(zr.get(), 1);
        mpfr_set_zero(zi.get(), 1);
        mpfr_set_zero(dr.get(), 1);
        mpfr_set_zero(di.get(), 1);
        for (unsigned k = 0; k < p; ++k) {
            orbit_step(zr, zi, dr, di, cr, ci, t, u, nr, ni);
            if (mpfr_cmpabs_ui(zr.get(), 4) > 0 || mpfr_cmpabs_ui(zi.get(), 4) > 0 ||
                !mpfr_number_p(zr.get()) || !mpfr_number_p(zi.get())) {
                std::printf("period %u: Newton step %d escapes at %u\n", p, step, k);
                return false;
            }
        }
        // c -= z / d
        mpfr_sqr(q.get(), dr.get(), MPFR_RNDN);
        mpfr_sqr(t.get(), di.get(), MPFR_RNDN);
        mpfr_add(q.get(), q.get(), t.get(), MPFR_RNDN);
        mpfr_mul(t.get(), zr.get(), dr.get(), MPFR_RNDN);
        mpfr_mul(u.get(), zi.get(), di.get(), MPFR_RNDN);
        mpfr_add(nr.get(), t.get(), u.get(), MPFR_RNDN);
        mpfr_mul(t.get(), zi.get(), dr.get(), MPFR_RNDN);
        mpfr_mul(u.get(), zr.get(), di.get(), MPFR_RNDN);
        mpfr_sub(ni.get(), t.get(), u.get(), MPFR_RNDN);
        mpfr_div(nr.get(), nr.get(), q.get(), MPFR_RNDN);
        mpfr_div(ni.get(), ni.get(), q.get(), MPFR_RNDN);
        mpfr_sub(cr.get(), cr.get(), nr.get(), MPFR_RNDN);
        mpfr_sub(ci.get(), ci.get(), ni.get(), MPFR_RNDN);
        // Settled once the step is below the working precision's last bits.
        if (mpfr_zero_p(nr.get()) && mpfr_zero_p(ni.get())) return true;
        const long ez = std::max(mpfr_get_exp(nr.get()), mpfr_get_exp(ni.get()));
        const long ec = std::max(mpfr_get_exp(cr.get()), mpfr_get_exp(ci.get()));
        if (ez < ec - prec + 8) return true;
    }
    std::printf("period %u: Newton's method does not settle\n", p);
    return false;
}

// K = a·L at the nucleus c of period p, a = Π_{k=1}^{p-1} 2·z_k, L = dz_p/dc: near the nucleus the
// p-th return is conjugate to w -> w² + K·(c - nucleus), so the minibrot spans about 2.5 / |K|.
void scale(const Mp &cr, const Mp &ci, unsigned p, long prec, Mp &kr, Mp &ki) {
    Mp zr(prec), zi(prec), dr(prec), di(prec), ar(64), ai(64), t(prec), u(prec), nr(prec), ni(prec);
    mpfr_set_ui(ar.get(), 1, MPFR_RNDN);
    for (Mp *x : {&ai, &zr, &zi, &dr, &di})
        mpfr_set_zero(x->get(), 1);
    for (unsigned k = 0; k < p; ++k) {
        if (k >= 1) { // a *= 2·z_k
            mpfr_mul(t.get(), ar.get(), zr.get(), MPFR_RNDN);
            mpfr_mul(u.get(), ai.get(), zi.get(), MPFR_RNDN);
            mpfr_sub(nr.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_mul(t.get(), ar.get(), zi.get(), MPFR_RNDN);
            mpfr_mul(u.get(), ai.get(), zr.get(), MPFR_RNDN);
            mpfr_add(ni.get(), t.get(), u.get(), MPFR_RNDN);
            mpfr_mul_2ui(ar.get(), nr.get(), 1, MPFR_RNDN);
            mpfr_mul_2ui(ai.get(), ni.get(), 1, MPFR_RNDN);
        }
        orbit_step(zr, zi, dr, di, cr, ci, t, u, nr, ni);
    }
    mpfr_mul(t.get(), ar.get(), dr.get(), MPFR_RNDN);
    mpfr_mul(u.get(), ai.get(), di.get(), MPFR_RNDN);
    mpfr_sub(kr.get(), t.get(), u.get(), MPFR_RNDN);
    mpfr_mul(t.get(), ar.get(), di.get(), MPFR_RNDN);
    mpfr_mul(u.get(), ai.get(), dr.get(), MPFR_RNDN);
    mpfr_add(ki.get(), t.get(), u.get(), MPFR_RNDN);
}

double mean_count(const DeepSpec &s, unsigned limit, std::size_t *inside) {
    DeepFrame frame(deep_reference(s), s);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(s.comp_x));
    double sum = 0;
    *inside = 0;
    for (int cj = s.comp_y; cj >= 1; --cj) {
        frame.row(cj, counts.data());
        for (std::uint32_t c : counts) {
            sum += c ? c : limit;
            *inside += c == 0;
        }
    }
    return sum / (static_cast<double>(s.comp_x) * s.comp_y);
}

} // namespace

int main(int argc, char **argv) {
    const bool whole = argc == 6 && std::string(argv[5]) == "--whole";
    if (argc != 5 && !whole) {
        std::fprintf(stderr, "usage: quazel-find-view RE IM WIDTH LIMIT [--whole]\n");
        return 2;
    }
    DeepSpec s;
    s.re = argv[1];
    s.im = argv[2];
    const std::string target = argv[3];
    s.max_count = static_cast<std::uint16_t>(std::atoi(argv[4]));
    s.comp_x = GRID_X;
    s.comp_y = GRID_Y;
    const long prec = deep_precision(target, GRID_X) + 64;
    Mp goal(prec), cr(prec), ci(prec), t(prec);
    deep_set_decimal(goal, target);
    deep_set_decimal(cr, s.re);
    deep_set_decimal(ci, s.im);
    // Atom domains of the point: the indices where |z| reaches a new low are the periods of
    // the minibrots around it.
    s.width = target;
    const auto ref = deep_reference(s);
    std::vector<unsigned> periods;
    double low = INFINITY;
    for (unsigned k = 1; k <= ref->main.n; ++k) {
        const double a = std::hypot(ref->main.zr[k], ref->main.zi[k]);
        if (a < low) {
            low = a;
            periods.push_back(k);
        }
    }
    std::printf("candidate periods:");
    for (unsigned p : periods)
        std::printf(" %u", p);
    std::printf("\n");
    const double log_target = std::log10(mpfr_get_d(goal.get(), MPFR_RNDN));
    // The highest period whose minibrot spans at least SHRINK widths.
    for (auto it = periods.rbegin(); it != periods.rend(); ++it) {
        Mp nr(prec), ni(prec), kr(prec), ki(prec), size(64);
        mpfr_set(nr.get(), cr.get(), MPFR_RNDN);
        mpfr_set(ni.get(), ci.get(), MPFR_RNDN);
        if (!nucleus(nr, ni, *it, prec) || !mpfr_number_p(nr.get()) || !mpfr_number_p(ni.get()))
            continue;
        scale(nr, ni, *it, prec, kr, ki);
        if (!mpfr_number_p(kr.get()) || !mpfr_number_p(ki.get())) continue;
        mpfr_hypot(size.get(), kr.get(), ki.get(), MPFR_RNDN);
        mpfr_ui_div(size.get(), 5, size.get(), MPFR_RNDN);
        mpfr_div_2ui(size.get(), size.get(), 1, MPFR_RNDN);
        const double ls = std::log10(mpfr_get_d(size.get(), MPFR_RNDN));
        mpfr_printf("period %u size %.3Re\n", *it, size.get());
        if (ls < log_target + std::log10(whole ? WHOLE : SHRINK)) continue;
        // centre = nucleus + i·t / K = nucleus + i·t·conj(K) / |K|², t = 0 for a whole one
        const double t_im = whole ? 0 : TIP_IM;
        Mp q(prec), xr(prec), xi(prec);
        mpfr_sqr(q.get(), kr.get(), MPFR_RNDN);
        mpfr_sqr(t.get(), ki.get(), MPFR_RNDN);
        mpfr_add(q.get(), q.get(), t.get(), MPFR_RNDN);
        mpfr_mul_d(xr.get(), ki.get(), t_im, MPFR_RNDN);
        mpfr_div(xr.get(), xr.get(), q.get(), MPFR_RNDN);
        mpfr_mul_d(xi.get(), kr.get(), t_im, MPFR_RNDN);
        mpfr_div(xi.get(), xi.get(), q.get(), MPFR_RNDN);
        mpfr_add(nr.get(), nr.get(), xr.get(), MPFR_RNDN);
        mpfr_add(ni.get(), ni.get(), xi.get(), MPFR_RNDN);
        DeepSpec v = s;
        v.re = deep_mp_decimal(nr);
        v.im = deep_mp_decimal(ni);
        std::size_t inside;
        const double mean = mean_count(v, s.max_count, &inside);
        std::printf("view re %s\n     im %s\n     width %s\nmean count %.0f, %zu of %d inside\n",
                    v.re.c_str(), v.im.c_str(), target.c_str(), mean, inside, GRID_X * GRID_Y);
        return 0;
    }
    std::printf("no minibrot of the size\n");
    return 1;
}
