/*
 * Turns an untrimmed byte stream into a checked picture head and its rows. bmp_read_head takes the
 * 54 header bytes, has bmp_check_headers judge them, then reads the colour table and skips the
 * gap, which leaves the source at the first row. bmp_read_rows continues from exactly there, so it
 * must follow a BmpOk head on the same source.
 */
#include "codec/bmpcheck.h"

#include <cstring>

#include "engine/dib.h"

namespace {

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
std::uint16_t u16(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t u32(const std::uint8_t *p) {
    // Each byte is widened to unsigned before its shift; p[3] << 24 as an int could run into the
    // sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// One call must deliver everything: a smaller count is taken as the end of the data and is not
// retried.
bool read_exactly(const BmpSource &src, void *buf, std::size_t n) {
    return src.read(src.ctx, buf, n) == n;
}

} // namespace

BmpStatus bmp_check_headers(const std::uint8_t hd[54], int want_width, int want_height,
                            BmpHead *head, int *table_entries, std::uint32_t *gap) {
    const std::uint8_t *ih = hd + 14;
    if (hd[0] != 'B' || hd[1] != 'M' || u32(ih) != 40) return BmpNotBmp;
    // The casts to signed make a top-down picture, stored with a negative height, fail the height
    // test below.
    const auto width = static_cast<std::int32_t>(u32(ih + 4));
    const auto height = static_cast<std::int32_t>(u32(ih + 8));
    const std::uint16_t planes = u16(ih + 12), bits = u16(ih + 14);
    if (planes != 1 || (bits != 4 && bits != 8) || u32(ih + 16) != 0 || height <= 0)
        return BmpUnsupported;
    if (width != want_width || height != want_height) return BmpWrongSize;
    const std::uint32_t full_table = 1u << bits;
    const std::uint32_t used = u32(ih + 32);
    // This bound keeps the table read in bmp_read_head within colors[256], and 4 * entries from
    // overflowing.
    if (used > full_table) return BmpBadColors;
    // Zero means a full table: 4 bits with used 0 gives 16 entries, 64 bytes of table.
    const std::uint32_t entries = used == 0 ? full_table : used;
    const std::uint32_t table_end = DIB_HEADERS + 4 * entries;
    const std::uint32_t offset = u32(hd + 10);
    // Also keeps offset - table_end below from wrapping round to a huge gap.
    if (offset < table_end) return BmpBadOffset;

    const int color_count = static_cast<int>(full_table);
    // *head is first written here, after every test, so a refused header leaves it untouched. The
    // count is that of the full table even when the file holds fewer entries.
    head->color_count = color_count;
    head->stride = dib_stride(static_cast<std::uint32_t>(width), bits);
    head->bit_size = head->stride * static_cast<std::uint32_t>(height);
    dib_info_header(&head->info, width, height, bits);
    dib_file_header(&head->file, color_count, head->bit_size);
    *table_entries = static_cast<int>(entries);
    *gap = offset - table_end;
    return BmpOk;
}

BmpStatus bmp_read_head(const BmpSource &src, int want_width, int want_height, BmpHead *head) {
    std::uint8_t hd[54];
    if (!read_exactly(src, hd, sizeof hd)) return BmpShort;
    int entries = 0;
    std::uint32_t gap = 0;
    const BmpStatus status = bmp_check_headers(hd, want_width, want_height, head, &entries, &gap);
    if (status != BmpOk) return status;
    // Clearing first makes the entries that the file lacks black.
    std::memset(head->colors, 0, sizeof head->colors);
    if (!read_exactly(src, head->colors, 4u * static_cast<unsigned>(entries))) return BmpShort;
    for (RGBQUAD &q : head->colors)
        q.rgbReserved = 0;
    std::uint8_t skip[512];
    while (gap > 0) {
        // There is no seek in BmpSource, so the gap is read and dropped in pieces: 1200 bytes go
        // as 512, 512 and 176.
        const std::size_t n = gap < sizeof skip ? gap : sizeof skip;
        if (!read_exactly(src, skip, n)) return BmpShort;
        gap -= static_cast<std::uint32_t>(n);
    }
    return BmpOk;
}

BmpStatus bmp_read_rows(const BmpSource &src, const BmpHead &head, std::uint8_t *bits,
                        std::uint8_t *row_buffer) {
    const std::uint32_t rows = static_cast<std::uint32_t>(head.info.biHeight);
    for (std::uint32_t r = 0; r < rows; ++r) {
        if (!read_exactly(src, row_buffer, head.stride)) return BmpShort;
        // Copied only once the row is complete. Rows keep the file's order, bottom row first, and
        // the widening to size_t comes before the multiplication.
        std::memcpy(bits + static_cast<std::size_t>(r) * head.stride, row_buffer, head.stride);
    }
    return BmpOk;
}
