// The classic scroll bar calls, for a window's own bars and for scroll bar controls.
#include "platform/qt/scrollbar.h"

#include "platform/qt/companion.h"

namespace {

plat::qt::ScrollHost *scroll_host(HWND hwnd) {
    return dynamic_cast<plat::qt::ScrollHost *>(
        plat::qt::companion(plat::lookup<plat::WindowRec>(hwnd)));
}

plat::qt::ClassicScrollBar *scroll_bar(HWND hwnd, int bar) {
    plat::qt::ScrollHost *host = scroll_host(hwnd);
    return host ? host->scroll_bar(bar) : nullptr;
}

} // namespace

// Qt repaints a bar by itself, so the redraw flag has nothing to add.
void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL) {
    plat::qt::ScrollHost *host = scroll_host(hwnd);
    plat::qt::ClassicScrollBar *b = host ? host->scroll_bar(bar) : nullptr;
    if (!b) return;
    b->set_scroll_range(min, max);
    host->scroll_range_changed(bar);
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
    plat::qt::ClassicScrollBar *b = scroll_bar(hwnd, bar);
    return b ? b->set_scroll_pos(pos) : 0;
}

int GetScrollPos(HWND hwnd, int bar) {
    plat::qt::ClassicScrollBar *b = scroll_bar(hwnd, bar);
    return b ? b->scroll_pos() : 0;
}

void GetScrollRange(HWND hwnd, int bar, int *min, int *max) {
    plat::qt::ClassicScrollBar *b = scroll_bar(hwnd, bar);
    if (min) *min = b ? b->scroll_min() : 0;
    if (max) *max = b ? b->scroll_max() : 0;
}
