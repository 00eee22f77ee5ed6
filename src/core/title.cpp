// disp_title: the title picture on grey, stretched into small targets, centred in large.
#include "core/zq11.h"

// Loads and deletes the bitmap on each call, and overwrites the shared lpRect, which must already
// be allocated.
void disp_title(HWND target) {
    hTitleBitmap = LoadBitmap(hInstance, "TITLE");
    GetClientRect(target, lpRect);
    int W = lpRect->right - lpRect->left;
    int H = lpRect->bottom - lpRect->top;
    HDC hdc = GetDC(target);
    HDC hdcMem = CreateCompatibleDC(hdc);
    SelectObject(hdcMem, hTitleBitmap);
    SetMapMode(hdcMem, GetMapMode(hdc));
    SelectObject(hdc, GetStockObject(GRAY_BRUSH));
    PatBlt(hdc, 0, 0, W, H, PATCOPY);
    // One short side is enough to stretch. A 400 by 300 target instead gets the picture unscaled
    // at 50, 50.
    if (W < 300 || H < 200)
        StretchBlt(hdc, 0, 0, W, H, hdcMem, 0, 0, 300, 200, SRCCOPY);
    else
        BitBlt(hdc, W / 2 - 150, H / 2 - 100, 300, 200, hdcMem, 0, 0, SRCCOPY);
    // The memory DC goes first, because a bitmap still selected into a DC cannot be deleted.
    DeleteDC(hdcMem);
    ReleaseDC(target, hdc);
    DeleteObject(hTitleBitmap);
}
