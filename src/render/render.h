// The batch renderer's core: a drawing in, the bytes of its BMP out, in file order.
// The bytes are those the GUI's Save writes for the finished drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "codec/zqfile.h"
#include "platform/classic_gdi.h"

// Largest picture in either direction: a 16-bit signed size.
constexpr int RENDER_MAX_SIZE = 32767;

struct RenderJob {
    ZqParams params{};           // comp_x, comp_y in 1 .. RENDER_MAX_SIZE
    int color_flag = 256;        // 16 or 256
    PALETTEENTRY palette[256]{}; // the first color_flag entries form the colour table
    bool ndp = true;             // extended-float path, else fixed point
    unsigned threads = 1;        // worker threads computing rows
    // Rows by another arithmetic path: the records of row cj (comp_y .. 1), called from the
    // workers at once. Empty: the kernel's path that ndp chooses.
    std::function<void(int cj, std::uint32_t *rec)> rows;
    // Set where rows are the deep path's: its limit, up to 2^31 - 1 (params.max_count holds
    // 16 bits). A PNG's text names the path and this limit.
    std::optional<std::uint32_t> deep_limit;
};

// Takes the next bytes of the file; false stops the rendering.
using RenderSink = std::function<bool(const std::uint8_t *data, std::size_t size)>;
// Told after each batch of rows has gone to the sink.
using RenderProgress = std::function<void(unsigned rows_done, unsigned rows_total)>;

// Takes count finished rows, each row_stride bytes apart; false stops the rendering.
using RenderRows = std::function<bool(const std::uint8_t *rows, unsigned count)>;
// Hands every row of a picture to rows in its file's order; false when rows refused them or
// the rows could not be had.
using RenderRowSource = std::function<bool(const RenderRows &rows)>;

// Size of the whole BMP file of a job.
std::uint32_t render_file_size(const RenderJob &job);

// Writes headers, colour table and rows (bottom row first) to the sink. Rows are computed in
// parallel; memory is a few rows per thread, never the picture. Returns false when the sink
// refused bytes.
bool render_bmp(const RenderJob &job, const RenderSink &sink,
                const RenderProgress &progress = nullptr);
// The same file with its rows (bottom row first) from source instead of computed.
bool render_bmp_from(const RenderJob &job, const RenderSink &sink, const RenderRowSource &source);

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
