// The rows of a job, computed in parallel and handed over in picture order through a ring of
// a few rows per thread: what both picture writers stream.
#pragma once

#include <cstdint>

#include "render/render.h"

// Bytes from one row to the next as render_rows hands them over: the BMP row layout (pixels
// packed at the bitmap's depth, left pixel in a byte's high nibble, padded to 4 bytes).
std::uint32_t render_row_stride(const RenderJob &job);
// Computes the rows in parallel (one thread: in the calling thread) and hands them to rows in
// picture order: the top row first when top_first, else the bottom row first. Memory is a few
// rows per thread, never the picture. Returns false when rows refused them.
bool render_rows(const RenderJob &job, bool top_first, const RenderRows &rows,
                 const RenderProgress &progress = nullptr);
// Rows of the file (0 is its first row) in stripes of stripe rows, one every rows apart: the
// k-th of height is first + (k / stripe) * every + k mod stripe.
struct RenderStripes {
    unsigned first, height, stripe, every;
};
// The same for those rows, handed over in that order through one ring, so that a stripe's
// end neither stops the threads nor waits for its slowest row.
bool render_stripes(const RenderJob &job, bool top_first, const RenderStripes &stripes,
                    const RenderRows &rows, const RenderProgress &progress = nullptr);
