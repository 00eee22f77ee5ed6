// Two pixels of the coprocessor path iterated side by side in hand-written x87 code.
#pragma once

#include <cstdint>

// Where a pixel starts: c's real part and z = u0 + i·v0 (v0 is the same for the whole row).
// u0 is 0 or, for Julia sets, the pixel's real part, which is a double.
struct ZqX87Start {
    long double cx;
    double u0;
};

// One pixel in flight. Each step is one escape test of the row kernel: s = u*u + v*v,
// escaped when s >= 4, else u <- (u*u - v*v) + cx, v <- (u*v + u*v) + cy, every operation
// rounded to extended precision.
struct ZqX87Lane {
    long double u, v;              // z
    long double su, sv;            // snapshot of z for cycle detection
    const long double *cx;         // real part of c
    std::uint32_t *rec;            // the pixel's record
    const std::uint32_t *snap_rec; // record of the pixel the snapshot was taken of
    std::uint32_t count;           // number of the next test
    std::uint32_t looks, window;   // looks since the snapshot; the snapshot moves at `window`
};

struct ZqX87Row {
    ZqX87Lane lane[2];
    const ZqX87Start *next;  // starts not yet taken, in row order,
    const ZqX87Start *end;   //   up to here,
    std::uint32_t *next_rec; //   and the record of the first of them
    double v0, cy;           // imaginary parts of the start and of c, the same for every pixel
    double four;             // escape bound, 4.0
    std::uint32_t limit;     // tests a pixel may get
    std::uint32_t mask;      // the record's index is the count AND mask
    std::uint32_t look;      // rounds of both lanes from one look for a repeated state to the
                             //   next, at least 2
    std::uint32_t left;      // rounds until the next look
};

// Runs both lanes, which must hold pixels. A lane whose pixel escapes, reaches the limit or
// comes back to its snapshot writes the pixel's record and takes the next start. Returns the
// lane that found no start left; the other one still holds its pixel. Expects the x87 control
// word of the coprocessor path and leaves the x87 stack empty.
int zq_x87_row(ZqX87Row &r);
