// The batch renderer's job: a drawing, its colours and the arithmetic path, and what takes
// the bytes it makes.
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
