// Classic scroll bars on QScrollBar: the user's actions become WM_HSCROLL/WM_VSCROLL codes,
// and only the program moves the bar. Window bars and scroll bar controls share it.
#pragma once

#include <QScrollBar>
#include <QWheelEvent>
#include <QStyle>

#include "platform/classic_user.h"

namespace plat::qt {

// Wheel turns as lines: a notch (120 eighths of a degree) is the desktop's lines per notch,
// a fine wheel's part notches add up. Shift turns a vertical wheel into a horizontal one.
class WheelLines {
  public:
    QPoint take(const QWheelEvent *e); // lines across and down; negative: left or up
  private:
    QPoint rest_;
};

class ClassicScrollBar : public QScrollBar {
  public:
    ClassicScrollBar(Qt::Orientation orientation, QWidget *parent);

    // Where the codes go: WM_HSCROLL or WM_VSCROLL (by orientation) sent to `notify`, code in
    // wParam, thumb position in LOWORD(lParam), `control` in HIWORD(lParam) (null for the
    // bars of a window itself).
    void set_target(HWND notify, HWND control);

    // The classic range and position. Setting a range clamps the position into it. While the
    // user drags the thumb, a new position is remembered and shown when the thumb is let go,
    // so the thumb keeps following the pointer.
    void set_scroll_range(int min, int max);
    int set_scroll_pos(int pos); // returns the previous position
    int scroll_pos() const { return pos_; }
    int scroll_min() const { return min_; }
    int scroll_max() const { return max_; }
    bool range_empty() const { return max_ <= min_; }

    // Where a part of the bar (arrow, page area, thumb) lies, in the bar's coordinates.
    QRect part_rect(QStyle::SubControl part) const;

    // Lines up (negative) or down, as that many clicks on an arrow, then the end code.
    void scroll_lines(int lines);

  protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

  private:
    void action(int action);
    void thumb_released();
    void send(WPARAM code, int pos);

    HWND notify_, control_;
    int min_ = 0, max_ = 0, pos_ = 0;
    Qt::MouseButton pressed_ = Qt::NoButton;
    WheelLines wheel_;
};

// A companion whose window has classic scroll bars: a main window answers SB_HORZ and
// SB_VERT, a scroll bar control SB_CTL. Found from a window's companion by dynamic_cast.
struct ScrollHost {
    virtual ~ScrollHost() = default;
    // nullptr when the window has no such bar.
    virtual ClassicScrollBar *scroll_bar(int bar) = 0;
    // After SetScrollRange; a main window shows or hides the bar here, which can change its
    // client area and so send WM_SIZE.
    virtual void scroll_range_changed(int) {}
};

} // namespace plat::qt
