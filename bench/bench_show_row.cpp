// The window thread's share of a row of the drawing pass besides taking it: a 1600-pixel row
// of palette-index references set pixel by pixel through a context got for the row, as zqmain
// shows it, on a 1600 x 1200 client surface. Time per row.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/bare_window.h"

namespace {

void BM_ShowRow(benchmark::State &state) {
    constexpr int WIDTH = 1600, HEIGHT = 1200;
    HWND win = bare_window(WIDTH, HEIGHT);
    std::vector<std::uint8_t> store(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto *lp = reinterpret_cast<LOGPALETTE *>(store.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    HPALETTE palette = CreatePalette(lp);
    std::vector<DWORD> rec(WIDTH);
    for (int i = 0; i < WIDTH; ++i)
        rec[i] = 0x01000000u | static_cast<DWORD>(i * 7 % 256);
    int row = HEIGHT;
    for (auto _ : state) {
        HDC hdc = GetDC(win);
        SelectPalette(hdc, palette, FALSE);
        RealizePalette(hdc);
        for (int i = 0; i < WIDTH; ++i)
            SetPixel(hdc, i, row - 1, rec[i]);
        ReleaseDC(win, hdc);
        if (--row == 0) row = HEIGHT;
    }
    DeleteObject(palette);
    drop_window(win);
}

} // namespace

BENCHMARK(BM_ShowRow)->Unit(benchmark::kMicrosecond);
