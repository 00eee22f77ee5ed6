// Dialog controls. Each control is a Qt widget and, at the same time, the companion of the
// control's window record; its window procedure answers the classic control messages.
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

#include "platform/file/dirlist.h"
#include "platform/qt/companion.h"
#include "platform/res/rcparse.h"

class QPainter;
class QRect;
class QString;

namespace plat::qt {

class Control : public Companion {
  public:
    Control(HWND self, HWND dialog) : self_(self), dialog_(dialog) {}

    HWND hwnd() const { return self_; }
    WindowRec *record() const;

    // The window text (UTF-8), as WM_SETTEXT and WM_GETTEXT see it.
    void set_text(const std::string &text);
    std::string text() const;

    // Messages of the control's kind (LB_..., EM_...); 0 for any other.
    virtual LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam);

    // Cut off from its record: the dialog is going away, nothing is reported any more.
    virtual void detach();

    void flush(const Rect &) override {}

  protected:
    // WM_COMMAND to the dialog: id in wParam, handle and code in lParam.
    void notify(WORD code);
    // Keeps the record's text in step with what the user typed.
    void text_changed_by_user(const QString &text);

  private:
    virtual void show_text(const QString &text) = 0;

    HWND self_, dialog_;
    bool detached_ = false;
};

// The control of a handle, or nullptr for any other window.
Control *control_of(HWND hwnd);

// The window procedure of every control record.
LRESULT control_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Builds the control's widget under parent; the widget is the record's companion.
Control *make_control(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent);

// Check marks of buttons; false for a control that has none.
bool set_button_check(Control *c, bool checked);
bool button_checked(Control *c);

// Frames, rectangles and group boxes surround other controls: they lie below them and
// let the mouse through.
bool surrounds_others(const ControlTemplate &t);

// Statics that show a surface the program draws into, in device pixels so that it is
// crisp at any scale; the other controls' surfaces are in Qt's units.
bool shows_picture(const ControlTemplate &t);

// Paints the part `area` (Qt's units) of a client surface at the same place; `scale` is
// the surface's pixels to a unit.
void paint_surface(QPainter &p, const Surface &s, const QRect &area, qreal scale = 1);

// List boxes as the directory listings fill and read them. Filling is the program's own
// selection change, so it reports nothing; false for a control that is no list box.
bool list_fill_directory(Control *list, const std::vector<DirEntry> &entries);
// The selected entry; one added as a plain string counts as a file by that name.
std::optional<DirEntry> list_selected_entry(Control *list);

} // namespace plat::qt
