// Pixels of a deep view by perturbation. With Z the reference and z = Z + δz a pixel's orbit,
// δz' = 2·Z·δz + δz² + δc (δc = 0 for Julia, whose pixels differ in the start instead).
// δz is held as u·2^s, u a complex double, so it keeps 53 bits at any depth.
#include <cstring>

#include "deep/deep_decimal.h"
#include "deep/deep_view.h"

namespace {

// A difference of at least 2^PLAIN_FLOOR is held as it is (s = 0), and its square is a double
// too; only below it does u carry a scale, in a band of |u|² that keeps u and f·u² doubles.
constexpr long PLAIN_FLOOR = -500;
constexpr double PLAIN_LO = 0x1p-1000;
constexpr double NARROW = 0x1p64;
// In the scale, a rebase needs |z|² below this at least.
constexpr double TINY_SQUARE = 0x1p-830;
// A linear step may leave out δz² while it stays below the rounding of the double step it
// stands for, 2^-53 of the 2·Z·δz that step adds: |δz|² ≤ 2^-53·2·|Z|·|δz|, that is
// |δz| ≤ 2^-52·|Z|. (Where δc is the larger term, sqrt(2^-53·|δc|) would hold too; on the
// benchmark views the pixels' differences are far above it where the radius is tight.)
constexpr double LINEAR_BITS = 52;
// The steps to the next index where |Z| is below this.
constexpr double NEAR_ZERO = 1.0 / 16;
// The radii are taken a little short of their bound for the rounding in the tables.
constexpr double RADIUS_MARGIN = 0.02;

// An integer k with x < 2^k, for x >= 0 (0 and subnormals: -1022).
inline long exponent_bound(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<long>((bits >> 52) & 0x7ff) - 1022;
}

// One reference orbit as the pixel loop reads it, with its linear steps (count 0 without).
// Where the orbit repeats, an index reaching cycle_end goes back by its period: from there
// it is the same orbit with the same steps, and it never ends.
struct Orb {
    const double *zr, *zi;
    unsigned n;
    unsigned period, cycle_end;
    unsigned base, count, levels;
    std::int32_t top;
    const DeepTable::Limits *limit;
    const DeepStep *step;
    const DeepTable::Jump *jump_at;
    const DeepStep *jump;
};

Orb orb(const DeepOrbit &o, const DeepTable *t) {
    Orb r{};
    r.top = INT32_MIN;
    r.zr = o.zr.data();
    r.zi = o.zi.data();
    r.n = o.n;
    r.period = o.period;
    r.cycle_end = o.period ? o.cycle_from + o.period : ~0u;
    if (t && t->count) {
        r.base = t->base;
        r.count = t->count;
        r.top = t->top;
        r.levels = t->levels;
        r.limit = t->limit.data();
        r.step = t->step.data();
        r.jump_at = t->jump_at.data();
        r.jump = t->jump.data();
    }
    return r;
}

// A limit of the tables from log2 of a radius squared: le ≤ limit for an integer le exactly
// where le ≤ lr2. Clamped so that a clamped le never passes where le would not.
inline std::int32_t step_limit(double lr2) {
    if (!(lr2 >= INT32_MIN + 1)) return INT32_MIN;
    return static_cast<std::int32_t>(std::min(std::floor(lr2), double{INT32_MAX - 1}));
}

// The pixel's difference and what follows from its scale.
struct Delta {
    double ur, ui;
    long s;
    double f;      // 2^s
    double gr, gi; // δc / 2^s
    double lo, hi; // the band of |u|² (hi infinite where s = 0: a plain δz keeps its scale)
    double uu;     // |u|²
    // 2·s as the tables' limits take it: clamped where no limit passes either way (they are
    // all below 0), so that le2 + an exponent of a double is an int32.
    std::int32_t le2;
};

// Puts u in [0.5, 1) unless δz is plain (then s = 0), and derives the rest.
inline void settle(Delta &d, const Fe &dc) {
    const double m = std::max(std::fabs(d.ur), std::fabs(d.ui));
    if (m != 0 && std::isfinite(m)) {
        const int k = fe_exponent(m);
        const long by = d.s + k >= PLAIN_FLOOR ? d.s : -k;
        fe_ldexp2(d.ur, d.ui, by);
        d.s -= by;
    }
    d.f = fe_ldexp(1.0, d.s);
    d.lo = d.s == 0 ? PLAIN_LO : 1 / NARROW;
    d.hi = d.s == 0 ? INFINITY : NARROW;
    d.uu = d.ur * d.ur + d.ui * d.ui;
    d.le2 = static_cast<std::int32_t>(std::clamp<long>(2 * d.s, -(1l << 30), 1l << 30));
    d.gr = dc.re;
    d.gi = dc.im;
    fe_ldexp2(d.gr, d.gi, dc.e - d.s);
}

// Step x, then y, with radii lrx2 and lry2 (log2 of their squares): xy and its radius.
double merge(const DeepStep &x, double lrx2, const DeepStep &y, double lry2, bool julia,
             double log2_dc_max, DeepStep &xy) {
    const double lrx = lrx2 / 2, lry = lry2 / 2;
    xy.a = fe_mul(y.a, x.a);
    xy.b = julia ? Fe{} : fe_add(fe_mul(y.a, x.b), y.b);
    // After x, |δz| ≤ |ax|·|δz| + |bx|·|δc|, which must stay below y's radius.
    double lr = -INFINITY;
    if (lrx > -INFINITY && lry > -INFINITY) {
        double room = lry;
        if (!julia && !fe_zero(x.b)) {
            const double spent = fe_log2_abs(x.b) + log2_dc_max - lry;
            room = spent < -0.01 ? lry + std::log2(-std::expm1(spent * M_LN2)) : -INFINITY;
        }
        if (room > -INFINITY) lr = std::min(lrx, room - fe_log2_abs(x.a));
    }
    return 2 * lr;
}

// Level 0: single steps from base .. n-1. Level k + 1 from j is level k from j, then from
// j + 2^k: a step of every length 2^k starts at every index, so a pixel can take the longest
// that holds wherever it is. Lengths of powers of two reach an index where the reference
// comes close to 0, and where pixels must take single steps, only in many steps; so every
// index also has the step to the next such index.
DeepTable make_table(const DeepOrbit &o, bool julia, double log2_dc_max) {
    DeepTable t;
    t.base = o.base;
    if (o.n <= o.base) return t;
    t.count = o.n - o.base;
    t.levels = 1;
    while (t.levels < DeepTable::LEVELS && (2u << (t.levels - 1)) <= t.count)
        ++t.levels;
    const std::size_t L = t.levels;
    std::vector<double> lr2(t.count * L, -INFINITY);
    t.step.resize(t.count * L);
    for (unsigned j = 0; j < t.count; ++j) {
        const double zr = o.zr[o.base + j], zi = o.zi[o.base + j];
        const double az = std::hypot(zr, zi);
        // Leaving out δz² must not matter, and no skipped test may escape or rebase.
        const double r = std::min(std::ldexp(az, -static_cast<int>(LINEAR_BITS)), (2.0 - az) / 4);
        lr2[j * L] = r > 0 ? 2 * (std::log2(r) - RADIUS_MARGIN) : -INFINITY;
        t.step[j * L] = {fe_make(2 * zr, 2 * zi, 0), julia ? Fe{} : fe_make(1, 0, 0)};
    }
    for (unsigned k = 0, l = 1; k + 1 < L; ++k, l *= 2) {
        for (unsigned j = 0; j + 2 * l <= t.count; ++j)
            lr2[j * L + k + 1] =
                merge(t.step[j * L + k], lr2[j * L + k], t.step[(j + l) * L + k],
                      lr2[(j + l) * L + k], julia, log2_dc_max, t.step[j * L + k + 1]);
    }
    // Limits as the pixel loop takes them: the steps that hold from an index are the first
    // levels (radii only shrink with the length).
    t.limit.resize(t.count);
    for (unsigned j = 0; j < t.count; ++j) {
        std::int32_t held = INT32_MAX;
        for (unsigned k = 0; k < DeepTable::LEVELS; ++k) {
            held = std::min(held, k < L ? step_limit(lr2[j * L + k]) : INT32_MIN);
            t.limit[j].level[k] = held;
        }
        t.top = std::max(t.top, t.limit[j].level[0]);
    }
    std::vector<unsigned> jump_len(t.count, 0);
    std::vector<double> jump_lr2(t.count, -INFINITY);
    t.jump.resize(t.count);
    for (unsigned j = t.count; j-- > 0;) {
        const unsigned i = o.base + j + 1; // where the step from j lands
        if (i >= o.n || std::hypot(o.zr[i], o.zi[i]) < NEAR_ZERO) {
            jump_len[j] = 1;
            t.jump[j] = t.step[j * L];
            jump_lr2[j] = lr2[j * L];
        } else {
            jump_len[j] = jump_len[j + 1] + 1;
            jump_lr2[j] = merge(t.step[j * L], lr2[j * L], t.jump[j + 1], jump_lr2[j + 1], julia,
                                log2_dc_max, t.jump[j]);
        }
    }
    t.jump_at.resize(t.count);
    for (unsigned j = 0; j < t.count; ++j) {
        unsigned level = 0;
        while (level < DeepTable::LEVELS && (1u << level) < jump_len[j])
            ++level;
        t.jump_at[j] = {step_limit(jump_lr2[j]), jump_len[j], level};
    }
    return t;
}

// A pixel's state (orbit, index, difference) seen again at a rebase or where the index goes
// back by the orbit's period means the pixel cycles and never escapes: what follows depends
// on those alone. The state is compared with those kept at the 1st, 2nd, 4th, … such event,
// so a cycle of any length is found within twice its length.
struct Seen {
    const double *orbit = nullptr;
    unsigned m = 0;
    double ur = NAN, ui = NAN;
    long s = 0;
    unsigned events = 0, keep_at = 1;

    bool again(const double *o, unsigned mm, double r, double i, long ss) {
        if (o == orbit && mm == m && r == ur && i == ui && ss == s) return true;
        if (++events == keep_at) {
            orbit = o;
            m = mm;
            ur = r;
            ui = i;
            s = ss;
            keep_at *= 2;
        }
        return false;
    }
};

// Where the index passes the end of the orbit's cycle it goes back by the period: true when
// the pixel is found cycling there.
inline bool folds(const Orb &o, unsigned &m, const Delta &d, Seen &seen) {
    if (m < o.cycle_end) return false;
    m = o.cycle_end - o.period + (m - o.cycle_end) % o.period;
    return seen.again(o.zr, m, d.ur, d.ui, d.s);
}

// What follows a single step: a difference off its band is settled, an index past the orbit's
// cycle folded. True when the pixel is found cycling there.
inline bool after_step(const Orb &o, unsigned &m, Delta &d, const Fe &dc, Seen &seen) {
    if (d.uu > d.hi || (d.uu < d.lo && d.uu > 0)) settle(d, dc);
    return folds(o, m, d, seen);
}

// One step of the scaled difference u = δz / f with g = δc / f: δz' = 2·Z·δz + δz² + δc. The
// square is added last: it is what depends on u longest.
inline void square_step(double Zr, double Zi, double f, double gr, double gi, double &ur,
                        double &ui) {
    const double nr = (2 * (Zr * ur - Zi * ui) + gr) + f * (ur * ur - ui * ui);
    ui = (2 * (Zr * ui + Zi * ur) + gi) + f * (2 * ur * ui);
    ur = nr;
}

enum class Run { Look, Stepped, Escaped, Limit };

// Single steps of a plain difference while it is too large for any linear step and nothing
// else needs looking at: most of a pixel's computed iterations (those before it escapes). Its
// few live values stay in registers. Ends with Escaped or Limit at the test of index m, Look
// before the tests of index m where the full loop must act (a rebase, the orbit's end or its
// cycle), or Stepped after a step the full loop must follow up (a difference no longer plain,
// an index to fold, a linear step that may hold).
inline Run single_steps(const Orb &o, Delta &d, unsigned &n, unsigned &m, unsigned tests) {
    const unsigned stop = std::min(o.n, o.cycle_end);
    if (m >= stop) return Run::Look;
    const double *zrs = o.zr, *zis = o.zi;
    const double gr = d.gr, gi = d.gi;
    const std::int32_t top = o.top;
    double ur = d.ur, ui = d.ui, uu = d.uu;
    Run r;
    for (;;) {
        const double Zr = zrs[m], Zi = zis[m];
        const double zr = Zr + ur, zi = Zi + ui;
        const double zz = zr * zr + zi * zi;
        if (zz >= 4.0) {
            r = Run::Escaped;
            break;
        }
        if (n + 1 >= tests) {
            r = Run::Limit;
            break;
        }
        if (zz < uu) {
            r = Run::Look;
            break;
        }
        square_step(Zr, Zi, 1.0, gr, gi, ur, ui);
        ++n;
        ++m;
        uu = ur * ur + ui * ui;
        if ((uu < PLAIN_LO && uu > 0) || m >= stop ||
            static_cast<std::int32_t>(exponent_bound(uu)) <= top) {
            r = Run::Stepped;
            break;
        }
    }
    d.ur = ur;
    d.ui = ui;
    d.uu = uu;
    return r;
}

} // namespace

DeepFrame::DeepFrame(std::shared_ptr<const DeepReference> ref, const DeepSpec &pic)
    : ref_(std::move(ref)), w_(ref_->prec), comp_x_(pic.comp_x), comp_y_(pic.comp_y) {
    deep_set_decimal(w_, pic.width);
    long e;
    const double m = mpfr_get_d_2exp(&e, w_.get(), MPFR_RNDN);
    dm_ = m / comp_x_;
    de_ = e;
    const bool julia = ref_->zq_flag == 1;
    // The farthest pixel from the centre: half the width across, half the height and a row.
    const double far = std::hypot(comp_x_ / 2.0, comp_y_ / 2.0 + 1);
    const double log2_dc_max = std::log2(far * dm_) + static_cast<double>(de_) + 0.01;
    main_ = make_table(ref_->main, julia, log2_dc_max);
    if (julia) crit_ = make_table(ref_->crit, julia, log2_dc_max);
}

DeepFrame::Result DeepFrame::pixel(const Fe &offset, Tally &tally) const {
    const bool julia = ref_->zq_flag == 1;
    const unsigned tests = ref_->tests;
    Orb o = orb(ref_->main, linear_ ? &main_ : nullptr);
    const Fe dc = julia ? Fe{} : offset;
    unsigned n, m;
    if (julia) {
        n = m = 0;
    } else {
        // Z_0 = z_0 = 0 never escapes; z_1 = c.
        if (tests <= 1) return {0, true};
        n = m = 1;
    }
    Delta d{offset.re, offset.im, offset.e, 0, 0, 0, 0, 0, 0, 0};
    settle(d, dc);
    Seen seen;
    // Counted here and added once, so that the loop keeps them in registers. Single steps
    // are what n advanced by besides the skipped iterations.
    const unsigned n0 = n;
    std::uint64_t skipped = 0, steps = 0, rebases = 0;
    std::uint32_t count;
    for (;;) {
        // A linear step that holds from m keeps δz within the radius at m, below 2^-52·|Z_m|
        // and (2 - |Z_m|)/4: the tests at m neither escape nor rebase, so it comes first.
        if (const std::int32_t le = d.le2 + static_cast<std::int32_t>(exponent_bound(d.uu));
            le <= o.top && m - o.base < o.count) {
            // The longest linear step that starts here and keeps within its radius (radii
            // shrink with the length, so the steps that hold are the first ones), or the one
            // to the next index close to 0 if that is longer and holds. It may pass the limit:
            // no test it skips escapes.
            const unsigned j = m - o.base;
            const std::int32_t *limit = o.limit[j].level;
            const DeepTable::Jump &jump = o.jump_at[j];
            // Where the jump holds, it is the step to take unless the first power of two at
            // least as long holds too; so mostly one compare decides.
            unsigned held = 0;
            bool jumps = false;
            if (le <= jump.limit) {
                held = jump.level;
                jumps = held == DeepTable::LEVELS || le > limit[held];
            }
            if (!jumps) {
                while (held < DeepTable::LEVELS && le <= limit[held])
                    ++held;
            }
            const unsigned l = jumps ? jump.len : (1u << held) >> 1;
            if (l > 1) {
                const DeepStep &st = jumps ? o.jump[j] : o.step[j * o.levels + held - 1];
                const double pr = st.a.re * d.ur - st.a.im * d.ui;
                const double pi = st.a.re * d.ui + st.a.im * d.ur;
                if (d.s == 0) {
                    // Plain: both terms straight into the scale 0 (one past the doubles would
                    // leave δz infinite, for the guard).
                    d.ur = pr;
                    d.ui = pi;
                    fe_ldexp2(d.ur, d.ui, st.a.e);
                    if (!julia) {
                        double qr = st.b.re * dc.re - st.b.im * dc.im;
                        double qi = st.b.re * dc.im + st.b.im * dc.re;
                        fe_ldexp2(qr, qi, st.b.e + dc.e);
                        d.ur += qr;
                        d.ui += qi;
                    }
                    d.uu = d.ur * d.ur + d.ui * d.ui;
                    if (d.uu < PLAIN_LO && d.uu > 0) settle(d, dc);
                } else {
                    const long e1 = st.a.e + d.s;
                    if (julia || fe_zero(st.b)) {
                        d.ur = pr;
                        d.ui = pi;
                        d.s = e1;
                    } else {
                        const double qr = st.b.re * dc.re - st.b.im * dc.im;
                        const double qi = st.b.re * dc.im + st.b.im * dc.re;
                        const long e2 = st.b.e + dc.e;
                        // The term of the lower exponent scaled to the other's.
                        const bool qs = e1 >= e2;
                        double lr = qs ? qr : pr, li = qs ? qi : pi;
                        fe_ldexp2(lr, li, qs ? e2 - e1 : e1 - e2);
                        d.ur = (qs ? pr : qr) + lr;
                        d.ui = (qs ? pi : qi) + li;
                        d.s = qs ? e1 : e2;
                    }
                    settle(d, dc);
                }
                n += l;
                m += l;
                skipped += l;
                ++steps;
                if (n >= tests) { // past the limit: no test it skipped escaped
                    count = 0;
                    break;
                }
                if (folds(o, m, d, seen)) {
                    count = 0;
                    break;
                }
                continue;
            }
        } else if (d.s == 0) {
            // Past every linear step: single steps in a loop of their own.
            const Run r = single_steps(o, d, n, m, tests);
            if (r == Run::Escaped) {
                count = n + 1;
                break;
            }
            if (r == Run::Limit) {
                count = 0;
                break;
            }
            if (r == Run::Stepped) {
                if (after_step(o, m, d, dc, seen)) {
                    count = 0;
                    break;
                }
                continue;
            }
        }
        const double Zr = o.zr[m], Zi = o.zi[m];
        const double zr = Zr + d.f * d.ur, zi = Zi + d.f * d.ui;
        const double zz = zr * zr + zi * zi;
        if (zz >= 4.0) {
            count = n + 1;
            break;
        }
        if (n + 1 >= tests) {
            count = 0;
            break;
        }
        // Rebase: closer to 0 than to the reference (or the reference ends). From the
        // reference's start at 0, δz is z itself.
        bool rebase = m == o.n;
        double sr = zr, si = zi; // z / 2^s where s is small, else z in the scale
        long ss = 0;
        if (d.s == 0) {
            rebase = rebase || zz < d.uu;
        } else if (rebase || zz < TINY_SQUARE) {
            sr = fe_ldexp(Zr, -d.s) + d.ur;
            si = fe_ldexp(Zi, -d.s) + d.ui;
            ss = d.s;
            rebase = rebase || sr * sr + si * si < d.uu;
        }
        if (rebase) {
            if (julia) o = orb(ref_->crit, linear_ ? &crit_ : nullptr);
            m = 0;
            d.ur = sr;
            d.ui = si;
            d.s = ss;
            settle(d, dc);
            ++rebases;
            if (seen.again(o.zr, m, d.ur, d.ui, d.s)) {
                count = 0;
                break;
            }
        }
        square_step(o.zr[m], o.zi[m], d.f, d.gr, d.gi, d.ur, d.ui);
        ++n;
        ++m;
        d.uu = d.ur * d.ur + d.ui * d.ui;
        if (after_step(o, m, d, dc, seen)) {
            count = 0;
            break;
        }
    }
    tally.computed += n - n0 - skipped;
    tally.skipped += skipped;
    tally.steps += steps;
    tally.rebases += rebases;
    // A difference that overflowed or became no number says nothing about the pixel.
    return {count, std::isfinite(d.ur) && std::isfinite(d.ui)};
}

void DeepFrame::row(int cj, std::uint32_t *counts, DeepStats *stats) const {
    const double dy = static_cast<double>(cj - comp_y_ / 2) * dm_;
    Tally tally;
    std::uint64_t guarded = 0;
    for (int i = 0; i < comp_x_; ++i) {
        const Fe offset = fe_make((i - comp_x_ / 2.0) * dm_, dy, de_);
        const Result r = pixel(offset, tally);
        if (r.trusted) {
            counts[i] = r.count;
        } else {
            counts[i] = direct(i, cj);
            ++guarded;
        }
    }
    if (stats) {
        stats->computed.fetch_add(tally.computed, std::memory_order_relaxed);
        stats->skipped.fetch_add(tally.skipped, std::memory_order_relaxed);
        stats->steps.fetch_add(tally.steps, std::memory_order_relaxed);
        stats->rebases.fetch_add(tally.rebases, std::memory_order_relaxed);
        stats->guarded.fetch_add(guarded, std::memory_order_relaxed);
    }
}

std::uint32_t DeepFrame::direct(int i, int cj) const {
    const long p = ref_->prec + 64;
    Mp d(p), x(p), y(p), zr(p), zi(p), cr(p), ci(p), t1(p), t2(p), t3(p);
    // c = (re - w/2 + i·d, im + (cj - comp_y div 2)·d), d = w / comp_x
    mpfr_div_si(d.get(), w_.get(), comp_x_, MPFR_RNDN);
    mpfr_mul_si(x.get(), d.get(), i, MPFR_RNDN);
    mpfr_div_2ui(t1.get(), w_.get(), 1, MPFR_RNDN);
    mpfr_sub(x.get(), x.get(), t1.get(), MPFR_RNDN);
    mpfr_add(x.get(), x.get(), ref_->re.get(), MPFR_RNDN);
    mpfr_mul_si(y.get(), d.get(), cj - comp_y_ / 2, MPFR_RNDN);
    mpfr_add(y.get(), y.get(), ref_->im.get(), MPFR_RNDN);
    if (ref_->zq_flag == 1) {
        mpfr_set(zr.get(), x.get(), MPFR_RNDN);
        mpfr_set(zi.get(), y.get(), MPFR_RNDN);
        mpfr_set(cr.get(), ref_->a.get(), MPFR_RNDN);
        mpfr_set(ci.get(), ref_->b.get(), MPFR_RNDN);
    } else {
        mpfr_set_zero(zr.get(), 1);
        mpfr_set_zero(zi.get(), 1);
        mpfr_set(cr.get(), x.get(), MPFR_RNDN);
        mpfr_set(ci.get(), y.get(), MPFR_RNDN);
    }
    for (std::uint32_t c = 1; c <= ref_->tests; ++c) {
        mpfr_sqr(t1.get(), zr.get(), MPFR_RNDN);
        mpfr_sqr(t2.get(), zi.get(), MPFR_RNDN);
        mpfr_add(t3.get(), t1.get(), t2.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(t3.get(), 4) >= 0) return c;
        mpfr_mul(t3.get(), zr.get(), zi.get(), MPFR_RNDN);
        mpfr_sub(t1.get(), t1.get(), t2.get(), MPFR_RNDN);
        mpfr_add(zr.get(), t1.get(), cr.get(), MPFR_RNDN);
        mpfr_mul_2ui(t3.get(), t3.get(), 1, MPFR_RNDN);
        mpfr_add(zi.get(), t3.get(), ci.get(), MPFR_RNDN);
    }
    return 0;
}
