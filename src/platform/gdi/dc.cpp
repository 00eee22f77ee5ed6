// Device contexts: window, paint and memory contexts, selection and stock objects.
#include <cstring>

#include "platform/gdi/objects.h"

using namespace plat;

namespace plat {

namespace {
// Every context starts with the stock palette and a white brush. No bitmap is set here: a memory
// context gets one through SelectObject.
HDC new_dc(DCRec::Type type, HWND wnd) {
    auto dc = std::make_unique<DCRec>();
    dc->type = type;
    dc->wnd = wnd;
    dc->palette = HPALETTE(stock_object(DEFAULT_PALETTE));
    dc->brush = HBRUSH(stock_object(WHITE_BRUSH));
    return HDC(handle_alloc(DCRec::Kind, std::move(dc)));
}

// The caller owns the returned object and must hand it to a smart pointer at once, as stock_object
// does.
BrushRec *stock_brush(std::uint32_t color, bool hollow) {
    auto b = std::make_unique<BrushRec>();
    b->color = color;
    b->hollow = hollow;
    b->stock = true;
    return b.release();
}
} // namespace

// Creates a stock object on its first request and keeps the handle, so later requests give the
// same one. An index outside the array, or one without a case below, gives a null handle.
HGDIOBJ stock_object(int which) {
    static WORD handles[DEFAULT_PALETTE + 1] = {};
    if (which < 0 || which > DEFAULT_PALETTE) return HGDIOBJ();
    WORD &h = handles[which];
    // Zero marks an object that has not been made yet.
    if (h) return HGDIOBJ(h);
    switch (which) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: {
        // Indexed directly by the brush constant, so the order must follow the values from
        // WHITE_BRUSH to NULL_BRUSH. The last colour only fills the place of the hollow brush.
        static constexpr std::uint32_t colors[] = {0xFFFFFF, 0xC0C0C0, 0x808080,
                                                   0x404040, 0x000000, 0x000000};
        h = handle_alloc(BrushRec::Kind,
                         std::unique_ptr<Object>(stock_brush(colors[which], which == NULL_BRUSH)));
        break;
    }
    case DEFAULT_PALETTE: {
        // The twenty static colours of a palette display.
        static constexpr BYTE c[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        auto p = std::make_unique<PaletteRec>();
        for (auto &e : c)
            p->entries.push_back(PALETTEENTRY{e[0], e[1], e[2], 0});
        // Makes DeleteObject leave the palette alone; otherwise the handle kept in the array would
        // go stale.
        p->stock = true;
        h = handle_alloc(PaletteRec::Kind, std::move(p));
        break;
    }
    default: return HGDIOBJ();
    }
    return HGDIOBJ(h);
}

PaletteRec *default_palette() {
    return lookup<PaletteRec>(HPALETTE(stock_object(DEFAULT_PALETTE)));
}

// Finds the surface behind a context: the selected bitmap's or the window's client area. Null
// means there is none to use, which includes a view asked for reading only, so readers should go
// through dc_read.
Surface *dc_surface(DCRec *dc, bool for_writing) {
    if (!dc) return nullptr;
    if (dc->type == DCRec::Type::Memory) {
        BitmapRec *b = lookup<BitmapRec>(dc->bitmap);
        if (!b) return nullptr;
        // Converting a view copies the whole picture and loses its indices, so it is done only
        // when something will be drawn.
        if (b->is_view()) return for_writing ? b->writable() : nullptr;
        return &b->surf;
    }
    WindowRec *w = lookup<WindowRec>(dc->wnd);
    return w && !w->destroyed ? &w->client : nullptr;
}

bool dc_extent(DCRec *dc, int *w, int *h) {
    // The size comes from the bitmap record because dc_surface gives null for a view that is only
    // read. On failure w and h are left as they were.
    if (dc && dc->type == DCRec::Type::Memory) {
        BitmapRec *b = lookup<BitmapRec>(dc->bitmap);
        if (!b) return false;
        *w = b->w;
        *h = b->h;
        return true;
    }
    Surface *s = dc_surface(dc, false);
    if (!s) return false;
    *w = s->w;
    *h = s->h;
    return true;
}

bool dc_read(DCRec *dc, int x, int y, std::uint32_t *rgb) {
    int w = 0, h = 0;
    // A null context fails in dc_extent. Its success also shows that the bitmap or window exists,
    // which is why the lookups below are not tested again.
    if (!dc_extent(dc, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return false;
    if (dc->type == DCRec::Type::Memory) {
        BitmapRec *b = lookup<BitmapRec>(dc->bitmap);
        *rgb = b->pixel(x, y);
        return true;
    }
    *rgb = dc_surface(dc, false)->row(y)[x];
    return true;
}

} // namespace plat

HDC GetDC(HWND hwnd) {
    WindowRec *w = lookup<WindowRec>(hwnd);
    if (!w || w->destroyed) return HDC();
    return new_dc(DCRec::Type::Window, hwnd);
}

int ReleaseDC(HWND, HDC hdc) {
    DCRec *dc = lookup<DCRec>(hdc);
    // Only contexts from GetDC are freed here; those of BeginPaint and CreateCompatibleDC have
    // their own release calls and give 0.
    if (!dc || dc->type != DCRec::Type::Window) return 0;
    handle_release(hdc.v, DCRec::Kind);
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT *paint) {
    WindowRec *w = lookup<WindowRec>(hwnd);
    if (!w || w->destroyed || !paint) return HDC();
    *paint = PAINTSTRUCT{};
    // Copied before the window's update area is cleared, since it serves both as the area to erase
    // and as rcPaint.
    Rect u = w->update;
    if (w->erase && w->has_background) w->client.fill(u, w->background);
    // Cleared before the caller paints, so an area invalidated during painting is kept for the
    // next BeginPaint.
    w->update = Rect{};
    w->erase = false;
    paint->rcPaint = RECT{static_cast<std::int16_t>(u.l), static_cast<std::int16_t>(u.t),
                          static_cast<std::int16_t>(u.r), static_cast<std::int16_t>(u.b)};
    // Any background the window has was filled above, so the caller is not asked to erase.
    paint->fErase = FALSE;
    paint->hdc = new_dc(DCRec::Type::Paint, hwnd);
    return paint->hdc;
}

void EndPaint(HWND, const PAINTSTRUCT *paint) {
    if (!paint) return;
    DCRec *dc = lookup<DCRec>(paint->hdc);
    // The type check keeps a window or memory context passed here from being freed.
    if (dc && dc->type == DCRec::Type::Paint) handle_release(paint->hdc.v, DCRec::Kind);
}

HDC CreateCompatibleDC(HDC) {
    return new_dc(DCRec::Type::Memory, HWND());
}

BOOL DeleteDC(HDC hdc) {
    DCRec *dc = lookup<DCRec>(hdc);
    if (!dc || dc->type != DCRec::Type::Memory) return FALSE;
    // selected counts the memory contexts that hold the bitmap. It must be lowered while the
    // context's record still exists to name the bitmap.
    if (BitmapRec *b = lookup<BitmapRec>(dc->bitmap)) --b->selected;
    handle_release(hdc.v, DCRec::Kind);
    return TRUE;
}

// The kind of the object decides which slot of the context changes, and the previous occupant is
// returned so the caller can put it back. Kinds other than bitmap and brush, palettes included,
// change nothing and give a null handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    DCRec *dc = lookup<DCRec>(hdc);
    if (!dc) return HGDIOBJ();
    switch (handle_kind_of(obj.v)) {
    case BitmapRec::Kind: {
        if (dc->type != DCRec::Type::Memory) return HGDIOBJ();
        HBITMAP old = dc->bitmap;
        // The old bitmap is lowered before the new one is raised, so selecting the same bitmap
        // again goes from 1 to 0 and back to 1. The lookup may find nothing, as when no bitmap was
        // selected yet.
        if (BitmapRec *b = lookup<BitmapRec>(old)) --b->selected;
        dc->bitmap = HBITMAP(obj);
        ++lookup<BitmapRec>(dc->bitmap)->selected;
        return old;
    }
    case BrushRec::Kind: {
        HBRUSH old = dc->brush;
        dc->brush = HBRUSH(obj);
        return old;
    }
    default: return HGDIOBJ();
    }
}

BOOL DeleteObject(HGDIOBJ obj) {
    switch (handle_kind_of(obj.v)) {
    case BitmapRec::Kind: handle_release(obj.v, BitmapRec::Kind); return TRUE;
    case BrushRec::Kind:
        // A stock brush is kept because stock_object goes on handing out its handle; the call
        // still reports success. Palettes are treated the same way below.
        if (!lookup<BrushRec>(HBRUSH(obj))->stock) handle_release(obj.v, BrushRec::Kind);
        return TRUE;
    case PaletteRec::Kind:
        if (!lookup<PaletteRec>(HPALETTE(obj))->stock) handle_release(obj.v, PaletteRec::Kind);
        return TRUE;
    default: return FALSE;
    }
}

HGDIOBJ GetStockObject(int which) {
    return stock_object(which);
}

// Returns the number of bytes written, or 0 when the buffer is missing or too small or the object
// is neither a bitmap nor a palette.
int GetObject(HGDIOBJ obj, int size, void *out) {
    if (BitmapRec *b = lookup<BitmapRec>(HBITMAP(obj))) {
        if (!out || size < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP bmp{};
        bmp.bmWidth = static_cast<std::int16_t>(b->w);
        bmp.bmHeight = static_cast<std::int16_t>(b->h);
        bmp.bmBitsPixel = static_cast<BYTE>(b->bits_pixel);
        bmp.bmPlanes = 1;
        // A view reports its padded DIB row, a surface 4 bytes per pixel: at width 10 that is 8
        // for a 4-bit view and 40 for a surface.
        bmp.bmWidthBytes = static_cast<std::int16_t>(
            b->is_view() ? b->stride : static_cast<std::uint32_t>(b->w) * 4);
        std::memcpy(out, &bmp, sizeof bmp);
        return sizeof bmp;
    }
    if (PaletteRec *p = lookup<PaletteRec>(HPALETTE(obj))) {
        if (!out || size < static_cast<int>(sizeof(WORD))) return 0;
        // A palette gives only its number of entries, 20 for the default one, and not the colours.
        WORD n = static_cast<WORD>(p->entries.size());
        std::memcpy(out, &n, sizeof n);
        return sizeof n;
    }
    return 0;
}

int SetMapMode(HDC hdc, int mode) {
    DCRec *dc = lookup<DCRec>(hdc);
    // Only the text mode is supplied: one logical unit is one pixel.
    if (!dc || mode != MM_TEXT) return 0;
    // The previous mode is returned, as callers expect for restoring it; 0 stands for failure.
    int old = dc->map_mode;
    dc->map_mode = mode;
    return old;
}

int GetMapMode(HDC hdc) {
    DCRec *dc = lookup<DCRec>(hdc);
    return dc ? dc->map_mode : 0;
}

BOOL DPtoLP(HDC hdc, POINT *, int count) {
    // With one logical unit per pixel, device points are already logical points, so the array is
    // left as it is and only the arguments are checked.
    return lookup<DCRec>(hdc) && count >= 0;
}
