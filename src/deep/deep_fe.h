// Complex numbers with an exponent of their own: (re + i·im)·2^e. Doubles end near 1e-308;
// the deltas, step coefficients and radii of a deep view go far past that either way.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

struct Fe {
    double re = 0, im = 0; // max(|re|, |im|) in [0.5, 1), or both 0
    long e = 0;
};

// x·2^k for an exponent of any size. Within the doubles' exponents this is one multiplication
// by an exact power of two, which rounds a subnormal result as ldexp does; beyond them the
// result is 0 or infinite unless x is far from 1, which ldexp takes care of.
inline double fe_ldexp(double x, long k) {
    if (k >= -1022 && k <= 1023) {
        const std::uint64_t bits = static_cast<std::uint64_t>(k + 1023) << 52;
        double p;
        std::memcpy(&p, &bits, sizeof p);
        return x * p;
    }
    return std::ldexp(x, static_cast<int>(std::clamp<long>(k, INT_MIN / 2, INT_MAX / 2)));
}

// x·2^k and y·2^k, with the power built once.
inline void fe_ldexp2(double &x, double &y, long k) {
    if (k >= -1022 && k <= 1023) {
        const double p = fe_ldexp(1.0, k);
        x *= p;
        y *= p;
    } else {
        x = fe_ldexp(x, k);
        y = fe_ldexp(y, k);
    }
}

// The k with 2^(k-1) <= m < 2^k, for m > 0 finite (frexp's exponent).
inline int fe_exponent(double m) {
    std::uint64_t bits;
    std::memcpy(&bits, &m, sizeof bits);
    const int e = static_cast<int>((bits >> 52) & 0x7ff);
    if (e != 0) return e - 1022;
    int k;
    std::frexp(m, &k);
    return k;
}

inline Fe fe_make(double re, double im, long e) {
    const double m = std::max(std::fabs(re), std::fabs(im));
    if (m == 0 || !std::isfinite(m)) return {m == 0 ? 0.0 : re, m == 0 ? 0.0 : im, 0};
    const int k = fe_exponent(m);
    fe_ldexp2(re, im, -k);
    return {re, im, e + k};
}

inline bool fe_zero(const Fe &a) {
    return a.re == 0 && a.im == 0;
}

inline Fe fe_mul(const Fe &a, const Fe &b) {
    return fe_make(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re, a.e + b.e);
}

inline Fe fe_add(const Fe &a, const Fe &b) {
    if (fe_zero(a)) return b;
    if (fe_zero(b)) return a;
    const long e = std::max(a.e, b.e);
    return fe_make(fe_ldexp(a.re, a.e - e) + fe_ldexp(b.re, b.e - e),
                   fe_ldexp(a.im, a.e - e) + fe_ldexp(b.im, b.e - e), e);
}

// log2 |a|; -infinity for 0.
inline double fe_log2_abs(const Fe &a) {
    if (fe_zero(a)) return -INFINITY;
    return std::log2(std::hypot(a.re, a.im)) + static_cast<double>(a.e);
}
