// Top-level windows: creation, showing, sizing, destruction, and the default procedure.
#include <QScreen>
#include <QString>
#include <algorithm>
#include <cstring>

#include "platform/qt/layer.h"
#include "platform/qt/mainwidget.h"

namespace plat::qt {

MainWidget *main_widget(HWND hwnd) {
    return dynamic_cast<MainWidget *>(companion(lookup<WindowRec>(hwnd)));
}

namespace {

// The size CreateWindow gives for CW_USEDEFAULT.
constexpr int default_width = 640, default_height = 480;

// A handle without a brush record, or a hollow brush, leaves has_background false, and ShowWindow
// then does not fill the client area.
void class_background(WindowRec *w, HBRUSH brush) {
    BrushRec *b = lookup<BrushRec>(brush);
    w->has_background = b && !b->hollow;
    if (b) w->background = b->color;
}

} // namespace

} // namespace plat::qt

using namespace plat;
using namespace plat::qt;

// Only top-level windows are made here; dialogs and their controls come from templates.
HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU, HINSTANCE instance, void *param) {
    const WindowClass *cls = class_name ? find_class(class_name) : nullptr;
    if (!cls || parent || (style & WS_CHILD)) return HWND();
    auto rec = std::make_unique<WindowRec>();
    // ShowWindow reads WS_VISIBLE as "already on screen". Were it set here, the first show would
    // skip the background fill, the full update area and the WM_SIZE.
    rec->style = style & ~WS_VISIBLE;
    rec->proc = cls->proc;
    rec->class_name = cls->name;
    rec->text = title ? title : "";
    class_background(rec.get(), cls->background);
    const HWND hwnd = adopt_window(std::move(rec));
    if (!hwnd) return hwnd;
    const QSize outer(width == CW_USEDEFAULT ? default_width : width,
                      height == CW_USEDEFAULT ? default_height : height);
    // The program's creation size and place are for a screen at scale 1: in the desktop's
    // units they come out as large at every scale, with more device pixels at a higher one.
    auto *mw = new MainWidget(hwnd, *cls, style, QString::fromUtf8(title ? title : ""), outer);
    // Placed by the layer, so its geometry is known before the window manager shows it
    // (boxes centre on it): where the program says, else in the middle of the screen.
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) {
        mw->move(x, y);
    } else if (QScreen *s = mw->screen()) {
        const QRect free = s->availableGeometry();
        // A free area of 1920 by 1080 at the origin has its centre at (959, 539), so a widget of
        // 640 by 480 goes to (639, 299).
        mw->move(free.center() - QPoint(mw->width() / 2, mw->height() / 2));
    }
    // The record was moved into adopt_window, so it is reached through its handle from here on.
    // The widget must be attached before WM_CREATE, whose handler may already call functions that
    // look for it with main_widget.
    lookup<WindowRec>(hwnd)->toolkit = static_cast<Companion *>(mw);

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    // The size is the real one in device pixels, with defaults filled in, while x and y are passed
    // on as the caller gave them, CW_USEDEFAULT included.
    cs.cx = mw->to_device(mw->width());
    cs.cy = mw->to_device(mw->height());
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = class_name;
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return HWND();
    }
    // The WM_CREATE handler may have destroyed the window, and so may a handler run by ShowWindow,
    // hence a test before showing and another before the handle is returned.
    if ((style & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : HWND();
}

BOOL IsWindow(HWND hwnd) {
    WindowRec *w = lookup<WindowRec>(hwnd);
    return w && !w->destroyed;
}

BOOL DestroyWindow(HWND hwnd) {
    MainWidget *mw = main_widget(hwnd);
    if (!mw || mw->destroying()) return FALSE;
    // Marked before any message goes out, so a handler that calls DestroyWindow again gets FALSE
    // instead of starting a second destruction.
    mw->begin_destroy();
    // Off the screen first, which ends its activation, as the classic order has it.
    lookup<WindowRec>(hwnd)->style &= ~WS_VISIBLE;
    mw->hide();
    // Done here without waiting for Qt's own report, so that WM_ACTIVATE with 0 comes before
    // WM_DESTROY.
    if (active_window() == hwnd) window_became_inactive(hwnd);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    // Set only after WM_DESTROY, so IsWindow still holds while the handler runs. The record is
    // looked up afresh because that handler is the program's code.
    if (WindowRec *w = lookup<WindowRec>(hwnd)) w->destroyed = true;
    mw->detach();
    retire_widget(mw);
    release_window(hwnd);
    return TRUE;
}

// The result tells whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
    MainWidget *mw = main_widget(hwnd);
    WindowRec *w = lookup<WindowRec>(hwnd);
    if (!mw || w->destroyed) return FALSE;
    const bool was_visible = w->style & WS_VISIBLE;
    if (cmd == SW_HIDE) {
        w->style &= ~WS_VISIBLE;
        mw->hide();
        if (active_window() == hwnd) window_became_inactive(hwnd);
        return was_visible;
    }
    // Commands that name no state, such as SW_SHOW, keep the present one: a maximized window shown
    // again stays maximized.
    Qt::WindowStates state =
        mw->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    switch (cmd) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: state = Qt::WindowMinimized; break;
    case SW_SHOWMAXIMIZED: state = Qt::WindowMaximized; break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: state = Qt::WindowNoState; break;
    default: break;
    }
    // SW_MINIMIZE and SW_SHOWMINIMIZED lead to the same state, but only the second activates the
    // window.
    const bool activate = cmd != SW_MINIMIZE;
    if (was_visible) {
        mw->set_state(state);
        if (activate && IsWindow(hwnd)) activate_window(hwnd);
        return TRUE;
    }
    // A window coming into view: the class brush at once, the program's picture with the
    // next WM_PAINT, without erasing what the brush put there.
    const Rect all{0, 0, w->client.w, w->client.h};
    if (w->has_background) w->client.fill(all, w->background);
    w->update = all;
    w->erase = false;
    w->style |= WS_VISIBLE;
    mw->show_in_state(state);
    if (activate) activate_window(hwnd);
    // Activation sends WM_ACTIVATE, whose handler may destroy the window, so the old record
    // pointer is not used again. The size is packed with the width in the low word: 640 by 480
    // gives 0x01E00280.
    if ((w = lookup<WindowRec>(hwnd)) && !w->destroyed)
        SendMessage(hwnd, WM_SIZE, mw->size_kind(),
                    MAKELONG(static_cast<WORD>(w->client.w), static_cast<WORD>(w->client.h)));
    return FALSE;
}

// Sends WM_PAINT straight to the window procedure instead of leaving it to the message loop, and
// does nothing when no area is waiting to be painted.
void UpdateWindow(HWND hwnd) {
    WindowRec *w = lookup<WindowRec>(hwnd);
    if (w && !w->destroyed && (w->style & WS_VISIBLE) && !w->update.empty())
        SendMessage(hwnd, WM_PAINT, 0, 0);
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    MainWidget *mw = main_widget(hwnd);
    if (!mw || !IsWindow(hwnd)) return FALSE;
    if (!(flags & SWP_NOMOVE)) mw->move(mw->to_units(x), mw->to_units(y));
    // The window to be placed behind is not looked at: without SWP_NOZORDER the window goes to the
    // top.
    if (!(flags & SWP_NOZORDER)) mw->raise();
    if (!(flags & SWP_NOSIZE)) mw->set_outer_size(QSize(cx, cy));
    // Looked up after the move and the resize, so a window destroyed in the meantime is not
    // activated.
    WindowRec *w = lookup<WindowRec>(hwnd);
    if (!(flags & SWP_NOACTIVATE) && w && !w->destroyed && (w->style & WS_VISIBLE))
        activate_window(hwnd);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT *rect) {
    MainWidget *mw = main_widget(hwnd);
    if (!mw || !rect || !IsWindow(hwnd)) return FALSE;
    // The far edges are left + width and top + height, because QRect::right() and bottom() name
    // the last unit inside: at scale 1, left 100 and width 640 give 740, not 739.
    const QRect g = mw->geometry();
    const auto at = [mw](int units) { return static_cast<std::int16_t>(mw->to_device(units)); };
    *rect = RECT{at(g.left()), at(g.top()), at(g.left() + g.width()), at(g.top() + g.height())};
    return TRUE;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR text, int max) {
    if (!text || max <= 0) return 0;
    // A window procedure that does not answer WM_GETTEXT thus leaves an empty string, not the
    // caller's old bytes.
    text[0] = '\0';
    const WPARAM room = static_cast<WPARAM>(std::min(max, 0xFFFF));
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, room, reinterpret_cast<LPARAM>(text)));
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the update area. Without the pair the window would stay due for
        // painting and be sent WM_PAINT again and again.
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        WindowRec *w = lookup<WindowRec>(hwnd);
        if (!w) return FALSE;
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (!w->parent)
            if (QWidget *top = window_widget(hwnd)) top->setWindowTitle(QString::fromUtf8(w->text));
        return TRUE;
    }
    case WM_GETTEXT: {
        WindowRec *w = lookup<WindowRec>(hwnd);
        auto *out = reinterpret_cast<LPSTR>(lParam);
        if (!w || !out || wParam == 0) return 0;
        lstrcpyn_bounded(out, w->text.c_str(), wParam);
        // Measured on the copy, so a text cut to fit the buffer reports its cut length.
        return static_cast<LRESULT>(std::strlen(out));
    }
    default: return 0;
    }
}
