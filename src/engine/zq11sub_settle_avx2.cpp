// Where a pixel's orbit settles towards the attracting fixed point α of z -> z² + c (multiplier
// λ = 2α, |λ| < 1), the disk around α that a step provably keeps is tiny near the cardioid's
// edge. In the coordinate w = e + a·e², e = z - α and a = 1/(λ(1 - λ)), the step is w -> λw up
// to terms of third order, so a far larger set keeps: with ρ₁ = ρ(|λ| + ρ) + δ, which bounds the
// next |e|, and r = ρ(1 - |a|ρ₁), the set S = {|e| <= ρ, |w| <= r} goes into itself when
//     |λ|·r + |a|ρ³(2|λ| + ρ) + δ(1 + 2|a|ρ₁) + γρ² + |a|δ² <= r.
// δ covers the truncation of a fixed-point step (below 5.4e-7) and the residual of α, γ the
// rounding of a (a·λ(1 - λ) = 1 - γ). In S |z| < 1, so a state there never escapes and the
// pixel's count is 0. The table is computed in floats; every bound keeps margins far above
// their rounding (relative 1e-6 on each quantity, absolute 2e-6 on the tested ones).
#include "engine/zq11sub_settle.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cmath>
#include <vector>

#include "engine/fixed.h"
#include "engine/zq11sub_avx2.h"

namespace {

constexpr float DELTA = 1.6e-6f; // truncation 5.4e-7, the residual of α in floats below 4e-7
constexpr float SLACK = 5e-7f;   // γρ² <= 1e-6·0.16, |a|δ² far below
constexpr float UP = 1 + 1e-5f, DOWN = 1 - 1e-5f;
constexpr float TESTED = 2e-6f; // the float test of a state errs by under 5e-7

struct C8 {
    __m256 re, im;
};

ZQ_AVX2 inline __m256 set(float x) {
    return _mm256_set1_ps(x);
}

// a·b + c and c - a·b, each rounded twice (the bounds allow for it).
ZQ_AVX2 inline __m256 madd(__m256 a, __m256 b, __m256 c) {
    return _mm256_add_ps(_mm256_mul_ps(a, b), c);
}
ZQ_AVX2 inline __m256 nmadd(__m256 a, __m256 b, __m256 c) {
    return _mm256_sub_ps(c, _mm256_mul_ps(a, b));
}

// The certificate of eight pixels c (see the top). Pixels without one get negative bounds.
ZQ_AVX2 void certify(C8 c, __m256 out[SETTLE_FIELDS]) {
    const __m256 one = set(1), half = set(0.5f);
    // w = sqrt(1 - 4c), principal branch, λ = 1 - w: the attracting root where there is one.
    const __m256 wr0 = nmadd(set(4), c.re, one), wi0 = _mm256_mul_ps(set(-4), c.im);
    const __m256 m = _mm256_sqrt_ps(madd(wr0, wr0, _mm256_mul_ps(wi0, wi0)));
    const __m256 h = _mm256_mul_ps(_mm256_add_ps(m, wr0), half);
    const __m256 conditioned = _mm256_cmp_ps(h, set(1e-3f), _CMP_GT_OQ);
    const __m256 wr = _mm256_sqrt_ps(_mm256_max_ps(h, set(1e-3f)));
    const __m256 wi = _mm256_div_ps(_mm256_mul_ps(wi0, half), wr);
    const __m256 lr = _mm256_sub_ps(one, wr), li = _mm256_sub_ps(_mm256_setzero_ps(), wi);
    const __m256 l = _mm256_sqrt_ps(madd(lr, lr, _mm256_mul_ps(li, li)));
    // Within 3e-4 of 1 no set passes the condition below, even for |a| = 1/2, its least.
    const __m256 hopeful = _mm256_cmp_ps(l, set(1 - 3e-4f), _CMP_LT_OQ);
    if (_mm256_testz_ps(hopeful, hopeful)) {
        for (int f = 0; f < SETTLE_FIELDS; ++f)
            out[f] = set(-1);
        return;
    }
    // d = λ(1 - λ), a = 1/d.
    const __m256 dr = madd(li, li, _mm256_mul_ps(lr, _mm256_sub_ps(one, lr)));
    const __m256 di = _mm256_mul_ps(li, nmadd(set(2), lr, one));
    const __m256 inv = _mm256_div_ps(one, madd(dr, dr, _mm256_mul_ps(di, di)));
    const __m256 ar = _mm256_mul_ps(dr, inv),
                 ai = _mm256_mul_ps(_mm256_sub_ps(_mm256_setzero_ps(), di), inv);
    const __m256 lu = madd(l, set(1 + 1e-6f), set(1e-7f));
    const __m256 au = madd(_mm256_sqrt_ps(inv), set(1 + 1e-6f), set(1e-7f));
    const __m256 room = _mm256_sub_ps(one, lu); // 1 - |λ|, from below
    // ρ near the largest the condition allows, ρ² ≈ (1 - |λ|) / (|a|(2|λ| + ρ)), at most 0.4
    // and 1/(4|a|).
    __m256 rho = _mm256_div_ps(_mm256_max_ps(room, _mm256_setzero_ps()),
                               _mm256_mul_ps(au, madd(set(2), lu, set(0.4f))));
    rho = _mm256_min_ps(_mm256_mul_ps(set(0.7f), _mm256_sqrt_ps(rho)), set(0.4f));
    rho = _mm256_min_ps(rho, _mm256_div_ps(set(0.25f), au)); // keeps |a|ρ₁ below 1/2
    const __m256 rho1 = _mm256_mul_ps(madd(rho, _mm256_add_ps(lu, rho), set(DELTA)), set(UP));
    const __m256 arho1 = _mm256_mul_ps(au, rho1);
    const __m256 r = _mm256_mul_ps(_mm256_mul_ps(rho, _mm256_sub_ps(one, arho1)), set(DOWN));
    const __m256 lhs = _mm256_mul_ps(_mm256_mul_ps(room, r), set(DOWN));
    const __m256 rho3 = _mm256_mul_ps(_mm256_mul_ps(rho, rho), rho);
    const __m256 cubic = _mm256_mul_ps(_mm256_mul_ps(au, rho3), madd(set(2), lu, rho));
    const __m256 noise = _mm256_mul_ps(set(DELTA), madd(set(2), arho1, one));
    const __m256 rhs =
        _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(cubic, noise), set(SLACK)), set(UP));
    __m256 ok = _mm256_and_ps(conditioned, _mm256_cmp_ps(room, _mm256_setzero_ps(), _CMP_GT_OQ));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(arho1, half, _CMP_LT_OQ));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(lhs, rhs, _CMP_GE_OQ));
    ok = _mm256_and_ps(
        ok, _mm256_cmp_ps(_mm256_sub_ps(r, set(TESTED)), _mm256_setzero_ps(), _CMP_GT_OQ));
    const __m256 re = _mm256_sub_ps(rho, set(TESTED)), we = _mm256_sub_ps(r, set(TESTED));
    out[SETTLE_RE] = _mm256_mul_ps(lr, half);
    out[SETTLE_IM] = _mm256_mul_ps(li, half);
    out[SETTLE_AR] = ar;
    out[SETTLE_AI] = ai;
    out[SETTLE_E2] = _mm256_blendv_ps(set(-1), _mm256_mul_ps(re, re), ok);
    out[SETTLE_W2] = _mm256_blendv_ps(set(-1), _mm256_mul_ps(we, we), ok);
}

// Whether any of eight c may lie in the main cardioid, (q + x - 1/4)q < y²/4 with
// q = (x - 1/4)² + y²: pixels outside have no test, and those just inside none worth it.
ZQ_AVX2 bool inside_cardioid(C8 c) {
    const __m256 x = _mm256_sub_ps(c.re, set(0.25f)), y2 = _mm256_mul_ps(c.im, c.im);
    const __m256 q = madd(x, x, y2);
    const __m256 in = _mm256_cmp_ps(_mm256_mul_ps(_mm256_add_ps(q, x), q),
                                    _mm256_mul_ps(y2, set(0.25f)), _CMP_LT_OQ);
    return !_mm256_testz_ps(in, in);
}

// Whether a Mandelbrot row meets the main cardioid, seen from a few of its points: a row that
// only grazes it has no pixel whose test is worth its cost.
bool near_cardioid(const ZqRowInput &in, unsigned count, ZqSpan inner) {
    const double y = in.iy / double(FIXED_ONE);
    if (std::fabs(y) > 0.66) return false;
    const double x0 = in.isx / double(FIXED_ONE);
    const double x1 = x0 + (count + (inner.to - inner.from)) * (in.ixx / double(FIXED_ONE));
    if (std::fabs(x1) >= 16) return true; // the real part wraps
    constexpr int POINTS = 16;
    for (int k = 0; k <= POINTS; ++k) {
        const double x = x0 + (x1 - x0) * k / POINTS - 0.25;
        const double q = x * x + y * y;
        if (q * (q + x) < y * y / 4) return true;
    }
    return false;
}

} // namespace

ZQ_AVX2 const float *const *zq_settle_table(const ZqRowInput &in, ZqSpan inner, unsigned count) {
    const bool julia = in.zq_flag == 1;
    // Julia rows share the constant's test.
    __m256 out[SETTLE_FIELDS];
    if (julia) {
        certify({set(static_cast<float>(in.ia) / FIXED_ONE),
                 set(static_cast<float>(in.ib) / FIXED_ONE)},
                out);
        if (!_mm256_movemask_ps(_mm256_cmp_ps(out[SETTLE_E2], _mm256_setzero_ps(), _CMP_GE_OQ)))
            return nullptr;
    } else if (!near_cardioid(in, count, inner)) {
        return nullptr;
    }
    thread_local std::vector<float> store;
    thread_local const float *fields[SETTLE_FIELDS];
    const std::size_t stride = (count + 16u) & ~7u;
    store.resize(stride * SETTLE_FIELDS);
    for (int f = 0; f < SETTLE_FIELDS; ++f)
        fields[f] = store.data() + f * stride;
    const __m256 unit = set(1.0f / FIXED_ONE);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256 any = _mm256_setzero_ps();
    for (unsigned k = 0; k < count + 8; k += 8) {
        if (!julia) {
            // The lanes' pixel k is the row's k, or k + gap from the interior run on; past the
            // row's end the last one.
            __m256i idx = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(k)), lane);
            idx = _mm256_min_epi32(idx, _mm256_set1_epi32(static_cast<int>(count) - 1));
            idx = zq_row_pixel(idx, _mm256_set1_epi32(static_cast<int>(inner.from) - 1),
                               _mm256_set1_epi32(static_cast<int>(inner.to - inner.from)));
            const __m256i ix =
                zq_real_part(idx, _mm256_set1_epi32(in.isx), _mm256_set1_epi32(in.ixx));
            const C8 c = {_mm256_mul_ps(_mm256_cvtepi32_ps(ix), unit),
                          set(static_cast<float>(in.iy) / FIXED_ONE)};
            if (inside_cardioid(c)) {
                certify(c, out);
            } else {
                for (__m256 &f : out)
                    f = set(-1);
            }
        }
        any = _mm256_or_ps(any, _mm256_cmp_ps(out[SETTLE_E2], _mm256_setzero_ps(), _CMP_GE_OQ));
        for (int f = 0; f < SETTLE_FIELDS; ++f)
            _mm256_storeu_ps(store.data() + f * stride + k, out[f]);
    }
    return _mm256_testz_ps(any, any) ? nullptr : fields;
}

#else

// Other processors have no AVX2 form to use the tests.
const float *const *zq_settle_table(const ZqRowInput &, ZqSpan, unsigned) {
    return nullptr;
}

#endif
