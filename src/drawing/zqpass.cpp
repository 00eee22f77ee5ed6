// The drawing pass: zq_start arms it, zqmain computes, shows and stores one row.
#include <cstring>

#include "core/zq11.h"
#include "engine/dib.h"
#include "engine/view.h"

void zq_start() {
    zq_cancel();
    BITMAPINFOHEADER &ih = LPbmi->bmiHeader;
    ih.biBitCount = static_cast<WORD>(dib_bit_count(color_flag));
    palette_dib();
    bit_size =
        dib_stride(static_cast<DWORD>(ih.biWidth), ih.biBitCount) * static_cast<DWORD>(ih.biHeight);
    LPbmpheader->bfSize = dib_total_size(color_flag, bit_size);
    LPbmpheader->bfOffBits = dib_bits_offset(color_flag);

    if (LPBits) farfree(LPBits);
    LPBits = static_cast<BYTE *>(farmalloc(bit_size));
    if (LPBits)
        std::memset(LPBits, 0, bit_size);
    else
        MessageBox(hwnd, "画像を記憶することが出来ません。", "Quazel", MB_ICONEXCLAMATION | MB_OK);

    // A size outside the row buffer or the view mapping's domain starts no rows.
    if (comp_x < 1 || comp_y < 1 || comp_x > ZQ_MAX_SIZE || comp_y > ZQ_MAX_SIZE) {
        complete = 1;
        return;
    }
    const ZqPass pass =
        zq_pass(ZqDrawing{cx, cy, w, ca, cb, zq_flag, comp_x, comp_y, max_count, color_flag});
    sx = pass.view.sx;
    h = pass.view.h;
    xx = pass.view.xx;
    isx = pass.row.isx;
    ixx = pass.row.ixx;
    ia = pass.row.ia;
    ib = pass.row.ib;

    complete = 0;
    cj = comp_y;
    preset = 0;
    set = 0;
}

void zqmain() {
    HDC hdc = GetDC(hwnd);
    SelectPalette(hdc, hpalette, FALSE);
    RealizePalette(hdc);

    DrawZQ();

    for (ci = 0; ci < comp_x; ++ci)
        SetPixel(hdc, ci - nHPos, cj - 1 - nVPos, lpbits[ci]);

    // Without a pixel block the row is only shown; a row that would not fit the block
    // (sizes changed behind the pass's back) is not stored either.
    int bits = LPbmi->bmiHeader.biBitCount;
    DWORD bytes = (static_cast<DWORD>(comp_x) * bits + 7) / 8;
    if (LPBits && set + bytes <= bit_size)
        dib_pack_row(lpbits, static_cast<unsigned>(comp_x), bits, LPBits + set);
    set = (set + bytes + 3) / 4 * 4;

    ReleaseDC(hwnd, hdc);
}
