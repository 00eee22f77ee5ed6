// The records behind the drawing half's handles. The windowing half extends windows
// through `toolkit`, and keeps the client surface the size of the client area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classic_gdi.h"
#include "platform/classic_user.h"
#include "platform/gdi/handles.h"

namespace plat {

struct Rect {
    int l = 0, t = 0, r = 0, b = 0;
    bool empty() const { return r <= l || b <= t; }
    void unite(const Rect &o);
    // Unites with the pixel at (x, y): cheap enough for every pixel SetPixel sets.
    void include(int x, int y) {
        if (empty()) {
            *this = Rect{x, y, x + 1, y + 1};
            return;
        }
        if (x < l) l = x;
        if (x >= r) r = x + 1;
        if (y < t) t = y;
        if (y >= b) b = y + 1;
    }
    Rect intersect(const Rect &o) const;
};

// Pixels as 0x00RRGGBB, rows top-down. `dirty` collects what changed since the toolkit
// last put the surface on screen, so changes travel per rectangle, never per pixel.
struct Surface {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    Rect dirty;
    // New size; what fits of the old picture stays at the top left, the rest is `fill`.
    void resize(int nw, int nh, std::uint32_t fill);
    std::uint32_t *row(int y) { return px.data() + static_cast<std::size_t>(y) * w; }
    const std::uint32_t *row(int y) const { return px.data() + static_cast<std::size_t>(y) * w; }
    void mark(const Rect &r) { dirty.unite(r.intersect(Rect{0, 0, w, h})); }
    void fill(const Rect &r, std::uint32_t color);
};

constexpr std::uint32_t rgb_of(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr std::uint32_t rgb_of(const PALETTEENTRY &e) {
    return (static_cast<std::uint32_t>(e.peRed) << 16) |
           (static_cast<std::uint32_t>(e.peGreen) << 8) | e.peBlue;
}
constexpr COLORREF colorref_of(std::uint32_t rgb) {
    return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

struct WindowRec : Object {
    static constexpr int Kind = handle_kind::Window;
    HWND self, parent, owner;
    DWORD style = 0;
    int id = 0; // control id
    WindowProcFn proc = nullptr;
    std::string class_name, text;
    std::uint32_t background = 0x808080; // class brush colour
    bool has_background = true;
    Surface client;
    Rect update;             // update region, as its bounding rectangle
    bool erase = false;      // the update region was invalidated with erase
    bool destroyed = false;  // WM_DESTROY sent; the handle goes once the record is released
    void *toolkit = nullptr; // the windowing half's companion object
};

struct PaletteRec : Object {
    static constexpr int Kind = handle_kind::Palette;
    std::vector<PALETTEENTRY> entries;
    bool stock = false;
};

struct BrushRec : Object {
    static constexpr int Kind = handle_kind::Brush;
    std::uint32_t color = 0;
    bool hollow = false;
    bool stock = false;
};

// A bitmap either owns a true-colour surface, or views a 4- or 8-bit bottom-up DIB with
// its colour table and converts only the pixels a copy reads. A view's bits belong to
// the caller and must outlive the bitmap, as the program's repaint guarantees.
struct BitmapRec : Object {
    static constexpr int Kind = handle_kind::Bitmap;
    int w = 0, h = 0;
    int bits_pixel = 32;
    Surface surf; // owned pixels (bits_pixel 32)
    const std::uint8_t *bits = nullptr;
    std::vector<std::uint8_t> own_bits; // a view's bits when the bitmap owns them
    std::uint32_t stride = 0;
    std::uint32_t colors[256] = {};
    int selected = 0; // memory contexts it is selected into

    bool is_view() const { return bits != nullptr; }
    std::uint32_t pixel(int x, int y) const; // top-down coordinates, inside the bitmap
    Surface *writable();                     // turns a view into owned pixels
};

struct DCRec : Object {
    static constexpr int Kind = handle_kind::DC;
    enum class Type { Window, Paint, Memory } type = Type::Window;
    HWND wnd;
    HBITMAP bitmap; // memory contexts
    HPALETTE palette;
    HBRUSH brush;
    int map_mode = MM_TEXT;
};

// Window records: the windowing half creates them; headless tests make bare ones.
HWND window_alloc(std::unique_ptr<WindowRec> w);
// Sets the client area's size; the surface keeps what fits and fills the rest.
void window_set_client_size(WindowRec *w, int width, int height);

// The surface a context draws on: the window's client area or the selected bitmap's
// pixels. nullptr when there is none (a memory context without bitmap, a gone window).
Surface *dc_surface(DCRec *dc, bool for_writing);
// Reads a pixel through a context: window surface or bitmap (view or owned).
bool dc_read(DCRec *dc, int x, int y, std::uint32_t *rgb);
// Width and height of what a context draws on.
bool dc_extent(DCRec *dc, int *w, int *h);

// The palette selected into a context, the default one when that is gone.
PaletteRec *dc_palette(DCRec *dc);

// Stock objects, made on first use and never freed.
HGDIOBJ stock_object(int which);
PaletteRec *default_palette();

// Hooks the windowing half installs. Until then message boxes are recorded and answered
// from the test queue, beeps are counted, palette changes notify nobody.
struct Hooks {
    int (*message_box)(HWND owner, LPCSTR text, LPCSTR caption, UINT style) = nullptr;
    void (*beep)(UINT kind) = nullptr;
    void (*palette_changed)(HWND realizer) = nullptr;
    void (*screen_size)(int *w, int *h) = nullptr;
    void (*wake)() = nullptr; // called on any thread
};
Hooks &hooks();

// The record every message box leaves for the test interface, and its queued answer if a
// test gave one (*queued tells). The windowing half shows a real box only when not queued,
// and then puts the user's answer into the record named by *serial.
int recorded_box_answer(HWND owner, LPCSTR text, LPCSTR caption, UINT style, bool *queued,
                        int *serial);
void record_box_answer(int serial, int answer);
void count_beep();

} // namespace plat
