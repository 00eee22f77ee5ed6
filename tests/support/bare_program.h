// The program-wide state the drawing pass needs, as start-up leaves it, on a bare window in
// 256 colours; the picture's size is the caller's.
#pragma once

#include <cstring>

#include "core/zq11.h"
#include "engine/dib.h"
#include "support/bare_window.h"

inline void bare_program(int width, int height) {
    hwnd = bare_window(width, height);
    palette_init();
    color_flag = 256;
    Palette = Palette256;
    hpalette = CreatePalette(Palette);
    LPbmi = static_cast<BITMAPINFO *>(farmalloc(BITMAPINFO_BYTES));
    std::memset(LPbmi, 0, BITMAPINFO_BYTES);
    LPbmpheader = static_cast<BITMAPFILEHEADER *>(farmalloc(BMP_FILE_HEADER_BYTES));
    dib_info_header(&LPbmi->bmiHeader, 1, 1, 8);
    dib_file_header(LPbmpheader, 256, 4);
    lpbits = static_cast<DWORD *>(farmalloc(ROW_BUFFER_BYTES));
    threads = 0;
    nHPos = nVPos = 0;
    complete = 1;
}

inline void drop_program() {
    zq_stop();
    threads = 0;
    farfree(LPBits);
    LPBits = nullptr;
    farfree(LPbmi);
    farfree(LPbmpheader);
    farfree(lpbits);
    farfree(Palette16);
    farfree(Palette256);
    DeleteObject(hpalette);
    hpalette = HPALETTE();
    drop_window(hwnd);
}
