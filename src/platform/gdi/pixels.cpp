// Pixels, block copies, pattern fills and inversion on true-colour surfaces.
#include <algorithm>

#include "platform/gdi/objects.h"

using namespace plat;

namespace {

// What SetPixel draws on through a context and in which colours, found once for the context
// rather than per pixel (the drawing pass sets a row at a time through one). It holds while
// no handle has been made or released, so the context, its window or bitmap and its palette
// are still the live records (a released context is looked up again and refused), and while
// the context's selections and its window are as they were. Palettes never change once made.
struct PixelTarget {
    HDC hdc;
    std::uint64_t generation = 0;
    const DCRec *dc = nullptr;
    HPALETTE palette;
    HBITMAP bitmap;
    const WindowRec *window = nullptr; // of a window or paint context
    Surface *surface = nullptr;
    std::vector<std::uint32_t> colors; // the palette's entries as surface pixels

    bool holds(HDC h) const {
        return dc && h == hdc && generation == handle_generation() && dc->palette == palette &&
               dc->bitmap == bitmap && !(window && window->destroyed);
    }
    // The colour a reference paints: a palette index (0x0100nnnn) takes entry nnnn (entry 0
    // beyond the palette's end), anything else is RGB.
    std::uint32_t color(COLORREF c) const {
        if ((c >> 24) != 0x01) return rgb_of(c);
        const WORD i = static_cast<WORD>(c & 0xFFFF);
        return i < colors.size() ? colors[i] : colors[0];
    }
};

PixelTarget target;

// Out of line, so that a pixel through the same context costs a few compares.
[[gnu::noinline]] void find_target(HDC hdc) {
    PixelTarget &t = target;
    t.dc = nullptr;
    t.surface = nullptr;
    DCRec *dc = lookup<DCRec>(hdc);
    if (!dc) return;
    t.surface = dc_surface(dc, true);
    const std::vector<PALETTEENTRY> &entries = dc_palette(dc)->entries;
    t.colors.resize(entries.size());
    std::transform(entries.begin(), entries.end(), t.colors.begin(),
                   [](const PALETTEENTRY &e) { return rgb_of(e); });
    t.window = dc->type == DCRec::Type::Memory ? nullptr : lookup<WindowRec>(dc->wnd);
    t.hdc = hdc;
    // Taken after the lookups: the default palette is made on its first use.
    t.generation = handle_generation();
    t.dc = dc;
    t.palette = dc->palette;
    t.bitmap = dc->bitmap;
}

} // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    if (!target.holds(hdc)) find_target(hdc);
    Surface *s = target.surface;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0xFFFFFFFF;
    const std::uint32_t rgb = target.color(color);
    s->row(y)[x] = rgb;
    s->dirty.include(x, y);
    return colorref_of(rgb);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    std::uint32_t rgb = 0;
    return dc_read(lookup<DCRec>(hdc), x, y, &rgb) ? colorref_of(rgb) : 0xFFFFFFFF;
}

namespace {

// Copies w × h pixels; source pixel of destination column i, row j is given by the maps.
template <class MapX, class MapY>
BOOL copy_block(HDC dst, int x, int y, int w, int h, HDC src, MapX map_x, MapY map_y) {
    DCRec *d = lookup<DCRec>(dst);
    DCRec *s = lookup<DCRec>(src);
    Surface *out = dc_surface(d, true);
    int sw = 0, sh = 0;
    if (!out || !s || !dc_extent(s, &sw, &sh)) return FALSE;
    // Clipping moves the loop bounds, not the origin: with x = -2 and w = 5 the columns 0 to 2 are
    // drawn, and i - x starts at 2, so source and destination stay aligned.
    Rect clip = Rect{x, y, x + w, y + h}.intersect(Rect{0, 0, out->w, out->h});
    // A copy wholly outside the destination, or one without area, has nothing to draw and still
    // succeeds.
    if (clip.empty()) return TRUE;
    BitmapRec *bmp = s->type == DCRec::Type::Memory ? lookup<BitmapRec>(s->bitmap) : nullptr;
    // A copy within one surface must read the old pixels.
    Surface *in_surface = bmp ? (bmp->is_view() ? nullptr : &bmp->surf) : dc_surface(s, false);
    Surface snapshot;
    // Without the snapshot, a copy one pixel to the right would write column 0 into column 1 and
    // then read it back from there, smearing it along the row.
    if (in_surface == out) {
        snapshot = *out;
        in_surface = &snapshot;
    }
    for (int j = clip.t; j < clip.b; ++j) {
        int sy = map_y(j - y);
        std::uint32_t *row = out->row(j);
        for (int i = clip.l; i < clip.r; ++i) {
            int sx = map_x(i - x);
            // Destination pixels whose source lies outside keep their colour, though the whole
            // clip is marked dirty below.
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
            row[i] = in_surface ? in_surface->row(sy)[sx] : bmp->pixel(sx, sy);
        }
    }
    out->mark(clip);
    return TRUE;
}

} // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    // The source is not needed here; PatBlt accepts PATCOPY and refuses other codes.
    if (rop != SRCCOPY) return PatBlt(dst, x, y, w, h, rop);
    return copy_block(
        dst, x, y, w, h, src, [sx](int i) { return sx + i; }, [sy](int j) { return sy + j; });
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) {
    if (rop != SRCCOPY || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
    // Nearest source pixel: the one under the centre of the destination pixel.
    auto map = [](int origin, int from, int to) {
        // Stretching 2 pixels to 4 gives 2/8, 6/8, 10/8 and 14/8, so offsets 0, 0, 1, 1; shrinking
        // 4 to 2 picks offsets 1 and 3. The product is 64-bit so that large sizes do not overflow.
        return
            [=](int i) { return origin + static_cast<int>(((2LL * i + 1) * from) / (2LL * to)); };
    };
    return copy_block(dst, x, y, w, h, src, map(sx, sw, w), map(sy, sh, h));
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DCRec *dc = lookup<DCRec>(hdc);
    Surface *s = dc_surface(dc, true);
    if (!s || rop != PATCOPY) return FALSE;
    BrushRec *b = lookup<BrushRec>(dc->brush);
    // A missing or hollow brush paints nothing and succeeds, whereas FillRect fails when the brush
    // is missing.
    if (!b || b->hollow) return TRUE;
    // A negative size extends left or up from the origin: x = 10 with w = -4 fills columns 6 to 9.
    s->fill(Rect{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)},
            b->color);
    return TRUE;
}

BOOL FillRect(HDC hdc, const RECT *rect, HBRUSH brush) {
    DCRec *dc = lookup<DCRec>(hdc);
    Surface *s = dc_surface(dc, true);
    BrushRec *b = lookup<BrushRec>(brush);
    if (!s || !rect || !b) return FALSE;
    if (!b->hollow) s->fill(Rect{rect->left, rect->top, rect->right, rect->bottom}, b->color);
    return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT *rect) {
    Surface *s = dc_surface(lookup<DCRec>(hdc), true);
    if (!s || !rect) return FALSE;
    Rect c =
        Rect{rect->left, rect->top, rect->right, rect->bottom}.intersect(Rect{0, 0, s->w, s->h});
    // The XOR flips the 24 colour bits and leaves the top byte 0, so inverting the same area twice
    // restores it. An empty intersection is all zeros, and the loops then do not run.
    for (int j = c.t; j < c.b; ++j)
        for (int i = c.l; i < c.r; ++i)
            s->row(j)[i] ^= 0xFFFFFF;
    s->mark(c);
    return TRUE;
}

// Coordinates are cut to 16 bits, so 40000 is stored as -25536.
void SetRect(RECT *rect, int left, int top, int right, int bottom) {
    if (!rect) return;
    *rect = RECT{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                 static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}
