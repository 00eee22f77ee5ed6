// The widget of a top-level window: menu bar, client area and scroll bars, placed by the
// layer (no Qt layout), so the client area is the window less the menu bar and the visible
// bars, and every change of it reaches the program as WM_SIZE.
#pragma once

#include <QWidget>

#include "platform/qt/companion.h"
#include "platform/qt/scrollbar.h"
#include "platform/qt/window.h"

class QMenuBar;

namespace plat::qt {

// Shows the client surface and turns the mouse into classic messages: only points inside
// the client area count, so a release outside it (which Qt's implicit grab still brings
// here) is not reported.
class ClientArea : public QWidget {
  public:
    ClientArea(HWND hwnd, bool double_clicks, QWidget *parent);
    void detach() { hwnd_ = HWND(); }

  protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

  private:
    void post(UINT msg, const QMouseEvent *e);

    HWND hwnd_;
    bool double_clicks_;
};

class MainWidget : public QWidget, public Companion, public ScrollHost {
  public:
    // Hidden, with its client size set silently: the first WM_SIZE comes with ShowWindow.
    // `outer` is in Qt's units.
    MainWidget(HWND hwnd, const WindowClass &cls, DWORD style, const QString &title, QSize outer);

    QWidget *widget() override;
    void flush(const Rect &changed) override;
    ClassicScrollBar *scroll_bar(int bar) override;
    void scroll_range_changed(int bar) override;

    QMenuBar *menu_bar() const { return menu_; }
    int menu_height() const;

    // The layer's own changes: the outer size (menu bar and bars included), and the state.
    // Each sends WM_SIZE, nested in the caller, when the client area changes (a state
    // change: when the window is minimised, or restored from that).
    void set_outer_size(QSize size);
    void set_state(Qt::WindowStates state);
    // Shows the hidden window in that state without any message; ShowWindow tells.
    void show_in_state(Qt::WindowStates state);
    // The WM_SIZE kind of the current state.
    WPARAM size_kind() const;

    // While disabled it is held still in its size and state: a resize from outside is
    // undone, and one that stays anyway is reported as one WM_SIZE once it is enabled
    // again, after the call that enabled it has returned.
    void hold_still(bool hold);

    // Set once WM_DESTROY is on its way: refuses a second destruction.
    bool destroying() const { return destroying_; }
    void begin_destroy() { destroying_ = true; }
    // Cut off from the record: from now on nothing is reported.
    void detach();

    // The program's pixels are the screen's device pixels; Qt places widgets in its own
    // (scaled) units.
    int to_device(int units) const;
    int to_units(int device) const;

  protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // The wheel and the keys scroll through the window's shown bars; F10 opens the menu bar.
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

  private:
    ClassicScrollBar *bar_for_key(int key) const; // the shown bar a key scrolls, if any

    QSize place_children();
    // `outside`: a change the layer did not make itself, which a hold defers.
    void apply_geometry(bool report, bool outside = false);
    void state_changed(Qt::WindowStates old, bool outside);
    void update_size_limits();
    void report_held();
    bool holding() const { return pinned_ || settling_; }
    QSize client_size() const; // device pixels

    HWND hwnd_;
    UINT class_style_;
    QMenuBar *menu_ = nullptr;
    ClientArea *client_;
    ClassicScrollBar *hbar_, *vbar_;
    QWidget *size_box_; // the corner between two visible bars
    QSize outer_;       // device pixels, as the program set or last saw it
    Qt::WindowStates state_;
    bool pinned_ = false; // disabled: a change from outside is undone
    QSize held_;          // the size it is held at, Qt's units
    QSize held_client_;   // the client size the program knew when the hold began
    int undos_left_ = 0;
    bool settling_ = false; // just restored from minimised: the restore's resizes come
    bool owed_ = false;     // a held change is still to be reported
    bool destroying_ = false;
    WheelLines wheel_;
};

} // namespace plat::qt
