/*
 * Sends a BMP to the sink as one block of headers and colour table, followed by the rows as they
 * arrive. Both ways of making the file meet in render_bmp_from: render_bmp only wraps render_rows
 * as its row source.
 */
#include "render/render_bmp.h"

#include <cstring>

#include "engine/dib.h"
#include "render/render_rows.h"

namespace {

std::uint32_t bit_size(const RenderJob &job) {
    // Rows times stride fits 32 bits: 32767 rows of 32768 bytes are about 1.07 billion.
    return render_row_stride(job) * static_cast<std::uint32_t>(job.params.comp_y);
}

} // namespace

std::uint32_t render_file_size(const RenderJob &job) {
    return dib_total_size(job.color_flag, bit_size(job));
}

bool render_bmp(const RenderJob &job, const RenderSink &sink, const RenderProgress &progress) {
    return render_bmp_from(job, sink, [&job, &progress](const RenderRows &rows) {
        return render_rows(job, false, rows, progress);
    });
}

bool render_bmp_from(const RenderJob &job, const RenderSink &sink, const RenderRowSource &source) {
    const int colors = job.color_flag;
    // Room for the larger table: 256 colours fill 1024 bytes of it, 16 colours only 64.
    std::uint8_t head[DIB_HEADERS + 4 * 256];
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    RGBQUAD table[256];
    dib_file_header(&fh, colors, bit_size(job));
    dib_info_header(&ih, job.params.comp_x, job.params.comp_y, dib_bit_count(colors));
    dib_color_table(table, job.palette, colors);
    std::memcpy(head, &fh, sizeof fh);
    std::memcpy(head + sizeof fh, &ih, sizeof ih);
    std::memcpy(head + DIB_HEADERS, table, 4u * colors);
    if (!sink(head, dib_bits_offset(colors))) return false;

    const std::size_t stride = render_row_stride(job);
    // A refusal by the sink goes back to the source as false, which ends the rows.
    return source([&sink, stride](const std::uint8_t *rows, unsigned count) {
        return sink(rows, count * stride);
    });
}
