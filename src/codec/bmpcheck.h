// The companion BMP of a drawing as the program accepts it: an uncompressed 4- or 8-bit
// bottom-up picture with the "BM" signature, one plane, a 40-byte header and the size of
// its parameter file. Pure: the bytes come through a read function, from a file or memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classic_records.h"

// Reads up to n bytes into buf; returns how many it read (fewer at the end of the data).
struct BmpSource {
    std::size_t (*read)(void *ctx, void *buf, std::size_t n);
    void *ctx;
};

// What was found; anything but BmpOk refuses the file.
enum BmpStatus {
    BmpOk,
    BmpShort,       // fewer bytes than the headers, the colour table or the rows need
    BmpNotBmp,      // no "BM" signature, or an information header of another size
    BmpUnsupported, // planes, bit count, compression or a height that is not positive
    BmpWrongSize,   // width and height are not the parameter file's
    BmpBadColors,   // colours-used beyond 2^bit count
    BmpBadOffset,   // the bits start inside the headers or the colour table
};

// The headers and colour table of an accepted file, in the canonical form the program keeps:
// bits right after a full colour table of 2^bit count entries (entries the file lacks are
// black), reserved fields, image size, resolutions and colour counts 0.
struct BmpHead {
    BITMAPINFOHEADER info;
    RGBQUAD colors[256];
    BITMAPFILEHEADER file;  // packed: copy its fields out before taking references
    int color_count;        // 16 or 256
    std::uint32_t stride;   // bytes per row
    std::uint32_t bit_size; // stride × height
};

// Checks the 54 header bytes against the profile and the wanted size; on BmpOk fills the
// fields of *head that the headers give (not yet the colour table) and *table_entries, the
// number of colour-table entries the file holds, and *gap, the bytes between the table and
// the bits.
BmpStatus bmp_check_headers(const std::uint8_t headers[54], int want_width, int want_height,
                            BmpHead *head, int *table_entries, std::uint32_t *gap);

// Reads and checks the headers, the colour table and the gap before the bits.
BmpStatus bmp_read_head(const BmpSource &src, int want_width, int want_height, BmpHead *head);

// Reads the rows that follow into bits (head.bit_size bytes), one row at a time through
// row_buffer (at least head.stride bytes). BmpShort when a row is incomplete; bits are then
// partly written and must not be used.
BmpStatus bmp_read_rows(const BmpSource &src, const BmpHead &head, std::uint8_t *bits,
                        std::uint8_t *row_buffer);
