/*
 * Builds the parts of a BMP image in memory: headers, colour table, packed rows and default
 * colours. The functions share no state and write only into memory the caller supplies, which must
 * be large enough. The number of colours ties the parts together, since it sets the table's length
 * and so where the pixels start.
 */
#include "engine/dib.h"

#include <cstdlib>

// bit_size counts the pixel bytes alone; for 256 colours they start at 54 + 1024 = 1078.
void dib_file_header(BITMAPFILEHEADER *fh, int color_flag, std::uint32_t bit_size) {
    fh->bfType = 0x4D42; // "BM"
    fh->bfSize = dib_total_size(color_flag, bit_size);
    fh->bfReserved1 = 0;
    fh->bfReserved2 = 0;
    fh->bfOffBits = dib_bits_offset(color_flag);
}

void dib_info_header(BITMAPINFOHEADER *ih, std::int32_t width, std::int32_t height, int bit_count) {
    ih->biSize = sizeof(BITMAPINFOHEADER);
    ih->biWidth = width;
    ih->biHeight = height; // positive: rows bottom-up
    ih->biPlanes = 1;
    ih->biBitCount = static_cast<WORD>(bit_count);
    ih->biCompression = BI_RGB;
    ih->biSizeImage = 0;
    ih->biXPelsPerMeter = 0;
    ih->biYPelsPerMeter = 0;
    // Zero means a full table, 16 entries at 4 bits and 256 at 8.
    ih->biClrUsed = 0;
    ih->biClrImportant = 0;
}

void dib_color_table(RGBQUAD *table, const PALETTEENTRY *entries, int count) {
    for (int i = 0; i < count; ++i) {
        table[i].rgbBlue = entries[i].peBlue;
        table[i].rgbGreen = entries[i].peGreen;
        table[i].rgbRed = entries[i].peRed;
        table[i].rgbReserved = 0;
    }
}

std::size_t dib_pack_row(const std::uint32_t *rec, unsigned count, int bit_count,
                         std::uint8_t *dst) {
    if (bit_count != 4) {
        for (unsigned i = 0; i < count; ++i)
            dst[i] = static_cast<std::uint8_t>(rec[i]);
        return count;
    }
    std::size_t n = 0;
    // Records with indexes 3, 10, 5 become the bytes 0x3A, 0x50.
    for (unsigned i = 0; i < count; i += 2) {
        std::uint32_t left = rec[i] & 0x0F;
        std::uint32_t right = i + 1 < count ? rec[i + 1] & 0x0F : 0;
        dst[n++] = static_cast<std::uint8_t>(left << 4 | right);
    }
    return n;
}

void dib_default_palette16(PALETTEENTRY *entries) {
    for (int n = 0; n < 16; ++n) {
        // Bit 3 selects the brightness: entry 1 is red 128, entry 9 red 255.
        BYTE on = (n & 8) ? 255 : 128;
        PALETTEENTRY &e = entries[n];
        e.peRed = (n & 1) ? on : 0;
        e.peGreen = (n & 2) ? on : 0;
        e.peBlue = (n & 4) ? on : 0;
        e.peFlags = PC_NOCOLLAPSE;
    }
    // Without it 8 would be black, a second entry 0.
    entries[8].peRed = entries[8].peGreen = entries[8].peBlue = 192;
}

// One channel of the ramps: full for 36 entries either side of its peak k, falling by 6 per
// entry over the next 36, then flat at 39.
static BYTE ramp(int n, int k) {
    // For k = 72, entry 120 gives 48 - 36 = 12 and so 183.
    int d = std::abs(n - k) - 36;
    d = d < 0 ? 0 : d > 36 ? 36 : d;
    return static_cast<BYTE>(255 - 6 * d);
}

void dib_default_palette256(PALETTEENTRY *entries) {
    for (int n = 0; n < 256; ++n) {
        // The peaks lie 36 apart, so at entry 108 all three channels are full, giving white.
        entries[n].peRed = ramp(n, 72);
        entries[n].peGreen = ramp(n, 144);
        entries[n].peBlue = ramp(n, 108);
        entries[n].peFlags = PC_NOCOLLAPSE;
    }
}
