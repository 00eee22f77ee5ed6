// The Qt side of a window record: every window the layer shows on screen — the main
// window, a dialog, each dialog control — has one, reachable through WindowRec::toolkit.
#pragma once

#include "platform/gdi/objects.h"

class QWidget;

namespace plat::qt {

struct Companion {
    virtual ~Companion() = default;
    // The widget that shows the window's client area.
    virtual QWidget *widget() = 0;
    // Puts the changed part of the client surface on screen (called by the pump).
    virtual void flush(const Rect &changed) = 0;
};

inline Companion *companion(WindowRec *w) {
    return w ? static_cast<Companion *>(w->toolkit) : nullptr;
}

} // namespace plat::qt
