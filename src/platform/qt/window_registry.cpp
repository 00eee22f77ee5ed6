// The records the Qt layer shows, and the widgets that show them.
#include <QWidget>
#include <algorithm>

#include "platform/qt/layer.h"
#include "platform/qt/pump.h"
#include "platform/qt/window.h"

namespace plat::qt {

namespace {
std::vector<HWND> &enlisted() {
    static std::vector<HWND> list;
    return list;
}
} // namespace

const std::vector<HWND> &enlisted_windows() {
    return enlisted();
}

// The layer takes over the record here. A handle is listed only when allocation gives one, so the
// list holds no null handle, and appending keeps it oldest first.
HWND adopt_window(std::unique_ptr<WindowRec> rec) {
    HWND h = window_alloc(std::move(rec));
    if (h) enlisted().push_back(h);
    return h;
}

// The handle leaves the list first, so later walks no longer meet it. The toolkit pointer is
// cleared while the handle can still be looked up, before it is given back.
void release_window(HWND hwnd) {
    std::vector<HWND> &list = enlisted();
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    if (WindowRec *w = lookup<WindowRec>(hwnd)) w->toolkit = nullptr;
    retire_record(handle_release(hwnd.v, WindowRec::Kind));
}

QWidget *window_widget(HWND hwnd) {
    Companion *c = companion(lookup<WindowRec>(hwnd));
    QWidget *w = c ? c->widget() : nullptr;
    return w ? w->window() : nullptr;
}

HWND window_of_widget(const QWidget *widget) {
    for (const QWidget *a = widget; a; a = a->parentWidget()) {
        // An exact match returns at once. A top-level record whose whole window is this widget
        // only waits as a fallback, because a later record may own the widget itself.
        HWND window_match;
        for (HWND h : enlisted()) {
            WindowRec *w = lookup<WindowRec>(h);
            Companion *c = companion(w);
            if (!c || !c->widget()) continue;
            if (c->widget() == a) return h;
            if (!w->parent && !window_match && c->widget()->window() == a) window_match = h;
        }
        if (window_match) return window_match;
    }
    return HWND();
}

} // namespace plat::qt
