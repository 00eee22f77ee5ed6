// Activation, enabling and the keyboard focus of windows.
#include <QApplication>
#include <QWidget>
#include <utility>

#include "platform/qt/layer.h"
#include "platform/qt/mainwidget.h"

namespace plat::qt {

namespace {
HWND active;

// What EnableWindow disables: a control's own widget, a top-level record's whole window.
QWidget *enable_target(HWND hwnd) {
    WindowRec *w = lookup<WindowRec>(hwnd);
    Companion *c = companion(w);
    if (!c || !c->widget()) return nullptr;
    return w->parent ? c->widget() : c->widget()->window();
}
} // namespace

HWND active_window() {
    return active;
}

// Qt's activation arrives late (asynchronously on some platforms), often after the layer
// has already told the program; only a real change is passed on.
void window_became_active(HWND hwnd) {
    if (active == hwnd) return;
    const HWND old = std::exchange(active, hwnd);
    if (old && IsWindow(old)) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
    if (active == hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
}

void window_became_inactive(HWND hwnd) {
    if (active != hwnd) return;
    active = HWND();
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
}

void activate_window(HWND hwnd) {
    if (MainWidget *mw = main_widget(hwnd)) {
        mw->raise();
        mw->activateWindow();
    }
    window_became_active(hwnd);
}

} // namespace plat::qt

using namespace plat;
using namespace plat::qt;

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowRec *w = lookup<WindowRec>(hwnd);
    if (!w) return FALSE;
    const bool was_disabled = w->style & WS_DISABLED;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (QWidget *target = enable_target(hwnd)) target->setEnabled(enable);
    // A disabled window takes no size from outside, as the classic platform has it.
    if (MainWidget *mw = main_widget(hwnd)) mw->hold_still(!enable);
    return was_disabled;
}

HWND GetFocus() {
    QWidget *f = QApplication::focusWidget();
    if (!f)
        if (QWidget *top = window_widget(active_window())) f = top->focusWidget();
    return window_of_widget(f);
}

HWND SetFocus(HWND hwnd) {
    const HWND previous = GetFocus();
    if (!hwnd) {
        if (QWidget *f = QApplication::focusWidget()) f->clearFocus();
        return previous;
    }
    Companion *c = companion(lookup<WindowRec>(hwnd));
    if (!c || !c->widget()) return HWND();
    c->widget()->setFocus(Qt::OtherFocusReason);
    return previous;
}
