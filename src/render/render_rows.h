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
// The same for the height rows of the file from its row first on (0 is the file's first row),
// one band of the picture.
bool render_band(const RenderJob &job, bool top_first, unsigned first, unsigned height,
                 const RenderRows &rows, const RenderProgress &progress = nullptr);
