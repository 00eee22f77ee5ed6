// The batch renderer's BMP: the bytes the GUI's Save writes for the finished drawing, in file
// order.
#pragma once

#include <cstdint>

#include "render/render.h"

// Size of the whole BMP file of a job.
std::uint32_t render_file_size(const RenderJob &job);

// Writes headers, colour table and rows (bottom row first) to the sink. Rows are computed in
// parallel; memory is a few rows per thread, never the picture. Returns false when the sink
// refused bytes.
bool render_bmp(const RenderJob &job, const RenderSink &sink,
                const RenderProgress &progress = nullptr);
// The same file with its rows (bottom row first) from source instead of computed.
bool render_bmp_from(const RenderJob &job, const RenderSink &sink, const RenderRowSource &source);
