// Fixed-point path of ZQ11SUB on AVX2: groups of eight pixels in flight, each lane finishing at
// its own count and refilled with the row's next pixel; once the row's pixels are handed out,
// the ones still at work move into as few groups as hold them. Only the functions marked ZQ_AVX2
// use the extension, so the rest of the program still runs on a processor without it.
#include "engine/fixed.h"
#include "engine/zq11sub.h"
#include "engine/zq11sub_avx2.h"
#include "engine/zq11sub_settle.h"

// Other processors build none of it: the scalar form stands in (below).
#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Iterations between looks at the lanes (a block): a lane that finishes inside a block runs on
// to its end, while a look costs about as much as a few steps. So pixels that end after a few
// dozen tests want short blocks and deep views long ones; the limit tells them apart. An odd
// block leaves the lanes in exchanged order, which the next one undoes; as states compared for
// long cycles must be in the same order, only the blocks of limits without those looks are odd.
constexpr int SHORT_BLOCK = 7; // limits below LOOK_LIMIT
constexpr int MID_BLOCK = 6;   // limits with those looks
constexpr int LONG_BLOCK = 12;
constexpr unsigned LONG_BLOCK_LIMIT = 256; // limits from here on take the long blocks
constexpr int GROUPS = 5; // groups of eight lanes in flight: fewer leave the multipliers idle
constexpr int LANES = 8 * GROUPS;

// Tests between looks for a repeated state. Below LOOK_LIMIT the limit ends a pixel about as
// soon as a repeat would be seen, so there are no looks.
constexpr int CYCLE_TESTS = 24;
constexpr unsigned LOOK_LIMIT = 4 * CYCLE_TESTS;

// Long blocks between looks whether a state has settled (see zq11sub_settle.h).
constexpr unsigned SETTLE_BLOCKS = 4;

// RANK[m][l]: how many lanes below l are set in the 8-lane mask m, so that the lanes of m take
// consecutive pixels.
constexpr std::array<std::array<std::int32_t, 8>, 256> make_rank() {
    std::array<std::array<std::int32_t, 8>, 256> t{};
    for (int m = 0; m < 256; ++m)
        for (int l = 0, r = 0; l < 8; ++l) {
            t[m][l] = r;
            r += (m >> l) & 1;
        }
    return t;
}
alignas(32) constexpr auto RANK = make_rank();

// Everything the lanes share.
struct Row {
    bool julia;
    bool looks; // whether repeated states are looked for
    // The lanes count the row's pixels without its interior run, which is written beforehand
    // (see zq_row_pixel).
    unsigned count; // pixels the lanes compute
    __m256i n;      // the same in every lane
    __m256i last;   // the last of them
    __m256i before; // where the run starts, less 1
    __m256i gap;    // the run's length
    __m256i isx, ixx;
    __m256i v0;    // start of IV: iy (see c0)
    __m256i c0;    // start of C: 1 for Julia; 2 for Mandelbrot, whose first test, at z = 0,
                   // never escapes and whose first step gives z = (IX, iy) exactly
    __m256i ca;    // Julia: ia in every lane
    __m256i cv;    // constant added to IV: ib for Julia, iy for Mandelbrot
    __m256i limit; // max_count, at least 1: a pixel always gets one test
    __m256i mask;  // palette index mask
    __m256i color; // upper word of a record
    __m256i frac;  // 2^27 - 1
    __m256i bound; // 2^24: the escape bound 4.0 before the products' final shift by 5
    const float *const *settle = nullptr; // long blocks near the main cardioid: the pixels'
                                          // settling tests, in the lanes' order
};

// Eight pixels. cnt is the pixel's C; alive is all ones until a test escaped, then cnt stays.
// (su, sv) is the state saved for cycle detection, taken again once cnt passes thr. cu is the
// constant added to IU, cux the same in exchanged lane order (see upper). idx is the lane's
// pixel; active is all ones while that pixel is not done.
struct Lanes {
    __m256i u, v, cu, cux, cnt, alive;
    __m256i su, sv, thr;
    __m256i idx, active;
    __m256i settle[SETTLE_FIELDS]; // the pixel's settling test, floats
};

// Lanes 1 and 2 of every 128-bit half swapped: the order upper() leaves its result in.
constexpr int EXCHANGE = _MM_SHUFFLE(3, 1, 2, 0);

// The 32-bit products before the final shift by 5: the upper halves of the even lanes' 64-bit
// products pe and of the odd lanes' po. One two-source shuffle gathers them, at the price of
// lanes 1 and 2 of each half coming out exchanged; the next step exchanges them back.
ZQ_AVX2_INLINE __m256i upper(__m256i pe, __m256i po) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(pe), _mm256_castsi256_ps(po),
                                                 _MM_SHUFFLE(3, 1, 3, 1)));
}

// One step; after an odd number of steps the state is in exchanged order, while cnt and alive
// stay in lane order. Returns the sum of the squares that the step's test looks at, uu + vv,
// in the order the step leaves the state in.
template <bool EXCHANGED_AFTER> ZQ_AVX2_INLINE __m256i advance(Lanes &a, const Row &r) {
    const __m256i uo = _mm256_srli_epi64(a.u, 32);
    const __m256i vo = _mm256_srli_epi64(a.v, 32);
    const __m256i uu = upper(_mm256_mul_epi32(a.u, a.u), _mm256_mul_epi32(uo, uo));
    const __m256i vv = upper(_mm256_mul_epi32(a.v, a.v), _mm256_mul_epi32(vo, vo));
    const __m256i uv = upper(_mm256_mul_epi32(a.u, a.v), _mm256_mul_epi32(uo, vo));
    a.v = _mm256_add_epi32(_mm256_slli_epi32(uv, 6), r.cv);
    a.u = _mm256_add_epi32(_mm256_slli_epi32(_mm256_sub_epi32(uu, vv), 5),
                           EXCHANGED_AFTER ? a.cux : a.cu);
    return _mm256_add_epi32(uu, vv);
}

// The test on a sum of squares, and the count. The sum is tested as (uu + vv) mod 2^27 > 2^24,
// which is the 32-bit test IUU + IVV > 0x20000000 before the shift by 5. A test that escaped
// sticks: wrapped products can bring an escaped lane back under the bound.
template <bool EXCHANGED> ZQ_AVX2_INLINE void test(Lanes &a, const Row &r, __m256i sum) {
    __m256i escaped = _mm256_cmpgt_epi32(_mm256_and_si256(sum, r.frac), r.bound);
    if (EXCHANGED) escaped = _mm256_shuffle_epi32(escaped, EXCHANGE);
    a.alive = _mm256_andnot_si256(escaped, a.alive);
    a.cnt = _mm256_sub_epi32(a.cnt, a.alive);
}

// One test and one step.
template <bool EXCHANGED_AFTER> ZQ_AVX2_INLINE void step(Lanes &a, const Row &r) {
    test<EXCHANGED_AFTER>(a, r, advance<EXCHANGED_AFTER>(a, r));
}

// A block of steps whose tests wait for its end. Each sum is kept, and so is the largest sum
// in each order: a sum of at most 2^24 (taken as signed, so 2^31 counts as small) passes its
// test whatever the wrap, so while the largest ones pass, every working lane ran the whole
// block. Only then is each kept sum tested, which saves the tests on blocks where no pixel
// ends, nearly all of them where pixels run long.
template <int BLOCK> struct Deferred {
    __m256i sum[BLOCK];
    __m256i top_x, top; // the largest sums, in exchanged and in lane order
};

template <int BLOCK> ZQ_AVX2_INLINE void defer(Lanes &a, const Row &r, Deferred<BLOCK> &d, int k) {
    const __m256i sum = (k & 1) ? advance<false>(a, r) : advance<true>(a, r);
    d.sum[k] = sum;
    if (k & 1)
        d.top = k == 1 ? sum : _mm256_max_epi32(d.top, sum);
    else
        d.top_x = k == 0 ? sum : _mm256_max_epi32(d.top_x, sum);
}

// The block's tests at its end. Idle lanes do not count: they hold their final record either
// way (see refill).
template <int BLOCK> ZQ_AVX2_INLINE void settle(Lanes &a, const Row &r, const Deferred<BLOCK> &d) {
    const __m256i top = _mm256_max_epi32(_mm256_shuffle_epi32(d.top_x, EXCHANGE), d.top);
    const __m256i maybe = _mm256_and_si256(_mm256_cmpgt_epi32(top, r.bound), a.active);
    if (_mm256_testz_si256(maybe, maybe)) {
        a.cnt = _mm256_add_epi32(a.cnt, _mm256_and_si256(a.alive, _mm256_set1_epi32(BLOCK)));
        return;
    }
#pragma GCC unroll 16
    for (int k = 0; k < BLOCK; k += 2) {
        test<true>(a, r, d.sum[k]);
        test<false>(a, r, d.sum[k + 1]);
    }
}

// Lanes in fin take the row's next pixels in lane order. A lane left without one keeps the
// pixel it finished and falls idle; at the start, when the row has fewer pixels than lanes,
// the lanes past its end shadow its last pixel. An idle lane keeps its count, its alive mask
// and so its pixel's final record, which lets finish write records without a branch per lane.
// A shadow is that only in its pixel's own group, which settles its block as one (see
// settle); groups past the row's end hold no working lane and never write.
// X: the state is in exchanged order (after an odd block), and the new pixels start in it.
// LOOKS: as for finish.
template <bool X = false, bool LOOKS = true, bool SETTLE = false>
ZQ_AVX2_INLINE void refill(Lanes &a, const Row &r, __m256i fin, unsigned m, unsigned &next,
                           bool start = false) {
    const __m256i rank = _mm256_load_si256(reinterpret_cast<const __m256i *>(RANK[m].data()));
    __m256i idx = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(next)), rank);
    const __m256i real = _mm256_cmpgt_epi32(r.n, idx);
    a.active = _mm256_blendv_epi8(a.active, real, fin);
    if (start)
        idx = _mm256_min_epu32(idx, r.last);
    else
        fin = _mm256_and_si256(fin, real);
    idx = zq_row_pixel(idx, r.before, r.gap);
    const __m256i x = zq_real_part(idx, r.isx, r.ixx);
    a.idx = _mm256_blendv_epi8(a.idx, idx, fin);
    if (X) {
        const __m256i fin_x = _mm256_shuffle_epi32(fin, EXCHANGE);
        a.u = _mm256_blendv_epi8(a.u, _mm256_shuffle_epi32(x, EXCHANGE), fin_x);
        a.v = _mm256_blendv_epi8(a.v, r.v0, fin_x);
    } else {
        a.u = _mm256_blendv_epi8(a.u, x, fin);
        a.v = _mm256_blendv_epi8(a.v, r.v0, fin);
    }
    a.cu = _mm256_blendv_epi8(a.cu, r.julia ? r.ca : x, fin);
    a.cux = _mm256_shuffle_epi32(a.cu, EXCHANGE);
    a.cnt = _mm256_blendv_epi8(a.cnt, r.c0, fin);
    a.alive = _mm256_or_si256(a.alive, fin);
    if (LOOKS && r.looks) {
        a.su = _mm256_blendv_epi8(a.su, x, fin);
        a.sv = _mm256_blendv_epi8(a.sv, r.v0, fin);
        a.thr = _mm256_blendv_epi8(a.thr, r.c0, fin);
    }
    if (SETTLE) {
        // Entries past the lanes' pixels repeat the last, and lanes past them take no pixel.
        const unsigned at = std::min(next, r.count);
        for (int f = 0; f < SETTLE_FIELDS; ++f) {
            const __m256i t =
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r.settle[f] + at));
            a.settle[f] =
                _mm256_blendv_epi8(a.settle[f], _mm256_permutevar8x32_epi32(t, rank), fin);
        }
    }
    next += static_cast<unsigned>(__builtin_popcount(m));
}

// The state two steps before a block's end. Equal to the state at the end, the pixel is in a
// cycle of one or two steps, where the inner pixels of shallow views mostly end up soon.
struct Recent {
    __m256i u, v;
};

// The lanes whose state lies in their pixel's settled set, where it never escapes.
ZQ_AVX2_INLINE __m256i settled(const Lanes &a) {
    // Most groups away from the cardioid hold no lane with a test.
    const __m256i tested =
        _mm256_andnot_si256(a.settle[SETTLE_E2], _mm256_and_si256(a.alive, a.active));
    if (!_mm256_movemask_ps(_mm256_castsi256_ps(tested))) return _mm256_setzero_si256();
    const __m256 unit = _mm256_set1_ps(1.0f / FIXED_ONE);
    const __m256 er = _mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(a.u), unit),
                                    _mm256_castsi256_ps(a.settle[SETTLE_RE]));
    const __m256 ei = _mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(a.v), unit),
                                    _mm256_castsi256_ps(a.settle[SETTLE_IM]));
    const __m256 rr = _mm256_mul_ps(er, er), ii = _mm256_mul_ps(ei, ei);
    const __m256 sr = _mm256_sub_ps(rr, ii), si = _mm256_mul_ps(_mm256_add_ps(er, er), ei);
    const __m256 wr = _mm256_add_ps(
        er, _mm256_sub_ps(_mm256_mul_ps(_mm256_castsi256_ps(a.settle[SETTLE_AR]), sr),
                          _mm256_mul_ps(_mm256_castsi256_ps(a.settle[SETTLE_AI]), si)));
    const __m256 wi = _mm256_add_ps(
        ei, _mm256_add_ps(_mm256_mul_ps(_mm256_castsi256_ps(a.settle[SETTLE_AR]), si),
                          _mm256_mul_ps(_mm256_castsi256_ps(a.settle[SETTLE_AI]), sr)));
    const __m256 w2 = _mm256_add_ps(_mm256_mul_ps(wr, wr), _mm256_mul_ps(wi, wi));
    const __m256 in = _mm256_and_ps(
        _mm256_cmp_ps(_mm256_add_ps(rr, ii), _mm256_castsi256_ps(a.settle[SETTLE_E2]), _CMP_LE_OQ),
        _mm256_cmp_ps(w2, _mm256_castsi256_ps(a.settle[SETTLE_W2]), _CMP_LE_OQ));
    return _mm256_castps_si256(in);
}

// Writes the records of the lanes that are done and gives them new pixels. A lane is done when it
// escaped, ran past the limit, came back to a state it had (its saved one when cycles are
// looked at, or the one of recent), or settled (when settles). Only a lane that never escaped
// gets that far, so a repeat means it never will. Once one lane is done,
// every lane of the group writes its record: one still at work writes a value that its last
// store replaces, an idle one its final record again. Returns how many lanes are still working.
// X: the state is in exchanged order, which only blocks of odd length leave; those do not look
// for long cycles (LOOKS false), as the states compared must be in the same order. SETTLE: the
// row has settling tests, which new pixels take along.
template <bool X, bool LOOKS, bool SETTLE>
ZQ_AVX2_INLINE int finish(Lanes &a, const Row &r, bool cycles, bool settles, const Recent *recent,
                          unsigned &next, std::uint32_t *rec) {
    const __m256i over = _mm256_cmpgt_epi32(a.cnt, r.limit);
    __m256i stop = over;
    if (settles) stop = _mm256_or_si256(stop, settled(a));
    if (recent) {
        __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(a.u, recent->u),
                                        _mm256_cmpeq_epi32(a.v, recent->v));
        if (X) same = _mm256_shuffle_epi32(same, EXCHANGE);
        stop = _mm256_or_si256(stop, same);
    }
    if (LOOKS && cycles) {
        const __m256i same =
            _mm256_and_si256(_mm256_cmpeq_epi32(a.u, a.su), _mm256_cmpeq_epi32(a.v, a.sv));
        stop = _mm256_or_si256(stop, same);
        const __m256i take = _mm256_cmpgt_epi32(a.cnt, a.thr);
        a.su = _mm256_blendv_epi8(a.su, a.u, take);
        a.sv = _mm256_blendv_epi8(a.sv, a.v, take);
        a.thr = _mm256_blendv_epi8(a.thr, _mm256_slli_epi32(a.cnt, 1), take);
    }
    const __m256i fin = _mm256_andnot_si256(_mm256_andnot_si256(stop, a.alive), a.active);
    const auto m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(fin)));
    if (m) {
        const __m256i count = _mm256_andnot_si256(_mm256_or_si256(a.alive, over), a.cnt);
        alignas(32) std::uint32_t out[8], at[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(out),
                           _mm256_or_si256(_mm256_and_si256(count, r.mask), r.color));
        _mm256_store_si256(reinterpret_cast<__m256i *>(at), a.idx);
#pragma GCC unroll 8
        for (int l = 0; l < 8; ++l)
            rec[at[l]] = out[l];
        refill<X, LOOKS, SETTLE>(a, r, fin, m, next);
    }
    return __builtin_popcount(
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(a.active))));
}

// A short block of steps from the lanes' order X, which an odd block leaves exchanged. The
// state two steps before the end is kept (see Recent).
template <int G, int BLOCK, bool X, int K = 0>
ZQ_AVX2_INLINE void steps(Lanes *g, const Row &r, Recent *recent) {
    if constexpr (K < BLOCK) {
        if constexpr (K == BLOCK - 2)
            for (int i = 0; i < G; ++i)
                recent[i] = {g[i].u, g[i].v};
        for (int i = 0; i < G; ++i)
            step<(K % 2 == 0) != X>(g[i], r);
        steps<G, BLOCK, X, K + 1>(g, r, recent);
    }
}

// Finishes the block of every group; true once the row's pixels are handed out and the lanes
// still working fit in fewer groups.
template <bool X, int G, int BLOCK, bool SETTLE>
ZQ_AVX2_INLINE bool finish_all(Lanes *g, const Row &r, const Recent *recent, unsigned &next,
                               unsigned round, std::uint32_t *rec) {
    constexpr bool LOOKS = BLOCK % 2 == 0;
    const bool cycles = LOOKS && r.looks && round % (CYCLE_TESTS / BLOCK) == 0;
    const bool settles = SETTLE && round % SETTLE_BLOCKS == 0;
    int busy = 0;
#pragma GCC unroll 8
    for (int i = 0; i < G; ++i)
        busy += finish<X, LOOKS, SETTLE>(g[i], r, cycles, settles, recent ? &recent[i] : nullptr,
                                         next, rec);
    return busy <= 8 * (G - 1) && next >= r.count;
}

// Runs G groups until the row's pixels are handed out and the lanes still working fit in fewer
// groups, and leaves the lanes in order. round counts the blocks of the row. Long blocks test
// at their ends (see Deferred), short ones look for short cycles (see Recent).
template <int G, int BLOCK, bool SETTLE = false>
ZQ_AVX2 void run(Lanes *g, const Row &r, unsigned &next, unsigned &round, std::uint32_t *rec) {
    constexpr bool DEFER = BLOCK == LONG_BLOCK, ODD = BLOCK % 2 != 0;
    static_assert(!(DEFER && ODD));
    Recent recent[G]; // short blocks only
    for (;; ++round) {
        if constexpr (DEFER) {
            Deferred<BLOCK> d[G];
#pragma GCC unroll 16
            for (int k = 0; k < BLOCK; ++k)
#pragma GCC unroll 8
                for (int i = 0; i < G; ++i)
                    defer(g[i], r, d[i], k);
#pragma GCC unroll 8
            for (int i = 0; i < G; ++i)
                settle(g[i], r, d[i]);
            if (finish_all<false, G, BLOCK, SETTLE>(g, r, nullptr, next, round, rec)) return;
        } else {
            steps<G, BLOCK, false>(g, r, recent);
            if (finish_all<ODD, G, BLOCK, false>(g, r, recent, next, round, rec)) {
                if (ODD)
                    for (int i = 0; i < G; ++i) {
                        g[i].u = _mm256_shuffle_epi32(g[i].u, EXCHANGE);
                        g[i].v = _mm256_shuffle_epi32(g[i].v, EXCHANGE);
                    }
                return;
            }
            if constexpr (ODD) {
                ++round;
                steps<G, BLOCK, true>(g, r, recent);
                if (finish_all<false, G, BLOCK, false>(g, r, recent, next, round, rec)) return;
            }
        }
    }
}

// COMPRESS[m]: the lanes set in the 8-lane mask m in order, then the others: the permutation
// that moves a group's working lanes to its front.
constexpr std::array<std::array<std::int32_t, 8>, 256> make_compress() {
    std::array<std::array<std::int32_t, 8>, 256> t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int l = 0; l < 8; ++l)
            if ((m >> l) & 1) t[m][k++] = l;
        for (int l = 0; l < 8; ++l)
            if (!((m >> l) & 1)) t[m][k++] = l;
    }
    return t;
}
alignas(32) constexpr auto COMPRESS = make_compress();

// The lanes still working at the row's end, field by field (the settling tests last), one after the
// other, with room for a group more so that a group's eight lanes can always be stored at the end.
struct Packed {
    static constexpr int FIELDS = 10 + SETTLE_FIELDS;
    alignas(32) std::uint32_t f[FIELDS][LANES + 8];
    int k = 0;
};

// A group's fields in the order of Packed.
struct Fields {
    __m256i *f[Packed::FIELDS];
    __m256i *operator[](int i) const { return f[i]; }
};
ZQ_AVX2_INLINE Fields fields(Lanes &a) {
    return {{&a.u, &a.v, &a.cu, &a.cnt, &a.alive, &a.su, &a.sv, &a.thr, &a.idx, &a.active,
             &a.settle[0], &a.settle[1], &a.settle[2], &a.settle[3], &a.settle[4], &a.settle[5]}};
}

// How many fields move: the settling tests only where the row has them.
constexpr int BASE_FIELDS = Packed::FIELDS - SETTLE_FIELDS;

// Appends the working lanes of a group. A block leaves the lanes in order, so the fields can
// be moved as they are.
template <int N> ZQ_AVX2_INLINE void pack(Lanes &a, Packed &p) {
    const auto m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(a.active)));
    const __m256i perm = _mm256_load_si256(reinterpret_cast<const __m256i *>(COMPRESS[m].data()));
    const auto f = fields(a);
    for (int i = 0; i < N; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(&p.f[i][p.k]),
                            _mm256_permutevar8x32_epi32(*f[i], perm));
    p.k += __builtin_popcount(m);
}

// Fills G groups with the packed lanes; the lanes past them shadow the first of their group,
// idle.
template <int G, int N> ZQ_AVX2_INLINE void unpack(Lanes *g, Packed &p) {
    for (int i = 0; i < N; ++i)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(&p.f[i][p.k]),
                            _mm256_set1_epi32(static_cast<int>(p.f[i][8 * (G - 1)])));
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int j = 0; j < G; ++j) {
        const auto f = fields(g[j]);
        for (int i = 0; i < N; ++i)
            *f[i] = _mm256_load_si256(reinterpret_cast<const __m256i *>(&p.f[i][8 * j]));
        g[j].cux = _mm256_shuffle_epi32(g[j].cu, EXCHANGE);
        g[j].active = _mm256_cmpgt_epi32(_mm256_set1_epi32(p.k - 8 * j), lane);
    }
}

// The row's end in G groups from the packed lanes, which it leaves packed again.
template <int G, int BLOCK, int N>
ZQ_AVX2 void run_packed(Packed &p, const Row &r, unsigned &next, unsigned &round,
                        std::uint32_t *rec) {
    Lanes g[G];
    unpack<G, N>(g, p);
    run<G, BLOCK, N == Packed::FIELDS>(g, r, next, round, rec);
    p.k = 0;
    for (Lanes &l : g)
        pack<N>(l, p);
}

// Once the row's pixels are handed out, the slow ones left move together into as few groups
// as hold them.
template <int BLOCK, int N>
ZQ_AVX2 void run_tail(Lanes *g, const Row &r, unsigned &next, unsigned &round, std::uint32_t *rec) {
    Packed p;
    for (int i = 0; i < GROUPS; ++i)
        pack<N>(g[i], p);
    while (p.k > 0) {
        ++round;
        switch ((p.k + 7) / 8) {
        case 1: run_packed<1, BLOCK, N>(p, r, next, round, rec); break;
        case 2: run_packed<2, BLOCK, N>(p, r, next, round, rec); break;
        case 3: run_packed<3, BLOCK, N>(p, r, next, round, rec); break;
        default: run_packed<4, BLOCK, N>(p, r, next, round, rec); break;
        }
    }
}

template <int BLOCK> ZQ_AVX2 void run_row(const Row &r, std::uint32_t *rec) {
    // Every lane starts as a finished one, so the first refills hand out the first pixels in
    // order.
    const __m256i all = _mm256_set1_epi32(-1);
    unsigned next = 0;
    Lanes g[GROUPS] = {};
    unsigned round = 1;
    if constexpr (BLOCK == LONG_BLOCK) {
        if (r.settle) {
#pragma GCC unroll 8
            for (Lanes &l : g)
                refill<false, true, true>(l, r, all, 0xFF, next, true);
            run<GROUPS, BLOCK, true>(g, r, next, round, rec);
            run_tail<BLOCK, Packed::FIELDS>(g, r, next, round, rec);
            return;
        }
    }
#pragma GCC unroll 8
    for (Lanes &l : g)
        refill(l, r, all, 0xFF, next, true);
    run<GROUPS, BLOCK>(g, r, next, round, rec);
    run_tail<BLOCK, BASE_FIELDS>(g, r, next, round, rec);
}

} // namespace

ZQ_AVX2 void zq_row_fixed_avx2(const ZqRowInput &in, std::uint32_t *rec) {
    const bool julia = in.zq_flag == 1;
    Row r;
    r.julia = julia;
    r.looks = in.max_count >= LOOK_LIMIT;
    const ZqSpan inner = zq_row_interior(in, false);
    std::fill(rec + inner.from, rec + inner.to, zq_record(0));
    r.count = zq_row_length(in.comp_x) - (inner.to - inner.from);
    if (r.count == 0) return;
    r.before = _mm256_set1_epi32(static_cast<int>(inner.from) - 1);
    r.gap = _mm256_set1_epi32(static_cast<int>(inner.to - inner.from));
    r.n = _mm256_set1_epi32(static_cast<int>(r.count));
    r.last = _mm256_sub_epi32(r.n, _mm256_set1_epi32(1));
    r.isx = _mm256_set1_epi32(in.isx);
    r.ixx = _mm256_set1_epi32(in.ixx);
    r.v0 = _mm256_set1_epi32(in.iy);
    r.c0 = _mm256_set1_epi32(julia ? 1 : 2);
    r.ca = _mm256_set1_epi32(in.ia);
    r.cv = _mm256_set1_epi32(julia ? in.ib : in.iy);
    r.limit = _mm256_set1_epi32(in.max_count ? in.max_count : 1);
    r.mask = _mm256_set1_epi32(zq_index_mask(in.color_flag));
    r.color = _mm256_set1_epi32(static_cast<int>(zq_record(0)));
    r.frac = _mm256_set1_epi32((1 << 27) - 1);
    r.bound = _mm256_set1_epi32(1 << 24);

    if (in.max_count >= LONG_BLOCK_LIMIT) {
        r.settle = zq_settle_table(in, inner, r.count);
        run_row<LONG_BLOCK>(r, rec);
    } else if (r.looks)
        run_row<MID_BLOCK>(r, rec);
    else
        run_row<SHORT_BLOCK>(r, rec);
}

// The processor's answer as the C library reads it, which includes the system's support for
// saving the vector registers.
bool zq_cpu_has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

#else

void zq_row_fixed_avx2(const ZqRowInput &in, std::uint32_t *rec) {
    zq_row_fixed_scalar(in, rec);
}

bool zq_cpu_has_avx2() {
    return false;
}

#endif
