// Client rectangles and update regions of the window records.
#include "platform/gdi/objects.h"

using plat::WindowRec;

BOOL GetClientRect(HWND hwnd, RECT *rect) {
    WindowRec *w = plat::lookup<WindowRec>(hwnd);
    if (!w || !rect) return FALSE;
    *rect =
        RECT{0, 0, static_cast<std::int16_t>(w->client.w), static_cast<std::int16_t>(w->client.h)};
    return TRUE;
}

void InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
    WindowRec *w = plat::lookup<WindowRec>(hwnd);
    if (!w) return;
    plat::Rect all{0, 0, w->client.w, w->client.h};
    plat::Rect r = rect ? plat::Rect{rect->left, rect->top, rect->right, rect->bottom} : all;
    r = r.intersect(all);
    if (r.empty()) return;
    // The bounds also cover the gap between areas: 0,0,10,10 and 90,90,100,100 become 0,0,100,100.
    w->update.unite(r);
    // Once requested, erasing stays pending even if later calls do not ask for it.
    if (erase) w->erase = true;
}

void ValidateRect(HWND hwnd, const RECT *rect) {
    WindowRec *w = plat::lookup<WindowRec>(hwnd);
    if (!w) return;
    // The region is kept as one rectangle, so only a rectangle covering it validates it.
    const plat::Rect &u = w->update;
    // A null rectangle validates everything. With an update of 0 to 100 across, a rectangle from 0
    // to 50 changes nothing.
    if (rect &&
        !(rect->left <= u.l && rect->top <= u.t && rect->right >= u.r && rect->bottom >= u.b))
        return;
    w->update = plat::Rect{};
    w->erase = false;
}

namespace plat {

HWND window_alloc(std::unique_ptr<WindowRec> w) {
    WindowRec *rec = w.get();
    HWND h(handle_alloc(WindowRec::Kind, std::move(w)));
    // If the table refused the record, it is already destroyed and rec dangles, so it is touched
    // only behind a live handle.
    if (h) rec->self = h;
    return h;
}

void window_set_client_size(WindowRec *w, int width, int height) {
    w->client.resize(width, height, w->background);
    // Shrinking trims the update region to the new area; growing adds nothing to it.
    w->update = w->update.intersect(Rect{0, 0, w->client.w, w->client.h});
}

} // namespace plat
