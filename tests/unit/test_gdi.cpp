/*
 * Draws through device contexts into small windows and bitmaps and reads the pixels back, and also
 * checks handles, palettes, painting and the test controls for machine facts, memory and message
 * boxes. The usual path is a bare_window, a context from GetDC, an object selected into it, a
 * drawing call and then client_pixel. Colours come in two orders: RGB() keeps red in the lowest
 * byte, while client_pixel returns red in the highest of its three. Hooks and overrides are shared
 * by the whole process, so a test that sets one also puts it back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/testapi.h"
#include "support/bare_window.h"

using quazel_test::client_pixel;

namespace {

// BITMAPINFO declares a single colour after its header; this layout gives the cast pointer room
// for the full table of an 8-bit picture. A 4-bit picture uses the first 16 entries.
struct Dib8 {
    BITMAPINFOHEADER ih{};
    RGBQUAD table[256]{};
};

// A bottom-up DIB of w × h with the given bit count whose pixel (x, y from the top) has
// index f(x, y); colour i of the table is (r = i, g = 255 - i, b = 7).
template <class F>
std::vector<std::uint8_t> make_dib(BITMAPINFO *info, int w, int h, int bits, F f) {
    // A positive height means that the bottom row comes first in memory, and a colour count of 0
    // means the full table for the bit count.
    info->bmiHeader = BITMAPINFOHEADER{40, w, h, 1, static_cast<WORD>(bits), 0, 0, 0, 0, 0, 0};
    RGBQUAD *t = info->bmiColors;
    // RGBQUAD stores blue first, so colour 1 is written as 7, 254, 1.
    for (int i = 0; i < (1 << bits); ++i)
        t[i] = RGBQUAD{7, static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
    // Rows are padded to a multiple of four bytes: 7 pixels take 4 bytes at 4 bits, (28 + 31) / 32
    // * 4, and 8 bytes at 8 bits.
    std::uint32_t stride = (static_cast<std::uint32_t>(w) * bits + 31) / 32 * 4;
    // The zeros matter for 4-bit pictures, whose pixels are combined into their bytes with OR
    // below.
    std::vector<std::uint8_t> px(stride * h, 0);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            std::uint8_t *row = px.data() + (h - 1 - yy) * stride;
            unsigned i = f(xx, yy);
            // At 4 bits two pixels share a byte, and the left one, with even x, takes the high
            // half.
            if (bits == 8)
                row[xx] = static_cast<std::uint8_t>(i);
            else
                row[xx / 2] |= static_cast<std::uint8_t>(xx & 1 ? i : i << 4);
        }
    return px;
}

// The table's colour in the order client_pixel returns: index 1 gives 0x01FE07.
std::uint32_t table_rgb(unsigned i) {
    return (i << 16) | ((255 - i) << 8) | 7;
}

// The result points into store, so store must outlive its use and must not be refilled while the
// pointer is needed. Entry i is (3i, i, 200), which makes entry 5 (15, 5, 200); red fits its byte
// up to entry 85.
LOGPALETTE *make_palette(std::vector<std::uint8_t> &store, int n) {
    // Four bytes hold the version and the count, and four more hold each entry.
    store.assign(4 + 4 * n, 0);
    auto *lp = reinterpret_cast<LOGPALETTE *>(store.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(n);
    PALETTEENTRY *e = lp->palPalEntry;
    for (int i = 0; i < n; ++i)
        e[i] = PALETTEENTRY{static_cast<BYTE>(i * 3), static_cast<BYTE>(i), 200, PC_NOCOLLAPSE};
    return lp;
}

} // namespace

TEST(Handles, StaleAndWrongKindHandlesAreRefused) {
    HWND win = bare_window(10, 10);
    std::vector<std::uint8_t> store;
    HPALETTE pal = CreatePalette(make_palette(store, 4));
    ASSERT_TRUE(pal);
    // The palette's value taken for another kind is refused.
    EXPECT_FALSE(GetDC(HWND(static_cast<WORD>(pal))));
    EXPECT_EQ(GetObject(HGDIOBJ(HBITMAP(static_cast<WORD>(pal))), sizeof(BITMAP), nullptr), 0);
    HDC dc = GetDC(win);
    ASSERT_TRUE(dc);
    EXPECT_TRUE(SelectPalette(dc, pal, FALSE));
    // Deleting succeeds although the palette is still selected into the context; the old handle
    // value must then be refused.
    ASSERT_TRUE(DeleteObject(pal));
    EXPECT_FALSE(SelectPalette(dc, pal, FALSE)); // stale
    EXPECT_EQ(ReleaseDC(win, dc), 1);
    EXPECT_EQ(ReleaseDC(win, dc), 0); // released twice
    drop_window(win);
    EXPECT_FALSE(GetDC(win));
}

// Handing out the slot freed last would give b again for c, and a stale copy of b would then name
// a live palette.
TEST(Handles, ReusedOldestFreeFirst) {
    std::vector<std::uint8_t> store;
    LOGPALETTE *lp = make_palette(store, 2);
    HPALETTE a = CreatePalette(lp), b = CreatePalette(lp);
    DeleteObject(a);
    DeleteObject(b);
    // Neither freed handle comes back while older free slots remain.
    HPALETTE c = CreatePalette(lp);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    DeleteObject(c);
}

TEST(Pixels, PaletteIndexReferencePaintsTheSelectedPalettesEntry) {
    HWND win = bare_window(8, 4);
    std::vector<std::uint8_t> store;
    HPALETTE pal = CreatePalette(make_palette(store, 16));
    HDC dc = GetDC(win);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    // The top byte 0x01 makes the low part an index into the selected palette. SetPixel returns
    // the colour it painted.
    EXPECT_EQ(SetPixel(dc, 1, 2, 0x01000005), RGB(15, 5, 200));
    EXPECT_EQ(client_pixel(win, 1, 2), 0x0F05C8u);
    SetPixel(dc, 2, 2, 0x01000040); // beyond the palette: entry 0
    EXPECT_EQ(client_pixel(win, 2, 2), 0x0000C8u);
    SetPixel(dc, 3, 2, RGB(1, 2, 3));
    EXPECT_EQ(client_pixel(win, 3, 2), 0x010203u);
    // The window is 8 pixels wide, so x = 8 is the first column outside; all bits set reports that
    // nothing was painted.
    EXPECT_EQ(SetPixel(dc, 8, 0, 0x01000005), 0xFFFFFFFFu); // clipped
    EXPECT_EQ(SetPixel(dc, -1, 0, 0x01000005), 0xFFFFFFFFu);
    ReleaseDC(win, dc);
    DeleteObject(pal);
    drop_window(win);
}

// SetPixel finds what a context draws on once and keeps it: whatever changes between two
// pixels must still be seen by the second.
TEST(Pixels, SetPixelSeesEveryChangeToItsContextBetweenPixels) {
    struct Fixture {
        HWND win;
        plat::WindowRec *rec;
        HPALETTE first, second;
        HDC dc;
    };
    // The change is a plain function pointer, so its lambda can capture nothing and gets all it
    // needs through the Fixture. The grown window is tested at (12, 6), which lies outside 8 by 4,
    // and the shrunk one at (3, 1), which was inside before.
    struct Case {
        const char *what;
        void (*change)(Fixture &);
        int x, y;
        COLORREF painted; // 0xFFFFFFFF: refused, the pixel keeps the background
    } cases[] = {
        {"another palette selected", [](Fixture &f) { SelectPalette(f.dc, f.second, FALSE); }, 1, 2,
         RGB(15, 77, 200)},
        {"its palette deleted", [](Fixture &f) { DeleteObject(f.first); }, 1, 2,
         RGB(128, 0, 128)}, // the default palette's entry 5
        {"the context released", [](Fixture &f) { ReleaseDC(f.win, f.dc); }, 1, 2, 0xFFFFFFFF},
        {"its window destroyed", [](Fixture &f) { f.rec->destroyed = true; }, 1, 2, 0xFFFFFFFF},
        {"its window grown", [](Fixture &f) { plat::window_set_client_size(f.rec, 16, 8); }, 12, 6,
         RGB(15, 5, 200)},
        {"its window shrunk", [](Fixture &f) { plat::window_set_client_size(f.rec, 2, 2); }, 3, 1,
         0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> s1, s2;
        LOGPALETTE *lp2 = make_palette(s2, 16);
        // The second palette differs from the first in this one value, so the painted green, 5 or
        // 77, tells which palette was used.
        lp2->palPalEntry[5].peGreen = 77;
        Fixture f{bare_window(8, 4), nullptr, CreatePalette(make_palette(s1, 16)),
                  CreatePalette(lp2), HDC()};
        f.rec = plat::lookup<plat::WindowRec>(f.win);
        f.dc = GetDC(f.win);
        SelectPalette(f.dc, f.first, FALSE);
        // Makes SetPixel look up its target before the change; without a first pixel nothing
        // outdated could be kept.
        ASSERT_EQ(SetPixel(f.dc, 0, 0, 0x01000005), RGB(15, 5, 200));
        c.change(f);
        EXPECT_EQ(SetPixel(f.dc, c.x, c.y, 0x01000005), c.painted);
        // After shrinking, the point is no longer on the surface and cannot be read. In the other
        // refused cases the pixel must still show the grey background.
        if (c.x < f.rec->client.w && c.y < f.rec->client.h) {
            EXPECT_EQ(client_pixel(f.win, c.x, c.y),
                      plat::rgb_of(c.painted == 0xFFFFFFFF ? RGB(128, 128, 128) : c.painted));
        }
        // The change may already have released or deleted some of these, so the results are
        // ignored.
        ReleaseDC(f.win, f.dc);
        DeleteObject(f.first);
        DeleteObject(f.second);
        drop_window(f.win);
    }
}

// The bitmaps have equal sizes, so only the selection tells them apart. If the second pixel still
// went to the first bitmap, the last check would find its colour there.
TEST(Pixels, SetPixelDrawsIntoTheBitmapSelectedNow) {
    HBITMAP a = CreateCompatibleBitmap(HDC(), 4, 4), b = CreateCompatibleBitmap(HDC(), 4, 4);
    HDC mem = CreateCompatibleDC(HDC());
    SelectObject(mem, a);
    SetPixel(mem, 1, 1, RGB(1, 2, 3));
    SelectObject(mem, b);
    SetPixel(mem, 1, 1, RGB(4, 5, 6));
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(4, 5, 6));
    SelectObject(mem, a);
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(1, 2, 3));
    DeleteDC(mem);
    DeleteObject(a);
    DeleteObject(b);
}

// What reaches the screen at the next pump: the rectangle around the pixels set since.
TEST(Pixels, SetPixelMarksTheRectangleAroundItsPixels) {
    HWND win = bare_window(8, 6);
    plat::Surface &client = plat::lookup<plat::WindowRec>(win)->client;
    HDC dc = GetDC(win);
    // Right and bottom are exclusive: pixel (3, 2) alone gives 3, 2, 4, 3, and adding (1, 4) after
    // (4, 2) moves the left edge to 1 and the bottom to 5.
    struct Step {
        int x, y;
        int l, t, r, b; // the changed rectangle after the pixel
    } steps[] = {
        {3, 2, 3, 2, 4, 3}, {4, 2, 3, 2, 5, 3}, {1, 4, 1, 2, 5, 5},
        {6, 0, 1, 0, 7, 5}, {8, 0, 1, 0, 7, 5}, // outside: nothing changes
    };
    client.dirty = plat::Rect{}; // as the pump leaves it
    for (const Step &s : steps) {
        SetPixel(dc, s.x, s.y, RGB(1, 2, 3));
        const plat::Rect &d = client.dirty;
        EXPECT_EQ((std::vector<int>{d.l, d.t, d.r, d.b}), (std::vector<int>{s.l, s.t, s.r, s.b}))
            << "after (" << s.x << ", " << s.y << ")";
    }
    // Clearing the rectangle from outside must start a new one: the next pixel may not be joined
    // to the area marked before.
    client.dirty = plat::Rect{};
    SetPixel(dc, 5, 5, RGB(1, 2, 3));
    EXPECT_EQ((std::vector<int>{client.dirty.l, client.dirty.t, client.dirty.r, client.dirty.b}),
              (std::vector<int>{5, 5, 6, 6}));
    ReleaseDC(win, dc);
    drop_window(win);
}

TEST(Palettes, RealizingADifferentPaletteTellsTheWindows) {
    // Static because the hook's lambda captures nothing and could not reach a local variable.
    static std::vector<WORD> told;
    plat::hooks().palette_changed = [](HWND h) { told.push_back(h.v); };
    HWND win = bare_window(4, 4);
    std::vector<std::uint8_t> s1, s2;
    HPALETTE p1 = CreatePalette(make_palette(s1, 16));
    LOGPALETTE *lp2 = make_palette(s2, 16);
    lp2->palPalEntry[3].peRed = 99;
    HPALETTE p2 = CreatePalette(lp2);
    HDC dc = GetDC(win);
    // The realised colours outlast a test, so a known starting point is set and the notices it
    // causes are thrown away before counting begins.
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    RealizePalette(dc); // whatever was realised before, now the stock colours are
    told.clear();
    SelectPalette(dc, p1, FALSE);
    RealizePalette(dc);
    RealizePalette(dc); // same colours again: nothing to tell
    SelectPalette(dc, p2, FALSE);
    // Returns the size of the palette, although only one of its entries differs from the palette
    // realised before.
    EXPECT_EQ(RealizePalette(dc), 16u);
    // Two notices for three calls: the repeat with unchanged colours adds none.
    EXPECT_EQ(told, (std::vector<WORD>{win.v, win.v}));
    EXPECT_EQ(UpdateColors(dc), TRUE);
    ReleaseDC(win, dc);
    // Must be cleared so that later tests do not add to the list.
    plat::hooks().palette_changed = nullptr;
    DeleteObject(p1);
    DeleteObject(p2);
    drop_window(win);
}

TEST(Bitmaps, DibViewsDecodeThroughTheColourTableAndStayViews) {
    for (int bits : {4, 8}) {
        SCOPED_TRACE(bits);
        Dib8 store;
        auto *info = reinterpret_cast<BITMAPINFO *>(&store);
        // The odd width leaves half a byte unused at 4 bits and a padding byte at 8, so a wrong
        // row length or half would show in the copied pixels.
        const int W = 7, H = 3;
        // Index of pixel (x, y). The pixel copied to (5, 4) comes from (2, 1), which has index 7
        // and so shows as 0x07F807.
        auto idx = [bits](int x, int y) {
            return static_cast<unsigned>((x * 3 + y) % (1 << bits));
        };
        std::vector<std::uint8_t> px = make_dib(info, W, H, bits, idx);
        HWND win = bare_window(20, 10);
        HDC dc = GetDC(win);
        HBITMAP bmp =
            CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, px.data(), info, DIB_RGB_COLORS);
        ASSERT_TRUE(bmp);
        HDC mem = CreateCompatibleDC(dc);
        SelectObject(mem, bmp);
        // Copy the picture from its column 2, row 1 to (5, 4).
        ASSERT_TRUE(BitBlt(dc, 5, 4, 4, 2, mem, 2, 1, SRCCOPY));
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(client_pixel(win, 5 + i, 4 + j), table_rgb(idx(2 + i, 1 + j)));
        EXPECT_EQ(client_pixel(win, 4, 4), 0x808080u); // outside the copy
        // Checked after the copy, because selecting and reading the bitmap must not turn it into
        // something else.
        EXPECT_TRUE(plat::lookup<plat::BitmapRec>(bmp)->is_view());
        BITMAP bm{};
        ASSERT_EQ(GetObject(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, W);
        EXPECT_EQ(bm.bmHeight, H);
        EXPECT_EQ(bm.bmBitsPixel, bits);
        DeleteDC(mem);
        DeleteObject(bmp);
        ReleaseDC(win, dc);
        drop_window(win);
    }
}

TEST(Bitmaps, UndecodableDibsAreRefused) {
    Dib8 store;
    auto *info = reinterpret_cast<BITMAPINFO *>(&store);
    std::vector<std::uint8_t> px = make_dib(info, 4, 4, 8, [](int, int) { return 1u; });
    // Restored before each case, so that a refusal can come only from the one field that case
    // spoils.
    BITMAPINFOHEADER good = info->bmiHeader;
    struct Case {
        const char *what;
        void (*spoil)(BITMAPINFOHEADER &);
    } cases[] = {
        {"24 bits", [](BITMAPINFOHEADER &h) { h.biBitCount = 24; }},
        {"compressed", [](BITMAPINFOHEADER &h) { h.biCompression = 1; }},
        {"two planes", [](BITMAPINFOHEADER &h) { h.biPlanes = 2; }},
        {"top-down", [](BITMAPINFOHEADER &h) { h.biHeight = -4; }},
        {"too many colours", [](BITMAPINFOHEADER &h) { h.biClrUsed = 257; }},
    };
    for (const Case &c : cases) {
        info->bmiHeader = good;
        c.spoil(info->bmiHeader);
        EXPECT_FALSE(
            CreateDIBitmap(HDC(), &info->bmiHeader, CBM_INIT, px.data(), info, DIB_RGB_COLORS))
            << c.what;
    }
}

TEST(Bitmaps, StretchTakesTheNearestSourcePixel) {
    Dib8 store;
    auto *info = reinterpret_cast<BITMAPINFO *>(&store);
    // The tens give the row and the units the column, so a wrong pixel shows where it was taken
    // from.
    auto idx = [](int x, int y) { return static_cast<unsigned>(x + 10 * y); };
    std::vector<std::uint8_t> px = make_dib(info, 4, 2, 8, idx);
    HWND win = bare_window(8, 8);
    HDC dc = GetDC(win);
    HBITMAP bmp = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, px.data(), info, DIB_RGB_COLORS);
    HDC mem = CreateCompatibleDC(dc);
    SelectObject(mem, bmp);
    // Each source pixel covers 2 by 4 target pixels: (5, 6) takes source (2, 1), index 12.
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 8, mem, 0, 0, 4, 2, SRCCOPY)); // 2× wide, 4× high
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(client_pixel(win, i, j), table_rgb(idx(i / 2, j / 4)));
    // Each target pixel covers 2 by 2 source pixels and takes the one at its centre: 0.5 * 2 = 1
    // and 1.5 * 2 = 3 across, and row 1 down.
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 2, 1, mem, 0, 0, 4, 2, SRCCOPY)); // shrink: centres
    EXPECT_EQ(client_pixel(win, 0, 0), table_rgb(idx(1, 1)));
    EXPECT_EQ(client_pixel(win, 1, 0), table_rgb(idx(3, 1)));
    DeleteDC(mem);
    DeleteObject(bmp);
    ReleaseDC(win, dc);
    drop_window(win);
}

TEST(Pixels, GreyPatternFillInversionAndPaintErase) {
    HWND win = bare_window(6, 4, 0x112233);
    HDC dc = GetDC(win);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    ASSERT_TRUE(PatBlt(dc, 0, 0, 6, 4, PATCOPY));
    EXPECT_EQ(client_pixel(win, 5, 3), 0x808080u);
    RECT r;
    // The right and bottom edges are exclusive, so pixels 1 and 2 of row 1 are inverted, from 0x80
    // to 0x7F, and pixel 3 keeps its grey.
    SetRect(&r, 1, 1, 3, 2);
    InvertRect(dc, &r);
    EXPECT_EQ(client_pixel(win, 1, 1), 0x7F7F7Fu);
    EXPECT_EQ(client_pixel(win, 3, 1), 0x808080u);
    ReleaseDC(win, dc);

    // Only an update invalidated with erase gets the class background.
    InvalidateRect(win, nullptr, FALSE);
    PAINTSTRUCT paint;
    HDC pdc = BeginPaint(win, &paint);
    ASSERT_TRUE(pdc);
    EXPECT_EQ(paint.rcPaint.right, 6);
    EndPaint(win, &paint);
    EXPECT_EQ(client_pixel(win, 0, 0), 0x808080u);
    // Only this corner is invalidated with erase, so (0, 0) gets the background back while (2, 0),
    // just outside, stays grey.
    SetRect(&r, 0, 0, 2, 2);
    InvalidateRect(win, &r, TRUE);
    BeginPaint(win, &paint);
    EndPaint(win, &paint);
    EXPECT_EQ(client_pixel(win, 0, 0), 0x112233u);
    EXPECT_EQ(client_pixel(win, 2, 0), 0x808080u);
    // Validated: a further paint erases nothing.
    BeginPaint(win, &paint);
    EXPECT_EQ(paint.rcPaint.right - paint.rcPaint.left, 0);
    EndPaint(win, &paint);
    drop_window(win);
}

TEST(Contexts, MapModeAndDeviceToLogical) {
    HDC mem = CreateCompatibleDC(HDC());
    EXPECT_EQ(GetMapMode(mem), MM_TEXT);
    // Returns the mode that was set before.
    EXPECT_EQ(SetMapMode(mem, MM_TEXT), MM_TEXT);
    POINT p{12, 34};
    // In MM_TEXT with the origin unmoved, logical and device units are the same, so the point
    // comes back unchanged.
    EXPECT_TRUE(DPtoLP(mem, &p, 1));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 34);
    DeleteDC(mem);
    EXPECT_FALSE(DPtoLP(mem, &p, 1));
}

TEST(Facts, MachineFactsAndTestOverrides) {
    // Removes overrides left by earlier tests, so that the first checks see the normal values.
    quazel_test::reset_system_facts();
    // Masked, so that other flags may be set as well.
    EXPECT_EQ(GetWinFlags() & (WF_CPU486 | WF_80x87), WF_CPU486 | WF_80x87);
    EXPECT_EQ(GetDeviceCaps(HDC(), RASTERCAPS) & RC_PALETTE, RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(HDC(), SIZEPALETTE), 256);
    quazel_test::set_win_flags(WF_CPU286);
    quazel_test::set_device_cap(RASTERCAPS, 0);
    EXPECT_EQ(GetWinFlags(), WF_CPU286);
    EXPECT_EQ(GetDeviceCaps(HDC(), RASTERCAPS), 0);
    quazel_test::reset_system_facts();
    EXPECT_NE(GetWinFlags(), WF_CPU286);
}

TEST(Facts, AllocationFailureAndRecordedBoxes) {
    // The limit is inclusive: 1000 bytes fail and 999 succeed. Setting it to 0 further down turns
    // the failures off again.
    quazel_test::fail_allocations_from(1000);
    EXPECT_EQ(farmalloc(1000), nullptr);
    void *small = farmalloc(999);
    EXPECT_NE(small, nullptr);
    farfree(small);
    quazel_test::fail_allocations_from(0);
    void *big = farmalloc(1000);
    EXPECT_NE(big, nullptr);
    farfree(big);

    // Empties the record of earlier boxes, so that the count below covers this test alone.
    quazel_test::take_boxes();
    // A queued answer serves one box: the first gets IDNO, and the second falls back to its
    // default.
    quazel_test::queue_box_answer(IDNO);
    EXPECT_EQ(MessageBox(HWND(), "a", "b", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(HWND(), "c", "d", MB_YESNO), IDYES); // unanswered: first button
    auto boxes = quazel_test::take_boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "a");
    EXPECT_EQ(boxes[0].caption, "b");
    EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION);
    // The counter runs on across tests, so only its increase is compared.
    int before = quazel_test::beep_count();
    MessageBeep(0);
    EXPECT_EQ(quazel_test::beep_count(), before + 1);
}
