// The test interface of the windowing half: user input through Qt's own event paths, what
// is on screen, and loops that wait for an outcome.
#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtMath>
#include <algorithm>

#include "platform/qt/app.h"
#include "platform/qt/layer.h"
#include "platform/qt/mainwidget.h"
#include "platform/qt/menu.h"
#include "platform/qt/pump.h"
#include "platform/qt/queue.h"
#include "platform/testapi.h"

using namespace plat::qt;

namespace {

// Takes one message and dispatches it as the program's loop does; false when there was
// none. A WM_QUIT is left queued and *quit set.
bool dispatch_one(bool *quit) {
    MSG msg;
    if (!PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        // PM_REMOVE has taken the message off the queue; it goes back to the front so that the
        // next loop to read the queue ends on it too.
        requeue_front(msg);
        *quit = true;
        return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return true;
}

} // namespace

namespace plat::qt {

namespace {
// Goes by where the real pointer is, not by the point of the event about to be sent. Over no
// widget of the program the answer is false.
bool top_under_mouse(QWindow *w) {
    auto *ww = qobject_cast<QWidget *>(QApplication::widgetAt(QCursor::pos()));
    return ww && ww->window()->windowHandle() == w;
}
} // namespace

// Qt's mouse events share their point with the device's current one, so an event made long
// before it is handled would carry a later position: each is made when its turn comes.
void post_window_mouse(QWidget *top, QEvent::Type type, QPointF at, Qt::MouseButton button,
                       Qt::MouseButtons buttons) {
    // A widget has a native window only once one has been created for it; before that the event is
    // dropped without notice.
    QWindow *w = top ? top->windowHandle() : nullptr;
    if (!w) return;
    // The window is the context of the queued call, so Qt drops the call if the window is deleted
    // before its turn. Calls for one window run in the order they were posted, which keeps a press
    // ahead of its release.
    QMetaObject::invokeMethod(
        w,
        [w, type, at, button, buttons] {
            const QPointF local = at;
            if (type == QEvent::MouseMove && !top_under_mouse(w)) {
                // The pointer comes into the window first, as it does on a screen.
                QEnterEvent enter(local, local, QPointF(w->mapToGlobal(QPoint())) + local);
                QCoreApplication::sendEvent(w, &enter);
            }
            QMouseEvent e(type, local, local, QPointF(w->mapToGlobal(QPoint())) + local, button,
                          buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        },
        Qt::QueuedConnection);
}

} // namespace plat::qt

namespace {

// In a Qt mouse event the last argument is the state after the event, so the release names the
// left button but reports none held.
void post_click(QWidget *top, QPoint at) {
    post_window_mouse(top, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    post_window_mouse(top, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// isHidden looks at the bar's own state, so a bar that is not hidden itself still counts while the
// window around it is off the screen.
ClassicScrollBar *shown_bar(HWND hwnd, int bar) {
    MainWidget *mw = main_widget(hwnd);
    ClassicScrollBar *b = mw ? mw->scroll_bar(bar) : nullptr;
    return b && !b->isHidden() ? b : nullptr;
}

// Up means towards the minimum, so on a horizontal bar LineUp and PageUp are the parts on the low
// side of the thumb.
QStyle::SubControl sub_control(quazel_test::ScrollPart part) {
    using P = quazel_test::ScrollPart;
    switch (part) {
    case P::LineUp: return QStyle::SC_ScrollBarSubLine;
    case P::LineDown: return QStyle::SC_ScrollBarAddLine;
    case P::PageUp: return QStyle::SC_ScrollBarSubPage;
    case P::PageDown: return QStyle::SC_ScrollBarAddPage;
    case P::Thumb: return QStyle::SC_ScrollBarSlider;
    }
    return QStyle::SC_None;
}

} // namespace

namespace quazel_test {

HINSTANCE program_instance() {
    // The full qualification is needed: the bare name would find this very function and call it
    // without end.
    return plat::qt::program_instance();
}

// The condition is tested before the deadline, so a timeout of 0 still succeeds when it already
// holds, and -1 waits without limit. After a WM_QUIT it is tested one last time, then the answer
// is false.
bool run_until(const std::function<bool()> &cond, int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    QTimer tick; // wakes the wait, so the deadline is seen
    tick.start(5);
    bool quit = false;
    while (!cond()) {
        if (deadline.hasExpired() || quit) return false;
        // Sleeps only when the queue was empty; after a dispatched message the condition is tested
        // at once, as that message may have fulfilled it.
        if (!dispatch_one(&quit) && !quit) WaitMessage();
    }
    return true;
}

// A round without a message ends the work only if take_pump_busy has nothing to report either. A
// WM_QUIT also ends it and stays queued.
void run_pending() {
    bool quit = false;
    // Bounded: a window that never validates would be painted for ever.
    for (int i = 0; i < 10000 && !quit; ++i)
        if (!dispatch_one(&quit) && !take_pump_busy()) return;
}

void post_mouse(HWND hwnd, Mouse what, int x, int y) {
    // One button state for all windows, as there is one mouse: a move posted to a second window
    // after a press in the first is still a drag.
    static bool held = false;
    MainWidget *mw = main_widget(hwnd);
    if (!mw) return;
    // Client points are device pixels; Qt's events carry its own units.
    const qreal dpr = mw->devicePixelRatioF();
    // The client area's origin is already in Qt's units, so only the point is divided. With the
    // client at (0, 24) and a scale of 2, client point (30, 10) becomes (15, 29).
    const QPointF at = QPointF(mw->widget()->mapTo(mw, QPoint())) + QPointF(x, y) / dpr;
    switch (what) {
    case Mouse::Press:
        held = true;
        post_window_mouse(mw, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        break;
    case Mouse::Move:
        // No button causes a move, so the button held goes only into the state argument.
        post_window_mouse(mw, QEvent::MouseMove, at, Qt::NoButton,
                          held ? Qt::LeftButton : Qt::NoButton);
        break;
    case Mouse::Release:
        held = false;
        post_window_mouse(mw, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        break;
    }
}

// The turns go into Qt's angle delta, in eighths of a degree, so 120 is one notch. In Qt's sense a
// positive vertical value turns the wheel away from the user.
void post_wheel(HWND hwnd, int x, int y, int across, int down, bool shift) {
    MainWidget *mw = main_widget(hwnd);
    if (!mw) return;
    const qreal dpr = mw->devicePixelRatioF();
    const QPointF at = QPointF(mw->widget()->mapTo(mw, QPoint())) + QPointF(x, y) / dpr;
    QMetaObject::invokeMethod(
        mw,
        [mw, at, across, down, shift] {
            // Qt passes a wheel event it makes itself up to the parents until one takes it;
            // one sent from here would stay with the widget under the point, so this does.
            QWidget *to = mw->childAt(at.toPoint());
            // Starts at the innermost child, or at the window itself where there is none, and
            // stops after the window.
            for (QWidget *w = to ? to : mw; w; w = w == mw ? nullptr : w->parentWidget()) {
                const QPointF local = w->mapFrom(mw, at);
                // A new event for each widget, because the position is in that widget's
                // coordinates and the accepted flag must start afresh.
                QWheelEvent e(local, mw->mapToGlobal(at), QPoint(), QPoint(across, down),
                              Qt::NoButton, shift ? Qt::ShiftModifier : Qt::NoModifier,
                              Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(w, &e);
                if (e.isAccepted()) break;
            }
        },
        Qt::QueuedConnection);
}

void post_user_resize(HWND hwnd, int width, int height) {
    MainWidget *mw = main_widget(hwnd);
    if (!mw) return;
    // Through the native window, as a window manager does, whatever the size hints say.
    QMetaObject::invokeMethod(
        mw,
        [mw, width, height] {
            // The size is that of the whole widget with its menu bar, not of the client area, and
            // is turned from device pixels into Qt's units. The native window is fetched when the
            // call runs, as it may not exist yet at posting.
            if (QWindow *w = mw->windowHandle())
                w->resize(mw->to_units(width), mw->to_units(height));
        },
        Qt::QueuedConnection);
}

// A fixed size shows as equal minimum and maximum sizes.
bool window_resizable(HWND hwnd) {
    MainWidget *mw = main_widget(hwnd);
    return mw && mw->minimumSize() != mw->maximumSize();
}

// Both pointers are written in every case, so neither may be null; a handle without a main widget
// gives 0 by 0.
void window_minimum(HWND hwnd, int *width, int *height) {
    *width = *height = 0;
    if (MainWidget *mw = main_widget(hwnd)) {
        *width = mw->to_device(mw->minimumWidth());
        *height = mw->to_device(mw->minimumHeight());
    }
}

void post_window_state(HWND hwnd, WindowState state) {
    MainWidget *mw = main_widget(hwnd);
    if (!mw) return;
    const Qt::WindowStates s = state == WindowState::Minimized   ? Qt::WindowMinimized
                               : state == WindowState::Maximized ? Qt::WindowMaximized
                                                                 : Qt::WindowNoState;
    // Goes to the widget and not through ShowWindow, so the layer learns of the change from Qt, as
    // it does when the user clicks a title bar button.
    QMetaObject::invokeMethod(
        mw, [mw, s] { mw->setWindowState(s); }, Qt::QueuedConnection);
}

void post_close_box(HWND hwnd) {
    MainWidget *mw = main_widget(hwnd);
    // Posted to the native window, where a window manager's close request arrives too. The event
    // queue takes ownership of the event.
    if (mw && mw->windowHandle()) QCoreApplication::postEvent(mw->windowHandle(), new QCloseEvent);
}

// True means that the command was found and queued, not that it has run.
bool post_menu_command(HWND hwnd, int id) {
    MainWidget *mw = main_widget(hwnd);
    QAction *a = mw ? find_menu_command(mw->menu_bar(), id) : nullptr;
    if (!a) return false;
    QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
    return true;
}

bool post_scroll_click(HWND hwnd, int bar, ScrollPart part) {
    ClassicScrollBar *b = shown_bar(hwnd, bar);
    // The place is worked out now but clicked later. Clicks posted in a row without running the
    // queue aim at the bar as it is at this moment, even if the first one moves the thumb.
    const QRect r = b ? b->part_rect(sub_control(part)) : QRect();
    if (r.isEmpty()) return false;
    post_click(b->window(), b->mapTo(b->window(), r.center()));
    return true;
}

// The distance is in Qt's units and is not divided by the scale as client points are; a negative
// one drags left or up. Without the release the thumb stays held, so new positions set by the
// program are not shown yet.
bool post_thumb_drag(HWND hwnd, int bar, int pixels, bool release) {
    ClassicScrollBar *b = shown_bar(hwnd, bar);
    const QRect r = b ? b->part_rect(QStyle::SC_ScrollBarSlider) : QRect();
    if (r.isEmpty()) return false;
    QWidget *top = b->window();
    const QPoint from = b->mapTo(top, r.center());
    const QPoint step = b->orientation() == Qt::Horizontal ? QPoint(1, 0) : QPoint(0, 1);
    post_window_mouse(top, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    constexpr int moves = 4;
    // Multiplying before dividing makes the last step land on the full distance: 30 pixels go 7,
    // 15, 22, 30.
    for (int i = 1; i <= moves; ++i)
        post_window_mouse(top, QEvent::MouseMove, from + step * (pixels * i / moves), Qt::NoButton,
                          Qt::LeftButton);
    if (release)
        post_window_mouse(top, QEvent::MouseButtonRelease, from + step * pixels, Qt::LeftButton,
                          Qt::NoButton);
    return true;
}

// The keys go straight to the bar, so it need not have the keyboard focus.
bool post_scroll_key(HWND hwnd, int bar, int qt_key) {
    ClassicScrollBar *b = shown_bar(hwnd, bar);
    if (!b) return false;
    QCoreApplication::postEvent(b, new QKeyEvent(QEvent::KeyPress, qt_key, Qt::NoModifier));
    QCoreApplication::postEvent(b, new QKeyEvent(QEvent::KeyRelease, qt_key, Qt::NoModifier));
    return true;
}

// Failure gives 0xFFFFFFFF, which no colour can equal because the result is masked to 24 bits.
std::uint32_t screen_pixel(HWND hwnd, int x, int y) {
    MainWidget *mw = main_widget(hwnd);
    if (!mw || !mw->screen()) return 0xFFFFFFFF;
    // The grab is in Qt's units and holds device pixels: one unit, then the pixel in it.
    const qreal dpr = mw->devicePixelRatioF();
    const QPoint p = mw->widget()->mapTo(mw, QPoint(qFloor(x / dpr), qFloor(y / dpr)));
    const QPixmap shot = mw->screen()->grabWindow(mw->winId(), p.x(), p.y(), 1, 1);
    if (shot.isNull()) return 0xFFFFFFFF;
    const QImage img = shot.toImage();
    // Takes the unit's first device pixel from x: at scale 1.5, x = 4 lies in unit 2, which starts
    // at pixel 3, so column 1 of the grab is read. The bounds keep the index inside the grabbed
    // image, whatever size it came out as.
    const int ix = std::min(img.width() - 1, x - qFloor(qFloor(x / dpr) * dpr));
    const int iy = std::min(img.height() - 1, y - qFloor(qFloor(y / dpr) * dpr));
    return img.pixel(std::max(ix, 0), std::max(iy, 0)) & 0xFFFFFF;
}

int menu_bar_height(HWND hwnd) {
    MainWidget *mw = main_widget(hwnd);
    return mw ? mw->menu_height() : 0;
}

int scroll_bar_extent(HWND hwnd, int bar) {
    ClassicScrollBar *b = shown_bar(hwnd, bar);
    if (!b) return 0;
    const int units = b->orientation() == Qt::Horizontal ? b->height() : b->width();
    // main_widget cannot be null here, since shown_bar found the bar through it.
    return main_widget(hwnd)->to_device(units);
}

// Reads Qt's slider position, which follows the pointer during a drag, whereas GetScrollPos gives
// the position the program set. A hidden bar answers too.
int scroll_thumb_position(HWND hwnd, int bar) {
    MainWidget *mw = main_widget(hwnd);
    ClassicScrollBar *b = mw ? mw->scroll_bar(bar) : nullptr;
    return b ? b->sliderPosition() : 0;
}

bool window_enabled(HWND hwnd) {
    plat::WindowRec *w = plat::lookup<plat::WindowRec>(hwnd);
    QWidget *top = window_widget(hwnd);
    // Both the classic style bit and Qt's own state must say enabled, so the two getting out of
    // step shows as false.
    return w && !(w->style & WS_DISABLED) && top && top->isEnabled();
}

// Asks Qt about the real activation and not active_window(), which is changed before Qt's late
// report arrives.
bool window_active(HWND hwnd) {
    QWidget *top = window_widget(hwnd);
    return top && top->isActiveWindow();
}

int client_cursor_shape(HWND hwnd) {
    MainWidget *mw = main_widget(hwnd);
    return mw ? static_cast<int>(mw->widget()->cursor().shape()) : -1;
}

// For File, Edit, a separator and Help, right_end false gives File and Edit, true gives Help. The
// separator itself is in neither list.
std::vector<std::string> menu_bar_titles(HWND hwnd, bool right_end) {
    MainWidget *mw = main_widget(hwnd);
    QMenuBar *bar = mw ? mw->menu_bar() : nullptr;
    std::vector<std::string> out;
    if (!bar) return out;
    // The right end is what follows the bar's separator.
    bool right = false;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            right = true;
        else if (right == right_end)
            out.push_back(a->text().toStdString());
    }
    return out;
}

int menu_bar_count(HWND hwnd) {
    MainWidget *mw = main_widget(hwnd);
    // findChildren searches the whole widget tree, so a replaced menu bar that was not deleted
    // would be counted as well.
    return mw ? static_cast<int>(mw->findChildren<QMenuBar *>().size()) : 0;
}

std::vector<MenuTitle> menu_title_places(HWND hwnd) {
    MainWidget *mw = main_widget(hwnd);
    QMenuBar *bar = mw ? mw->menu_bar() : nullptr;
    std::vector<MenuTitle> out;
    if (!bar) return out;
    for (QAction *a : bar->actions()) {
        // The places are in the bar's own coordinates. One is added to right(), which names the
        // last unit inside, so the end handed out lies just past the title.
        const QRect r = bar->actionGeometry(a);
        if (!a->isSeparator())
            out.push_back(
                {a->text().toStdString(), mw->to_device(r.left()), mw->to_device(r.right() + 1)});
    }
    return out;
}

std::string open_menu_title(HWND hwnd) {
    MainWidget *mw = main_widget(hwnd);
    QMenuBar *bar = mw ? mw->menu_bar() : nullptr;
    QAction *a = bar ? bar->activeAction() : nullptr;
    // An active action may be merely highlighted, as when the keyboard enters the bar; only a
    // visible menu counts as open.
    return a && a->menu() && a->menu()->isVisible() ? a->text().toStdString() : std::string();
}

void post_window_key(HWND hwnd, int qt_key, bool alt) {
    QWidget *top = window_widget(hwnd);
    if (!top) return;
    // To the focus, as a keyboard gives it: an open popup takes the keys first.
    QMetaObject::invokeMethod(
        top,
        [qt_key, alt] {
            const Qt::KeyboardModifiers mods = alt ? Qt::AltModifier : Qt::NoModifier;
            // The receiver is chosen when the call runs, so hwnd need not be the window that gets
            // the keys. Press and release go to the same widget, even if the press opens or closes
            // a popup.
            QWidget *to = QApplication::activePopupWidget();
            if (!to) to = QApplication::focusWidget();
            if (!to) to = QApplication::activeWindow();
            if (!to) return;
            QKeyEvent press(QEvent::KeyPress, qt_key, mods);
            QCoreApplication::sendEvent(to, &press);
            QKeyEvent release(QEvent::KeyRelease, qt_key, mods);
            QCoreApplication::sendEvent(to, &release);
        },
        Qt::QueuedConnection);
}

} // namespace quazel_test
