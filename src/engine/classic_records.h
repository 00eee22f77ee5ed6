// The classic record types as they lie in files and in the layer's calls: sized integers,
// bitmap headers, colour-table and palette entries, points and rectangles. Pure layouts, so
// the engine, the codecs and the platform layer share them without one including another.
#pragma once

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;

#pragma pack(push, 1)
struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(PALETTEENTRY) == 4 && sizeof(RGBQUAD) == 4);

// Field values: a palette entry that never shares a system colour; uncompressed rows.
constexpr BYTE PC_NOCOLLAPSE = 0x04;
constexpr DWORD BI_RGB = 0;

using LPLOGPALETTE = LOGPALETTE *;
using LPBITMAPINFO = BITMAPINFO *;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER *;

struct POINT {
    std::int16_t x, y;
};
struct RECT {
    std::int16_t left, top, right, bottom;
};
using LPRECT = RECT *;
