#include "platform/qt/scrollbar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QApplication>
#include <cstdlib>
#include <algorithm>

#include "platform/qt/pump.h"

namespace plat::qt {

namespace {

// Thumb moves have no code here: sliderMoved and sliderReleased report them.
bool action_code(int action, WPARAM *code) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: *code = SB_LINEUP; return true;
    case QAbstractSlider::SliderSingleStepAdd: *code = SB_LINEDOWN; return true;
    case QAbstractSlider::SliderPageStepSub: *code = SB_PAGEUP; return true;
    case QAbstractSlider::SliderPageStepAdd: *code = SB_PAGEDOWN; return true;
    case QAbstractSlider::SliderToMinimum: *code = SB_TOP; return true;
    case QAbstractSlider::SliderToMaximum: *code = SB_BOTTOM; return true;
    default: return false;
    }
}

// Keys by direction, not by Qt's mapping, which swaps the arrows of a horizontal bar.
bool key_code(int key, WPARAM *code) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up: *code = SB_LINEUP; return true;
    case Qt::Key_Right:
    case Qt::Key_Down: *code = SB_LINEDOWN; return true;
    case Qt::Key_PageUp: *code = SB_PAGEUP; return true;
    case Qt::Key_PageDown: *code = SB_PAGEDOWN; return true;
    case Qt::Key_Home: *code = SB_TOP; return true;
    case Qt::Key_End: *code = SB_BOTTOM; return true;
    default: return false;
    }
}

} // namespace

QPoint WheelLines::take(const QWheelEvent *e) {
    QPoint turn = e->angleDelta();
    if ((e->modifiers() & Qt::ShiftModifier) && turn.x() == 0) turn = QPoint(turn.y(), 0);
    rest_ += turn;
    const int per_notch = QApplication::wheelScrollLines();
    // Turning away from the user moves up, so the lines count the other way.
    const QPoint notches(rest_.x() / 120, rest_.y() / 120);
    rest_ -= notches * 120;
    return -notches * per_notch;
}

ClassicScrollBar::ClassicScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent) {
    // Without tracking the value stays put while the thumb is dragged; the program decides.
    setTracking(false);
    // Its "Scroll here" entry would move the bar behind the program's back.
    setContextMenuPolicy(Qt::NoContextMenu);
    setRange(0, 0);
    setSingleStep(1);
    setPageStep(0); // a thumb of fixed size, as classic bars have
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { action(a); });
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int p) { send(SB_THUMBTRACK, p); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { thumb_released(); });
}

void ClassicScrollBar::set_target(HWND notify, HWND control) {
    notify_ = notify;
    control_ = control;
}

void ClassicScrollBar::set_scroll_range(int min, int max) {
    min_ = min;
    max_ = max;
    pos_ = std::clamp(pos_, min_, std::max(min_, max_));
    QSignalBlocker quiet(this);
    setRange(min_, std::max(min_, max_));
    if (!isSliderDown()) setValue(pos_);
}

int ClassicScrollBar::set_scroll_pos(int pos) {
    const int old = pos_;
    pos_ = std::clamp(pos, min_, std::max(min_, max_));
    if (!isSliderDown()) {
        QSignalBlocker quiet(this);
        setValue(pos_);
    }
    return old;
}

QRect ClassicScrollBar::part_rect(QStyle::SubControl part) const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, this);
}

void ClassicScrollBar::action(int a) {
    // Qt has already moved the slider for the action: put it back, the program moves it.
    setSliderPosition(value());
    if (WPARAM code; action_code(a, &code)) send(code, 0);
}

void ClassicScrollBar::thumb_released() {
    send(SB_THUMBPOSITION, sliderPosition());
    // Shows what the program set while the thumb was held, or the old position again.
    if (value() != pos_) {
        QSignalBlocker quiet(this);
        setValue(pos_);
    }
}

void ClassicScrollBar::send(WPARAM code, int pos) {
    if (!notify_) return;
    const UINT msg = orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    const HandlerScope handler;
    SendMessage(notify_, msg, code, MAKELONG(static_cast<WORD>(pos), control_.v));
}

void ClassicScrollBar::mousePressEvent(QMouseEvent *e) {
    const bool first = pressed_ == Qt::NoButton;
    QScrollBar::mousePressEvent(e);
    if (first && (e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton))
        pressed_ = e->button();
}

void ClassicScrollBar::mouseReleaseEvent(QMouseEvent *e) {
    QScrollBar::mouseReleaseEvent(e);
    if (e->button() != pressed_) return;
    pressed_ = Qt::NoButton;
    send(SB_ENDSCROLL, 0);
}

void ClassicScrollBar::keyPressEvent(QKeyEvent *e) {
    WPARAM code;
    if (!key_code(e->key(), &code)) {
        e->ignore();
        return;
    }
    send(code, 0);
}

void ClassicScrollBar::keyReleaseEvent(QKeyEvent *e) {
    WPARAM code;
    if (!key_code(e->key(), &code)) {
        e->ignore();
        return;
    }
    if (!e->isAutoRepeat()) send(SB_ENDSCROLL, 0);
}

void ClassicScrollBar::scroll_lines(int lines) {
    if (lines == 0) return;
    for (int i = std::abs(lines); i > 0; --i)
        send(lines < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    send(SB_ENDSCROLL, 0);
}

// Over a window's own bar the window takes the wheel (Shift turns it across); a control
// scrolls along its length whichever way the wheel turns.
void ClassicScrollBar::wheelEvent(QWheelEvent *e) {
    if (!control_) {
        e->ignore();
        return;
    }
    const QPoint lines = wheel_.take(e);
    scroll_lines(lines.x() + lines.y());
}

} // namespace plat::qt
