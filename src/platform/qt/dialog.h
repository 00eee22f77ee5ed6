// Modal dialogs built from the templates of the resource script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/qt/companion.h"
#include "platform/qt/controls.h"
#include "platform/res/rcparse.h"

class QFont;

namespace plat::qt {

// Dialog units of a font: a horizontal unit is a quarter of the average advance of "A"–"Z"
// and "a"–"z", a vertical one an eighth of its height.
struct DialogUnits {
    int char_width = 0, line_height = 0;
    int x(int units) const;
    int y(int units) const;
};
DialogUnits dialog_units(const QFont &font);

class DialogWindow final : public QDialog, public Companion {
  public:
    DialogWindow(const DialogTemplate &t, DialogProcFn proc);
    ~DialogWindow() override;

    QWidget *widget() override { return this; }
    void flush(const Rect &r) override;
    // A QDialog never ends itself: only EndDialog does.
    void done(int) override {}

    HWND hwnd() const { return self_; }
    DialogProcFn procedure() const { return proc_; }
    const std::vector<Control *> &controls() const { return controls_; }
    // The first control with this id, as the template orders them.
    Control *control(int id) const;
    // The first control that takes the focus from the Tab key.
    Control *first_tab_stop() const;

    // WM_COMMAND for a button id, as a click of that button would send it.
    void command(int id);
    void end(int result);
    bool ended() const { return ended_; }
    int result() const { return result_; }

    // Builds the records and widgets; false (and nothing left behind) when the handle
    // table is full.
    bool build(const DialogTemplate &t, HWND owner);
    // Shows it above its owner and asks for activation; from now on it is painted.
    void present();
    // Releases the records, so their handles go stale; the widgets go with this object.
    void release_records();

  protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;

  private:
    bool add_control(const ControlTemplate &t, const DialogUnits &u);
    void arrange(const std::vector<ControlTemplate> &templates);
    int enter_id() const;
    bool mnemonic(int key);
    void announce();

    std::string name_;
    DialogProcFn proc_;
    HWND self_;
    std::vector<Control *> controls_; // children of this widget
    std::optional<int> default_id_;   // the first default push button's
    bool ended_ = false;
    int result_ = 0;
    bool announced_ = false;
    bool released_ = false;
};

// The dialog of a handle, or nullptr for any other window.
DialogWindow *dialog_of(HWND hwnd);

// The window procedure of every dialog record: the dialog procedure first, then the
// default processing of what it leaves.
LRESULT dialog_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Templates a test adds; they are found before those of the embedded script.
ResourceScript &added_dialog_templates();

// Called once for each dialog when it is shown and active (the test interface drives
// dialogs from here).
using DialogShownFn = void (*)(HWND dlg, const std::string &template_name);
void set_dialog_shown(DialogShownFn fn);

} // namespace plat::qt
