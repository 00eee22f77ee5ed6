// Fixed-point path of ZQ11SUB, one pixel at a time: the reference loop and its scalar fast form.
#include <algorithm>
#include <cstdint>

#include "engine/fixed.h"
#include "engine/zq11sub.h"

namespace {

// All state arithmetic is unsigned so that it wraps modulo 2^32 without signed overflow.
std::uint32_t mul(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint32_t>(
        fixed_mul(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b)));
}

// The escape bound 4.0; a sum equal to it does not escape.
constexpr std::uint32_t BOUND = 0x20000000u;

} // namespace

void zq_row_fixed_plain(const ZqRowInput &in, std::uint32_t *rec) {
    const bool julia = in.zq_flag == 1;
    const std::uint16_t mask = zq_index_mask(in.color_flag);
    const auto iy = static_cast<std::uint32_t>(in.iy);
    const auto ia = static_cast<std::uint32_t>(in.ia);
    const auto ib = static_cast<std::uint32_t>(in.ib);
    auto ix = static_cast<std::uint32_t>(in.isx);
    const unsigned n = zq_row_length(in.comp_x);
    for (unsigned ci = 0; ci < n; ++ci) {
        std::uint32_t c = 1; // wider than the limit, so a limit of 65535 cannot wrap it
        std::uint32_t iu = julia ? ix : 0;
        std::uint32_t iv = julia ? iy : 0;
        for (;;) {
            const std::uint32_t iuu = mul(iu, iu);
            const std::uint32_t ivv = mul(iv, iv);
            if (iuu + ivv > BOUND) break;
            iv = (mul(iu, iv) << 1) + (julia ? ib : iy);
            iu = iuu - ivv + (julia ? ia : ix);
            if (++c > in.max_count) {
                c = 0;
                break;
            }
        }
        rec[ci] = zq_count_record(c, mask);
        ix += static_cast<std::uint32_t>(in.ixx);
    }
}

namespace {

// The state (IU, IV) alone decides every later test, so once a pixel's state repeats it can
// never escape and its count is 0. Brent's method: compare each new state with the one saved at
// the start of the current run of steps, whose length doubles from run to run, so any cycle is
// met; only bit-equal states end a pixel early. Returns the count C.
std::uint32_t scalar_count(const ZqRowInput &in, std::uint32_t ix) {
    const bool julia = in.zq_flag == 1;
    const auto iy = static_cast<std::uint32_t>(in.iy);
    const std::uint32_t cv = julia ? static_cast<std::uint32_t>(in.ib) : iy;
    const std::uint32_t cu = julia ? static_cast<std::uint32_t>(in.ia) : ix;
    std::uint32_t c = 1;
    std::uint32_t iu = julia ? ix : 0;
    std::uint32_t iv = julia ? iy : 0;
    std::uint32_t su = iu, sv = iv;
    std::uint32_t since = 0, period = 1;
    for (;;) {
        const std::uint32_t iuu = mul(iu, iu);
        const std::uint32_t ivv = mul(iv, iv);
        if (iuu + ivv > BOUND) return c;
        iv = (mul(iu, iv) << 1) + cv;
        iu = iuu - ivv + cu;
        if (++c > in.max_count || (iu == su && iv == sv)) return 0;
        if (++since == period) {
            su = iu;
            sv = iv;
            since = 0;
            period <<= 1;
        }
    }
}

} // namespace

void zq_row_fixed_scalar(const ZqRowInput &in, std::uint32_t *rec) {
    const std::uint16_t mask = zq_index_mask(in.color_flag);
    const unsigned n = zq_row_length(in.comp_x);
    const auto pixels = [&](unsigned from, unsigned to) {
        for (unsigned ci = from; ci < to; ++ci) {
            const auto ix =
                static_cast<std::uint32_t>(in.isx) + ci * static_cast<std::uint32_t>(in.ixx);
            rec[ci] = zq_count_record(scalar_count(in, ix), mask);
        }
    };
    const ZqSpan inner = zq_row_interior(in, false);
    pixels(0, inner.from);
    std::fill(rec + inner.from, rec + inner.to, zq_record(0));
    pixels(inner.to, n);
}
