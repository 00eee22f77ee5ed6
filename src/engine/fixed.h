// Fixed-point values: signed 32 bits with 27 fraction bits (1.0 = 2^27), wrapping modulo 2^32.
#pragma once

#include <cmath>
#include <cstdint>

constexpr std::int32_t FIXED_ONE = 0x08000000;

// v · 2^27 truncated toward zero, low 32 bits kept. A NaN, an infinity or a value whose
// multiple does not fit 64 bits gives 0, as the processor's conversion leaves it.
inline std::int32_t to_fixed(double v) {
    double m = v * 256.0 * 256.0 * 256.0 * 8.0;
    if (!(std::fabs(m) < 9223372036854775808.0)) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(m)));
}

// Upper 32 bits of the exact 64-bit product, shifted left by 5 within 32 bits.
constexpr std::int32_t fixed_mul(std::int32_t a, std::int32_t b) {
    std::int64_t p = static_cast<std::int64_t>(a) * b;
    std::uint32_t hi = static_cast<std::uint32_t>(static_cast<std::uint64_t>(p) >> 32);
    return static_cast<std::int32_t>(hi << 5);
}
