// A window record without a toolkit, for tests of the drawing half.
#pragma once

#include <memory>

#include "platform/gdi/objects.h"

inline HWND bare_window(int width, int height, std::uint32_t background = 0x808080) {
    auto w = std::make_unique<plat::WindowRec>();
    w->background = background;
    plat::WindowRec *rec = w.get();
    HWND h = plat::window_alloc(std::move(w));
    plat::window_set_client_size(rec, width, height);
    return h;
}

inline void drop_window(HWND h) {
    plat::handle_release(h.v, plat::WindowRec::Kind);
}
