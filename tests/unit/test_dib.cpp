/*
 * Pins down the byte layout of Windows bitmaps: row strides, size totals, both headers, the colour
 * table, packed pixel rows and the two default palettes. Sizes build on each other: the stride
 * times the height gives the pixel size, which together with the colour mode gives the file total
 * and the offset of the pixels. Header and table tests compare raw memory against hand-written
 * bytes, after filling the output with 0xAA so that a byte left unwritten shows up. Row packing
 * takes its input as records made by zq_record, not as bare indices.
 */
#include "engine/dib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/zq11sub.h"

namespace {

struct StrideCase {
    std::uint32_t width, bits, stride;
};

TEST(DibStride, RoundsRowsUpToWholeWords) {
    // A row is rounded up to a multiple of 32 bits. Nine pixels of 4 bits make 36 bits, so two
    // words and 8 bytes, while seven make 28 bits and fit in 4 bytes. 398 pixels of 4 bits need
    // 199 bytes and get 200.
    const StrideCase cases[] = {
        {1, 4, 4},     {1, 8, 4},     {5, 4, 4},     {5, 8, 8},         {7, 4, 4},
        {7, 8, 8},     {8, 4, 4},     {8, 8, 8},     {9, 4, 8},         {9, 8, 12},
        {398, 4, 200}, {398, 8, 400}, {400, 4, 200}, {32767, 8, 32768}, {32767, 4, 16384},
    };
    for (const StrideCase &c : cases)
        EXPECT_EQ(dib_stride(c.width, c.bits), c.stride) << c.width << " at " << c.bits;
}

TEST(DibSizes, BitCountFollowsColourMode) {
    EXPECT_EQ(dib_bit_count(16), 4);
    EXPECT_EQ(dib_bit_count(256), 8);
}

struct SizeCase {
    std::uint32_t width, height;
    int color_flag;
    std::uint32_t bit_size, total, offset;
};

TEST(DibSizes, TotalsAndOffsets) {
    // The offset is 14 bytes of file header, 40 of info header and 4 per colour: 14 + 40 + 64 =
    // 118 for 16 colours, 14 + 40 + 1024 = 1078 for 256. The total adds the pixel bytes, as in
    // 307200 + 1078 = 308278.
    const SizeCase cases[] = {
        {640, 480, 256, 307200, 308278, 1078},
        {400, 300, 16, 60000, 60118, 118},
        {1, 1, 16, 4, 122, 118},
        {1, 1, 256, 4, 1082, 1078},
        // The renderer's largest picture still fits 32 bits.
        {32767, 32767, 256, 1073709056u, 1073710134u, 1078},
    };
    for (const SizeCase &c : cases) {
        std::uint32_t bit_size = dib_stride(c.width, dib_bit_count(c.color_flag)) * c.height;
        EXPECT_EQ(bit_size, c.bit_size) << c.width << "x" << c.height;
        EXPECT_EQ(dib_total_size(c.color_flag, bit_size), c.total);
        EXPECT_EQ(dib_bits_offset(c.color_flag), c.offset);
    }
}

TEST(DibHeaders, FileHeaderBytes) {
    BITMAPFILEHEADER fh;
    std::memset(&fh, 0xAA, sizeof fh);
    dib_file_header(&fh, 16, 60000);
    // The total is 60000 + 118 = 60118, or 0xEAD6, stored low byte first right after the two
    // letters. Padding inside the structure would shift it and fail the comparison.
    const std::uint8_t expected[14] = {'B', 'M', 0xD6, 0xEA, 0x00, 0x00, 0, 0, 0, 0, 118, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&fh, expected, sizeof expected), 0);
}

TEST(DibHeaders, InfoHeaderBytes) {
    BITMAPINFOHEADER ih;
    std::memset(&ih, 0xAA, sizeof ih);
    dib_info_header(&ih, 640, 480, 8);
    // 640 is 0x0280 and 480 is 0x01E0, both low byte first. The 24 bytes without an initialiser
    // are zero, so compression, image size and colour counts must be written as 0 and not left at
    // 0xAA.
    std::uint8_t expected[40] = {40, 0, 0, 0, 0x80, 0x02, 0, 0, 0xE0, 0x01, 0, 0, 1, 0, 8, 0};
    EXPECT_EQ(std::memcmp(&ih, expected, sizeof expected), 0);
}

TEST(DibColorTable, StoresBlueGreenRedZero) {
    // The flags 4 and 7 are nonzero on purpose: copying them into the reserved fourth byte would
    // fail, and unequal channels reveal a swapped red and blue.
    const PALETTEENTRY entries[2] = {{1, 2, 3, 4}, {250, 251, 252, 7}};
    RGBQUAD table[3];
    std::memset(table, 0xAA, sizeof table);
    dib_color_table(table, entries, 2);
    const std::uint8_t expected[8] = {3, 2, 1, 0, 252, 251, 250, 0};
    EXPECT_EQ(std::memcmp(table, expected, sizeof expected), 0);
    EXPECT_EQ(table[2].rgbBlue, 0xAA) << "entries beyond the count are not touched";
}

std::vector<std::uint32_t> records(std::initializer_list<std::uint32_t> indices) {
    std::vector<std::uint32_t> rec;
    for (std::uint32_t i : indices)
        rec.push_back(zq_record(i));
    return rec;
}

TEST(DibPackRow, FourBitsLeftPixelHigh) {
    std::vector<std::uint32_t> rec = records({1, 2, 3, 15, 9});
    // The buffer is larger than the row, so the byte after the packed pixels can be checked as
    // well.
    std::uint8_t out[8];
    std::memset(out, 0xAA, sizeof out);
    // The result counts packed bytes without padding: five pixels of 4 bits take 3 bytes, although
    // the stride of such a row is 4.
    ASSERT_EQ(dib_pack_row(rec.data(), 5, 4, out), 3u);
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x3F);
    EXPECT_EQ(out[2], 0x90) << "odd width: low nibble of the last byte is 0";
    EXPECT_EQ(out[3], 0xAA) << "padding is the caller's";
}

TEST(DibPackRow, FourBitsEvenWidth) {
    std::vector<std::uint32_t> rec = records({0, 15, 8, 7});
    std::uint8_t out[2];
    ASSERT_EQ(dib_pack_row(rec.data(), 4, 4, out), 2u);
    EXPECT_EQ(out[0], 0x0F);
    EXPECT_EQ(out[1], 0x87);
}

TEST(DibPackRow, EightBitsTakeIndexLowByte) {
    std::vector<std::uint32_t> rec = records({0, 1, 44, 255});
    std::uint8_t out[4];
    ASSERT_EQ(dib_pack_row(rec.data(), 4, 8, out), 4u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 44);
    EXPECT_EQ(out[3], 255);
}

TEST(DibPackRow, SinglePixel) {
    std::vector<std::uint32_t> rec = records({5});
    // The one byte serves both calls. The second has to overwrite it: merging 5 into the earlier
    // 0x50 would give 0x55.
    std::uint8_t out[1];
    ASSERT_EQ(dib_pack_row(rec.data(), 1, 4, out), 1u);
    EXPECT_EQ(out[0], 0x50);
    ASSERT_EQ(dib_pack_row(rec.data(), 1, 8, out), 1u);
    EXPECT_EQ(out[0], 5);
}

// The channels are int rather than BYTE so that computed values such as 39 + 6 * n can stand in a
// braced list without a narrowing error.
struct Rgb {
    int n, r, g, b;
};

// Compares the colour channels only, leaving peFlags to the callers. The entry number is used
// unchecked, so it must lie inside the caller's array.
void expect_entries(const PALETTEENTRY *entries, std::initializer_list<Rgb> rows) {
    for (const Rgb &e : rows) {
        EXPECT_EQ(entries[e.n].peRed, e.r) << "entry " << e.n;
        EXPECT_EQ(entries[e.n].peGreen, e.g) << "entry " << e.n;
        EXPECT_EQ(entries[e.n].peBlue, e.b) << "entry " << e.n;
    }
}

TEST(DibDefaultPalette, SixteenColours) {
    PALETTEENTRY p[16];
    dib_default_palette16(p);
    // Apart from the two greys 7 and 8, the low three bits of the number switch on red, green and
    // blue, at 128 below 8 and at 255 above. Entry 11 is 8 + 3, so red and green at 255.
    expect_entries(p, {{0, 0, 0, 0},
                       {1, 128, 0, 0},
                       {2, 0, 128, 0},
                       {3, 128, 128, 0},
                       {4, 0, 0, 128},
                       {5, 128, 0, 128},
                       {6, 0, 128, 128},
                       {7, 128, 128, 128},
                       {8, 192, 192, 192},
                       {9, 255, 0, 0},
                       {10, 0, 255, 0},
                       {11, 255, 255, 0},
                       {12, 0, 0, 255},
                       {13, 255, 0, 255},
                       {14, 0, 255, 255},
                       {15, 255, 255, 255}});
    for (const PALETTEENTRY &e : p)
        EXPECT_EQ(e.peFlags, PC_NOCOLLAPSE);
}

TEST(DibDefaultPalette, TwoHundredFiftySixColoursTellingRows) {
    PALETTEENTRY p[256];
    dib_default_palette256(p);
    expect_entries(p, {{0, 39, 39, 39},
                       {1, 45, 39, 39},
                       {36, 255, 39, 39},
                       {37, 255, 39, 45},
                       {72, 255, 39, 255},
                       {108, 255, 255, 255},
                       {144, 39, 255, 255},
                       {180, 39, 255, 39},
                       {215, 39, 45, 39}});
    // The ramps use up entries 0 to 215; the remaining 40 repeat the dark grey of entry 0.
    for (int n = 216; n < 256; ++n)
        expect_entries(p, {{n, 39, 39, 39}});
    for (const PALETTEENTRY &e : p) {
        EXPECT_EQ(e.peFlags, PC_NOCOLLAPSE);
        EXPECT_FALSE(e.peRed == 0 && e.peGreen == 0 && e.peBlue == 0);
    }
}

// The ramps table, row by row: each segment is linear in n.
TEST(DibDefaultPalette, TwoHundredFiftySixColoursRamps) {
    PALETTEENTRY p[256];
    dib_default_palette256(p);
    // Each ramp moves one channel by 36 steps of 6, which is 216, exactly the way from 39 to 255.
    // The loops share their end entries, so a corner such as 36 is checked against both
    // neighbouring ramps.
    for (int n = 0; n <= 36; ++n)
        expect_entries(p, {{n, 39 + 6 * n, 39, 39}});
    for (int n = 36; n <= 72; ++n)
        expect_entries(p, {{n, 255, 39, 39 + 6 * (n - 36)}});
    for (int n = 72; n <= 108; ++n)
        expect_entries(p, {{n, 255, 39 + 6 * (n - 72), 255}});
    for (int n = 108; n <= 144; ++n)
        expect_entries(p, {{n, 255 - 6 * (n - 108), 255, 255}});
    for (int n = 144; n <= 180; ++n)
        expect_entries(p, {{n, 39, 255, 255 - 6 * (n - 144)}});
    // Running on to 216 shows that the last ramp ends in the grey filler: 255 - 6 * 36 = 39.
    for (int n = 180; n <= 216; ++n)
        expect_entries(p, {{n, 39, 255 - 6 * (n - 180), 39}});
}

} // namespace
