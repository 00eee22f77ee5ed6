// disp_paldisp: the working copy as a 256 × 50 swatch strip, drawn with a palette of its own.
#include <cstring>

#include "core/zq11.h"
#include "engine/dib.h"

namespace {
constexpr int STRIP_W = 256, STRIP_H = 50;

// Every row alike: at 8 bits byte x is entry x; at 4 bits both pixels of byte k are
// entry k / 8, so 16 blocks of 16 pixels.
void strip_pixels(BYTE *bits, int count) {
    const DWORD stride = dib_stride(STRIP_W, static_cast<DWORD>(dib_bit_count(count)));
    for (int row = 0; row < STRIP_H; ++row) {
        BYTE *p = bits + stride * static_cast<DWORD>(row);
        for (DWORD k = 0; k < stride; ++k)
            p[k] = count == 16 ? static_cast<BYTE>(k / 8 * 17) : static_cast<BYTE>(k);
    }
}
} // namespace

void disp_paldisp(HWND control, int count) {
    pal_flag = 1;
    HDC hdc = GetDC(control);
    GetClientRect(control, lpRect);
    const int width = lpRect->right - lpRect->left;
    const int height = lpRect->bottom - lpRect->top;

    const int bits = dib_bit_count(count);
    LPbmipal = static_cast<BITMAPINFO *>(farmalloc(sizeof(BITMAPINFOHEADER) + 4ul * 256));
    LPBitspal = static_cast<BYTE *>(farmalloc(dib_stride(STRIP_W, bits) * STRIP_H));
    hpalettepal = CreatePalette(Palettepal);
    // Without any of its pieces the strip is not drawn; the control keeps what it showed.
    if (LPbmipal && LPBitspal && hpalettepal) {
        dib_info_header(&LPbmipal->bmiHeader, STRIP_W, STRIP_H, bits);
        dib_color_table(LPbmipal->bmiColors, Palettepal->palPalEntry, count);
        strip_pixels(LPBitspal, count);
        HPALETTE old = SelectPalette(hdc, hpalettepal, FALSE);
        RealizePalette(hdc);
        hBitmap = CreateDIBitmap(hdc, &LPbmipal->bmiHeader, CBM_INIT, LPBitspal, LPbmipal,
                                 DIB_RGB_COLORS);
        HDC hdcMem = CreateCompatibleDC(hdc);
        SelectObject(hdcMem, hBitmap);
        SetMapMode(hdcMem, GetMapMode(hdc));
        GetObject(hBitmap, sizeof bm, &bm);
        BitBlt(hdc, width / 2 - 128, height / 2 - 25, bm.bmWidth, bm.bmHeight, hdcMem, 0, 0,
               SRCCOPY);
        DeleteDC(hdcMem);
        DeleteObject(hBitmap);
        SelectPalette(hdc, old, FALSE);
    }
    ReleaseDC(control, hdc);
    if (hpalettepal) DeleteObject(hpalettepal);
    farfree(LPbmipal);
    farfree(LPBitspal);
    pal_flag = 0;
}
