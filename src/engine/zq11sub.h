// ZQ11SUB, the row kernel: one row of escape-time counts as pixel records.
// Every function here is pure; the program's DrawZQ() feeds it from its own variables.
#pragma once

#include <cstdint>

// Everything one row depends on. The fixed-point fields drive the fixed-point path,
// the doubles the coprocessor path.
struct ZqRowInput {
    int zq_flag;               // 1 = Julia, any other value Mandelbrot
    std::uint16_t comp_x;      // pixels in the row, compared unsigned; 0 still computes one
    std::uint16_t max_count;   // iteration limit, compared unsigned
    std::uint16_t color_flag;  // 16 or 256: the index is the count AND (color_flag - 1)
    std::int32_t isx, ixx, iy; // first pixel's real part, pixel width, row's imaginary part
    std::int32_t ia, ib;       // Julia constant
    double sx, xx, y;          // the same three for the coprocessor path
    double ca, cb;             // Julia constant for the coprocessor path
};

// Upper word of every pixel record: record = 0x0100nnnn, a palette-index colour reference.
constexpr std::uint32_t ZQ_COLOR = 0x0100u;
constexpr std::uint32_t zq_record(std::uint32_t index) {
    return index | (ZQ_COLOR << 16);
}

// A count's record: its palette index is the count AND (color_flag - 1), under the word
// ZQ_COLOR. The plain and scalar forms map each count through these two; the AVX2 form (its
// mask and color lanes) and the x87 code (its record macro, with the mask of zq_index_mask)
// apply the same AND and OR to the lanes themselves, because a mapping pass after the row
// would read every record again (the renderer's deep path, whose rows are counts, does map
// after the row, through zq_count_record). The property tests compare every form with the
// plain ones record for record, so the mappings cannot drift apart.
constexpr std::uint16_t zq_index_mask(std::uint16_t color_flag) {
    return static_cast<std::uint16_t>(color_flag - 1);
}
constexpr std::uint32_t zq_count_record(std::uint32_t count, std::uint16_t mask) {
    return zq_record(count & mask);
}

// Number of records a row writes: comp_x, or one for comp_x = 0.
constexpr unsigned zq_row_length(std::uint16_t comp_x) {
    return comp_x ? comp_x : 1u;
}

// Pixels [from, to) of a row on either path that provably never escape: their count is 0
// whatever the limit. Empty (from == to) where no such run is found.
struct ZqSpan {
    unsigned from, to;
};
ZqSpan zq_row_interior(const ZqRowInput &in, bool ndp);

// Reference forms: each pixel iterated alone by the plain recurrence, no shortcuts.
void zq_row_fixed_plain(const ZqRowInput &in, std::uint32_t *rec);
void zq_row_ndp_plain(const ZqRowInput &in, std::uint32_t *rec);

// Fast forms, identical record for record to the reference forms on every input.
void zq_row_fixed_scalar(const ZqRowInput &in, std::uint32_t *rec);
void zq_row_fixed_avx2(const ZqRowInput &in, std::uint32_t *rec); // only where zq_cpu_has_avx2()
void zq_row_ndp_fast(const ZqRowInput &in, std::uint32_t *rec);
bool zq_cpu_has_avx2();

// The fixed-point form in use: AVX2 where the processor has it, else scalar.
enum class ZqFixedForm { Scalar, Avx2 };
void zq_select_fixed_form(ZqFixedForm form); // AVX2 on a processor without it selects scalar
ZqFixedForm zq_fixed_form();

// One row by the chosen path with the fastest form.
void zq_row(const ZqRowInput &in, bool ndp, std::uint32_t *rec);
