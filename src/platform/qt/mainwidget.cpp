#include "platform/qt/mainwidget.h"

#include <QCloseEvent>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "platform/qt/cursor.h"
#include "platform/qt/menu.h"
#include "platform/qt/pump.h"
#include "platform/qt/queue.h"
#include "platform/res/rcparse.h"

namespace plat::qt {

namespace {

// Classic key state flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
                 MK_MBUTTON = 0x0010;

WPARAM key_state(const QMouseEvent *e) {
    WPARAM k = 0;
    if (e->buttons() & Qt::LeftButton) k |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) k |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton) k |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) k |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

std::int16_t clamp16(int v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

} // namespace

ClientArea::ClientArea(HWND hwnd, bool double_clicks, QWidget *parent)
    : QWidget(parent), hwnd_(hwnd), double_clicks_(double_clicks) {
    // The surface covers every pixel: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void ClientArea::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    WindowRec *w = lookup<WindowRec>(hwnd_);
    QRect shown;
    if (w && !w->client.px.empty()) {
        // One surface pixel to each device pixel, whatever the scale.
        const Surface &s = w->client;
        const qreal dpr = devicePixelRatioF();
        QImage image(reinterpret_cast<const uchar *>(s.px.data()), s.w, s.h, s.w * 4,
                     QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        const QRect all(0, 0, qFloor(s.w / dpr), qFloor(s.h / dpr));
        shown = e->rect().intersected(all);
        const QRectF source(shown.x() * dpr, shown.y() * dpr, shown.width() * dpr,
                            shown.height() * dpr);
        p.drawImage(QRectF(shown), image, source);
    }
    // Only while a resize is under way can the widget outgrow the surface.
    for (const QRect &r : QRegion(e->rect()).subtracted(shown))
        p.fillRect(r, palette().window());
}

void ClientArea::post(UINT msg, const QMouseEvent *e) {
    // Qt rounds a widget's event position to its own units; the global one keeps the
    // device pixel.
    const QPointF at = e->globalPosition() - mapToGlobal(QPointF(0, 0));
    const qreal dpr = devicePixelRatioF();
    const QPoint p(qFloor(at.x() * dpr + 1e-6), qFloor(at.y() * dpr + 1e-6));
    if (!hwnd_ || p.x() < 0 || p.y() < 0 || p.x() >= qRound(width() * dpr) ||
        p.y() >= qRound(height() * dpr))
        return;
    const QPoint g = (e->globalPosition() * dpr).toPoint();
    post_input(hwnd_, msg, key_state(e),
               MAKELONG(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())),
               POINT{clamp16(g.x()), clamp16(g.y())});
}

void ClientArea::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) post(WM_LBUTTONDOWN, e);
}

// Qt turns the second press of a quick pair into a double click; a class without
// CS_DBLCLKS sees two presses.
void ClientArea::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) post(double_clicks_ ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, e);
}

void ClientArea::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) post(WM_LBUTTONUP, e);
}

void ClientArea::mouseMoveEvent(QMouseEvent *e) {
    post(WM_MOUSEMOVE, e);
}

void ClientArea::enterEvent(QEnterEvent *) {
    pointer_entered(this);
}

void ClientArea::leaveEvent(QEvent *) {
    pointer_left(this);
}

MainWidget::MainWidget(HWND hwnd, const WindowClass &cls, DWORD style, const QString &title,
                       QSize outer)
    : hwnd_(hwnd), class_style_(cls.style) {
    setWindowTitle(title);
    setWindowIcon(icon_of(cls.icon));
    if (!cls.menu.empty())
        if (const MenuTemplate *m = resource_script().find_menu(cls.menu))
            menu_ = build_menu_bar(*m, hwnd, this);
    client_ = new ClientArea(hwnd, cls.style & CS_DBLCLKS, this);
    hbar_ = new ClassicScrollBar(Qt::Horizontal, this);
    vbar_ = new ClassicScrollBar(Qt::Vertical, this);
    for (ClassicScrollBar *b : {hbar_, vbar_}) {
        b->set_target(hwnd, HWND());
        b->setFocusPolicy(Qt::NoFocus); // a window's own bars never take the keyboard
    }
    // A window made with a bar shows it, with the classic initial range.
    if (style & WS_HSCROLL) hbar_->set_scroll_range(0, 100);
    if (style & WS_VSCROLL) vbar_->set_scroll_range(0, 100);
    size_box_ = new QWidget(this);
    size_box_->setAutoFillBackground(true);
    // The menu bar's height depends on the final style and font.
    ensurePolished();
    update_size_limits();
    resize(outer.expandedTo(QSize(0, 0)));
    outer_ = QSize(to_device(width()), to_device(height()));
    apply_geometry(false);
}

int MainWidget::to_device(int units) const {
    return qRound(units * devicePixelRatioF());
}

int MainWidget::to_units(int device) const {
    return qRound(device / devicePixelRatioF());
}

QWidget *MainWidget::widget() {
    return client_;
}

void MainWidget::flush(const Rect &c) {
    const qreal dpr = devicePixelRatioF();
    const int l = qFloor(c.l / dpr), t = qFloor(c.t / dpr);
    client_->update(QRect(l, t, qCeil(c.r / dpr) - l, qCeil(c.b / dpr) - t));
}

ClassicScrollBar *MainWidget::scroll_bar(int bar) {
    switch (bar) {
    case SB_HORZ: return hbar_;
    case SB_VERT: return vbar_;
    default: return nullptr;
    }
}

void MainWidget::scroll_range_changed(int) {
    apply_geometry(true);
}

int MainWidget::menu_height() const {
    return menu_ ? to_device(menu_->height()) : 0;
}

// The smallest window keeps the menu bar; the largest fits the screen's free area with the
// frame the window manager adds.
void MainWidget::update_size_limits() {
    int width = 1, height = 1;
    if (menu_) {
        width = std::max(width, menu_->minimumSizeHint().width());
        const int h = menu_->heightForWidth(width);
        height = std::max(height, h > 0 ? h : menu_->sizeHint().height());
    }
    setMinimumSize(width, height);
}

void MainWidget::set_outer_size(QSize size) {
    QSize want(to_units(std::max(size.width(), 0)), to_units(std::max(size.height(), 0)));
    if (QScreen *s = screen()) {
        const QRect free = s->availableGeometry();
        const QSize frame = isVisible() ? frameGeometry().size() - this->size() : QSize(0, 0);
        want = want.boundedTo(free.size() - frame);
        // Moved back onto the screen where it would reach past it.
        QPoint at = pos();
        at.setX(std::max(free.left(),
                         std::min(at.x(), free.right() + 1 - frame.width() - want.width())));
        at.setY(std::max(free.top(),
                         std::min(at.y(), free.bottom() + 1 - frame.height() - want.height())));
        if (at != pos() && isVisible()) move(at);
    }
    held_ = want;
    // Set first: the resize comes back to resizeEvent at once, and is no change from outside.
    outer_ = QSize(to_device(want.width()), to_device(want.height()));
    resize(want);
    // Qt may have kept the size within the widget's limits; that size counts.
    outer_ = QSize(to_device(width()), to_device(height()));
    apply_geometry(true);
    held_client_ = client_size();
}

QSize MainWidget::client_size() const {
    const WindowRec *w = lookup<WindowRec>(hwnd_);
    return w ? QSize(w->client.w, w->client.h) : QSize();
}

void MainWidget::set_state(Qt::WindowStates state) {
    if (state == state_) return;
    const Qt::WindowStates old = std::exchange(state_, state);
    setWindowState(state);
    state_changed(old, false);
}

void MainWidget::show_in_state(Qt::WindowStates state) {
    state_ = state;
    setWindowState(state);
    show();
}

WPARAM MainWidget::size_kind() const {
    if (state_ & Qt::WindowMinimized) return SIZE_MINIMIZED;
    if (state_ & (Qt::WindowMaximized | Qt::WindowFullScreen)) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

void MainWidget::hold_still(bool hold) {
    if (hold == pinned_) return;
    pinned_ = hold;
    if (hold) {
        // Fixed size hints would make the window manager drop a maximised or tiled state,
        // so a change from outside is undone instead, a few times at most: a tiling manager
        // that insists wins, and the program hears of it afterwards.
        held_ = size();
        held_client_ = client_size();
        undos_left_ = 3;
        return;
    }
    // Not inside the modal call that enabled it: its caller still runs.
    QTimer::singleShot(0, this, [this] { report_held(); });
}

void MainWidget::report_held() {
    if (holding() || !owed_ || !hwnd_) return;
    owed_ = false;
    WindowRec *w = lookup<WindowRec>(hwnd_);
    if (!w || w->destroyed) return;
    SendMessage(hwnd_, WM_SIZE, size_kind(),
                MAKELONG(static_cast<WORD>(w->client.w), static_cast<WORD>(w->client.h)));
}

void MainWidget::detach() {
    hwnd_ = HWND();
    client_->detach();
    hbar_->set_target(HWND(), HWND());
    vbar_->set_target(HWND(), HWND());
}

QSize MainWidget::place_children() {
    const int width = this->width(), height = this->height();
    int mh = 0;
    if (menu_) {
        // A narrow window wraps its menu bar onto more lines.
        mh = menu_->heightForWidth(width);
        if (mh < 0) mh = menu_->sizeHint().height();
        mh = std::min(mh, height);
    }
    const bool hv = !hbar_->range_empty(), vv = !vbar_->range_empty();
    const int vb = vv ? vbar_->sizeHint().width() : 0;
    const int hb = hv ? hbar_->sizeHint().height() : 0;
    const int cw = std::max(width - vb, 0), ch = std::max(height - mh - hb, 0);
    if (menu_) menu_->setGeometry(0, 0, width, mh);
    client_->setGeometry(0, mh, cw, ch);
    vbar_->setGeometry(cw, mh, vb, ch);
    vbar_->setVisible(vv);
    hbar_->setGeometry(0, mh + ch, cw, hb);
    hbar_->setVisible(hv);
    size_box_->setGeometry(cw, mh + ch, vb, hb);
    size_box_->setVisible(hv && vv);
    return QSize(to_device(cw), to_device(ch));
}

void MainWidget::apply_geometry(bool report, bool outside) {
    const QSize c = place_children();
    WindowRec *w = lookup<WindowRec>(hwnd_);
    if (!w) return;
    w->style &= ~(WS_HSCROLL | WS_VSCROLL);
    if (!hbar_->range_empty()) w->style |= WS_HSCROLL;
    if (!vbar_->range_empty()) w->style |= WS_VSCROLL;
    const int ow = w->client.w, oh = w->client.h, cw = c.width(), ch = c.height();
    if (cw == ow && ch == oh) return;
    // The surface shows the class brush where it grew, so nothing is erased: what the
    // program drew stays on screen until it paints again.
    window_set_client_size(w, cw, ch);
    if (((class_style_ & CS_HREDRAW) && cw != ow) || ((class_style_ & CS_VREDRAW) && ch != oh)) {
        InvalidateRect(hwnd_, nullptr, FALSE);
    } else {
        // Only what came into view needs painting.
        RECT right, below;
        SetRect(&right, ow, 0, cw, ch);
        SetRect(&below, 0, oh, cw, ch);
        InvalidateRect(hwnd_, &right, FALSE);
        InvalidateRect(hwnd_, &below, FALSE);
    }
    if (!report) return;
    if (outside && holding()) {
        owed_ = true;
        return;
    }
    SendMessage(hwnd_, WM_SIZE, size_kind(),
                MAKELONG(static_cast<WORD>(cw), static_cast<WORD>(ch)));
}

// How long the resizes that come with a restore from minimised may trail it.
constexpr int RestoreSettleMs = 150;

void MainWidget::state_changed(Qt::WindowStates old, bool outside) {
    // Between normal and maximised the size changes, and the resize reports it.
    if (bool(state_ & Qt::WindowMinimized) == bool(old & Qt::WindowMinimized)) return;
    WindowRec *w = lookup<WindowRec>(hwnd_);
    if (!w) return;
    if (outside) {
        // A restore from minimised is one WM_SIZE, with the size it ends at, even when that
        // is the size before minimising.
        owed_ = true;
        if (old & Qt::WindowMinimized) {
            settling_ = true;
            QTimer::singleShot(RestoreSettleMs, this, [this] {
                settling_ = false;
                report_held();
            });
        } else {
            report_held();
        }
        return;
    }
    SendMessage(hwnd_, WM_SIZE, size_kind(),
                MAKELONG(static_cast<WORD>(w->client.w), static_cast<WORD>(w->client.h)));
}

void MainWidget::resizeEvent(QResizeEvent *e) {
    const QSize device(to_device(e->size().width()), to_device(e->size().height()));
    // The layer's own resizes come back here with the size it already holds.
    if (device == outer_) return;
    const HandlerScope handler; // Qt may call it from within the layer's own resize
    outer_ = device;
    apply_geometry(true, true);
    if (pinned_ && e->size() != held_ && undos_left_ > 0 &&
        !(state_ & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        --undos_left_;
        QTimer::singleShot(0, this, [this] {
            if (pinned_ && size() != held_) resize(held_);
        });
    } else if (pinned_ && e->size() == held_ && client_size() == held_client_) {
        owed_ = false; // undone: nothing changed for the program
    }
}

void MainWidget::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (!hwnd_) return;
    const HandlerScope handler;
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            window_became_active(hwnd_);
        else
            window_became_inactive(hwnd_);
    } else if (e->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates s =
            windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
        if (s == state_) return;
        const Qt::WindowStates old = std::exchange(state_, s);
        state_changed(old, true);
    }
}

// The close box asks the program, which may or may not destroy the window; while another
// window of the program is modal it does nothing.
void MainWidget::closeEvent(QCloseEvent *e) {
    e->ignore();
    if (hwnd_ && isEnabled()) PostMessage(hwnd_, WM_CLOSE, 0, 0);
}

void MainWidget::wheelEvent(QWheelEvent *e) {
    const QPoint lines = wheel_.take(e);
    if (!hwnd_ || !isEnabled()) return;
    const HandlerScope handler;
    if (lines.y() && !vbar_->range_empty()) vbar_->scroll_lines(lines.y());
    if (lines.x() && !hbar_->range_empty()) hbar_->scroll_lines(lines.x());
}

ClassicScrollBar *MainWidget::bar_for_key(int key) const {
    ClassicScrollBar *bar = nullptr;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: bar = hbar_; break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: bar = vbar_; break;
    default: break;
    }
    return bar && !bar->range_empty() ? bar : nullptr;
}

void MainWidget::keyPressEvent(QKeyEvent *e) {
    if (!hwnd_ || e->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_F10 && menu_) {
        // The first menu opens as with its Alt+letter; the arrow keys travel on from there.
        for (QAction *a : menu_->actions())
            if (a->menu() && a->isVisible() && a->isEnabled()) {
                menu_->setActiveAction(a);
                break;
            }
        return;
    }
    if (ClassicScrollBar *bar = bar_for_key(e->key())) {
        QCoreApplication::sendEvent(bar, e); // the bar's own keys, with their codes
        return;
    }
    QWidget::keyPressEvent(e);
}

void MainWidget::keyReleaseEvent(QKeyEvent *e) {
    if (ClassicScrollBar *bar =
            hwnd_ && !(e->modifiers() & ~Qt::KeypadModifier) ? bar_for_key(e->key()) : nullptr) {
        QCoreApplication::sendEvent(bar, e);
        return;
    }
    QWidget::keyReleaseEvent(e);
}

} // namespace plat::qt
