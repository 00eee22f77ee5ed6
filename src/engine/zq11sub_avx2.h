// What the AVX2 parts of the fixed-point path share. Only functions marked ZQ_AVX2 use the
// extension, so the rest of the program still runs on a processor without it.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#define ZQ_AVX2 __attribute__((target("avx2")))
#define ZQ_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// The lanes count a row's pixels without its interior run (see zq_row_interior): their pixel
// k is the row's k, or k + gap from the run on (before: where the run starts, less 1).
ZQ_AVX2_INLINE __m256i zq_row_pixel(__m256i k, __m256i before, __m256i gap) {
    return _mm256_add_epi32(k, _mm256_and_si256(_mm256_cmpgt_epi32(k, before), gap));
}

// The real parts of pixels idx of a row: isx + idx·ixx, wrapping.
ZQ_AVX2_INLINE __m256i zq_real_part(__m256i idx, __m256i isx, __m256i ixx) {
    return _mm256_add_epi32(isx, _mm256_mullo_epi32(idx, ixx));
}
#endif
