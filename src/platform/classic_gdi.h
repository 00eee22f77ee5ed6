// Drawing half of the classic interface: device contexts, logical palettes, bitmaps,
// system facts and far-heap blocks. Free of any toolkit, so it builds and tests headless.
#pragma once

#include "platform/classic_types.h"

// Declared after the packing ends, so it has natural alignment and is not a file layout. The
// 16-bit fields hold sizes up to 32767.
struct BITMAP {
    std::int16_t bmType;
    std::int16_t bmWidth;
    std::int16_t bmHeight;
    std::int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void *bmBits;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// Red goes in the lowest byte, the reverse of RGBQUAD's order in memory: RGB(1, 2, 3) is
// 0x00030201.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
// The 1 in the top byte marks the value as a palette index instead of a colour, so entry 5 is
// 0x01000005. GetRValue and its companions would return bytes of the index from it, not colour
// channels.
constexpr COLORREF PALETTEINDEX(WORD i) {
    return 0x01000000u | i;
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>(c >> 8);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>(c >> 16);
}

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD CBM_INIT = 4;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr int MM_TEXT = 1;

constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
              NULL_BRUSH = 5, DEFAULT_PALETTE = 15;

// GetDeviceCaps indices and values.
constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24,
              RASTERCAPS = 38, SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108;
constexpr int RC_PALETTE = 0x0100;

// GetWinFlags bits.
constexpr DWORD WF_PMODE = 0x0001, WF_CPU286 = 0x0002, WF_CPU386 = 0x0004, WF_CPU486 = 0x0008,
                WF_STANDARD = 0x0010, WF_ENHANCED = 0x0020, WF_80x87 = 0x0400;

// Device contexts.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT *ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT *ps);
HDC CreateCompatibleDC(HDC hdc);
// For contexts from CreateCompatibleDC; those from GetDC go back through ReleaseDC. disp_paldisp
// deletes the memory context before the bitmap selected into it, since a bitmap should not be
// deleted while still selected.
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
BOOL DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int which);
int GetObject(HGDIOBJ obj, int size, void *out);
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL DPtoLP(HDC hdc, POINT *pts, int count);
int GetDeviceCaps(HDC hdc, int index);
DWORD GetWinFlags();

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE *lp);
// Returns the palette selected before, which the caller puts back before deleting its own.
// Selecting alone does not map the colours; RealizePalette must follow before drawing.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL force_background);
UINT RealizePalette(HDC hdc);
int UpdateColors(HDC hdc);

// Pixels and blocks.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                       const BITMAPINFO *info, UINT usage);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL InvertRect(HDC hdc, const RECT *rect);
BOOL FillRect(HDC hdc, const RECT *rect, HBRUSH brush);
void SetRect(RECT *rect, int left, int top, int right, int bottom);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

// Window geometry the drawing half needs (the windowing half keeps it in step).
BOOL GetClientRect(HWND hwnd, RECT *rect);
void InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT *rect);

// Far heap: blocks of any size, addressed byte by byte.
void *farmalloc(unsigned long bytes);
// disp_paldisp frees both its blocks even when an allocation failed, so a null block has to be
// accepted here.
void farfree(void *block);

// Resources embedded in the executable, found by kind and name.
const BYTE *FindResourceData(LPCSTR kind, LPCSTR name, std::size_t *size);
