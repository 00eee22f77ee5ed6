// The batch renderer's PNG form: the same picture as the BMP, as an indexed PNG.
#pragma once

#include "render/render.h"

// Writes the job as an indexed PNG (8 bits a pixel at 256 colours, 4 at 16) with the job's
// palette, top row first, each row as it is finished, so memory stays a few rows whatever
// the picture's size. Text chunks carry the drawing's parameters. Returns false when the
// sink refused bytes.
bool render_png(const RenderJob &job, const RenderSink &sink,
                const RenderProgress &progress = nullptr);
// The same file with its rows (top row first) from source instead of computed.
bool render_png_from(const RenderJob &job, const RenderSink &sink, const RenderRowSource &source);
