// Layouts of the in-memory bitmap: strides, sizes, headers, colour tables, row packing
// and the default palettes. Pure; the GUI's Save and the renderer write these same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classic_records.h"

// Bytes of the file and information headers before the colour table.
constexpr std::uint32_t DIB_HEADERS = 54;

constexpr int dib_bit_count(int color_flag) {
    return color_flag == 16 ? 4 : 8;
}

// ((width · bit count + 31) div 32) · 4, unsigned 32-bit.
constexpr std::uint32_t dib_stride(std::uint32_t width, std::uint32_t bit_count) {
    return (width * bit_count + 31) / 32 * 4;
}
constexpr std::uint32_t dib_bits_offset(int color_flag) {
    return DIB_HEADERS + 4u * static_cast<std::uint32_t>(color_flag);
}
constexpr std::uint32_t dib_total_size(int color_flag, std::uint32_t bit_size) {
    return dib_bits_offset(color_flag) + bit_size;
}

// File header: "BM", total size, reserved 0, bits offset.
void dib_file_header(BITMAPFILEHEADER *fh, int color_flag, std::uint32_t bit_size);
// Information header: size 40, the picture size, 1 plane, the bit count, everything else 0.
void dib_info_header(BITMAPINFOHEADER *ih, std::int32_t width, std::int32_t height, int bit_count);
// Colour table entries 0 .. count-1 from a palette's entries, as blue, green, red, 0.
void dib_color_table(RGBQUAD *table, const PALETTEENTRY *entries, int count);

// Packs one row of pixel records into BMP row bytes (the index's low byte at 8 bits,
// left pixel in the high nibble at 4 bits, 0 in the low nibble of an odd row's last byte).
// Writes the data bytes only (not the padding); returns how many.
std::size_t dib_pack_row(const std::uint32_t *rec, unsigned count, int bit_count,
                         std::uint8_t *dst);

// The default palettes: 16 entries by the bit rule, 256 entries by the ramps; flags 4.
void dib_default_palette16(PALETTEENTRY *entries);
void dib_default_palette256(PALETTEENTRY *entries);
