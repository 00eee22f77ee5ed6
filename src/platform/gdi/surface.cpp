/*
 * Combines and clips rectangles, and resizes and fills pixel surfaces. Right and bottom edges are
 * exclusive, and a fill is clipped to the surface before its area joins the dirty rectangle.
 */
#include <algorithm>

#include "platform/gdi/objects.h"

namespace plat {

void Rect::unite(const Rect &o) {
    if (o.empty()) return;
    // Taking minimums with an empty rectangle at 0,0 would stretch the result to the origin.
    if (empty()) {
        *this = o;
        return;
    }
    l = std::min(l, o.l);
    t = std::min(t, o.t);
    r = std::max(r, o.r);
    b = std::max(b, o.b);
}

Rect Rect::intersect(const Rect &o) const {
    Rect x{std::max(l, o.l), std::max(t, o.t), std::min(r, o.r), std::min(b, o.b)};
    return x.empty() ? Rect{} : x;
}

void Surface::resize(int nw, int nh, std::uint32_t fill_color) {
    nw = std::max(nw, 0);
    nh = std::max(nh, 0);
    // An unchanged size must leave both the picture and the dirty area alone.
    if (nw == w && nh == h) return;
    std::vector<std::uint32_t> n(static_cast<std::size_t>(nw) * nh, fill_color);
    for (int yy = 0; yy < std::min(h, nh); ++yy)
        std::copy_n(row(yy), std::min(w, nw), n.data() + static_cast<std::size_t>(yy) * nw);
    px.swap(n);
    w = nw;
    h = nh;
    dirty = Rect{0, 0, w, h};
}

void Surface::fill(const Rect &r, std::uint32_t color) {
    Rect c = r.intersect(Rect{0, 0, w, h});
    if (c.empty()) return;
    for (int yy = c.t; yy < c.b; ++yy)
        std::fill(row(yy) + c.l, row(yy) + c.r, color);
    mark(c);
}

} // namespace plat
