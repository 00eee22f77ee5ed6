// Running a modal dialog: the default processing behind the dialog procedure, Enter,
// Escape and the close box, and the nested loop until EndDialog.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "platform/qt/dialog.h"
#include "platform/qt/layer.h"

namespace plat::qt {

namespace {

DialogShownFn shown_fn = nullptr;

// Where activation never comes (a display without a window manager), a dialog counts as
// shown after this long.
constexpr int ActivationGraceMs = 2000;

const DialogTemplate *find_template(LPCSTR name) {
    // A numbered template (MAKEINTRESOURCE) is no name; the script has none.
    if (reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF) return nullptr;
    if (const DialogTemplate *t = added_dialog_templates().find_dialog(name)) return t;
    return resource_script().find_dialog(name);
}

} // namespace

void set_dialog_shown(DialogShownFn fn) {
    shown_fn = fn;
}

LRESULT dialog_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogWindow *d = dialog_of(hwnd);
    if (!d) return 0;
    if (const BOOL handled = d->procedure()(hwnd, msg, wParam, lParam)) return handled;
    if (msg == WM_CLOSE) {
        d->command(IDCANCEL);
        return 0;
    }
    // Otherwise as for any window: WM_PAINT validates the update region, the text is the
    // caption.
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

DialogWindow::~DialogWindow() {
    release_records();
}

void DialogWindow::flush(const Rect &r) {
    update(r.l, r.t, r.r - r.l, r.b - r.t);
}

Control *DialogWindow::control(int id) const {
    for (Control *c : controls_)
        if (GetDlgCtrlID(c->hwnd()) == id) return c;
    return nullptr;
}

Control *DialogWindow::first_tab_stop() const {
    for (Control *c : controls_) {
        const WindowRec *w = c->record();
        if (w && (w->style & WS_TABSTOP) && c->widget()->isEnabled()) return c;
    }
    return nullptr;
}

void DialogWindow::command(int id) {
    const Control *c = control(id);
    SendMessage(self_, WM_COMMAND, static_cast<WPARAM>(id),
                MAKELPARAM(c ? c->hwnd().v : 0, BN_CLICKED));
}

void DialogWindow::end(int result) {
    ended_ = true;
    result_ = result;
}

int DialogWindow::enter_id() const {
    // The default moves to a push button while it has the focus.
    for (Control *c : controls_)
        if (c->widget() == focusWidget() && qobject_cast<QPushButton *>(c->widget()))
            return GetDlgCtrlID(c->hwnd());
    return default_id_.value_or(IDOK);
}

void DialogWindow::keyPressEvent(QKeyEvent *e) {
    const bool plain = e->modifiers() == Qt::NoModifier ||
                       (e->modifiers() == Qt::KeypadModifier && e->key() == Qt::Key_Enter);
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        const int id = enter_id();
        Control *c = control(id);
        // A disabled default button takes no Enter: the procedure relies on that.
        if (c && !c->widget()->isEnabled())
            MessageBeep(0);
        else
            command(id);
        return;
    }
    if (plain && e->key() == Qt::Key_Escape) {
        command(IDCANCEL);
        return;
    }
    // A control's letter alone acts as a click on it; an edit field keeps its letters, as
    // the keys reach here only when the focus did not take them.
    if (e->modifiers() == Qt::NoModifier && mnemonic(e->key())) return;
    e->ignore();
}

bool DialogWindow::mnemonic(int key) {
    QList<QAbstractButton *> buttons;
    for (Control *c : controls_) {
        QWidget *w = c->widget();
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            buttons.push_back(b);
        } else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy()) {
            // A label's letter leads to the control after it.
            const QString text = label->text();
            if (QKeySequence::mnemonic(text) == QKeySequence(Qt::ALT | Qt::Key(key)) &&
                key >= Qt::Key_0 && key <= Qt::Key_Z && label->buddy()->isEnabled()) {
                label->buddy()->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
        }
    }
    QAbstractButton *b = mnemonic_button(buttons, key);
    if (!b) return false;
    b->setFocus(Qt::ShortcutFocusReason);
    b->click();
    return true;
}

void DialogWindow::changeEvent(QEvent *e) {
    if (!refuse_minimise(this, e)) QDialog::changeEvent(e);
}

void DialogWindow::closeEvent(QCloseEvent *e) {
    e->ignore();
    SendMessage(self_, WM_CLOSE, 0, 0);
}

void DialogWindow::paintEvent(QPaintEvent *e) {
    if (const WindowRec *w = lookup<WindowRec>(self_)) {
        QPainter p(this);
        paint_surface(p, w->client, e->rect());
    }
}

bool DialogWindow::event(QEvent *e) {
    if (e->type() == QEvent::WindowActivate)
        // Outside the activation's own handling, so the hook may drive the dialog freely.
        QTimer::singleShot(0, this, [this] { announce(); });
    return QDialog::event(e);
}

void DialogWindow::present() {
    if (WindowRec *w = lookup<WindowRec>(self_)) w->style |= WS_VISIBLE;
    show();
    activateWindow();
    QTimer::singleShot(ActivationGraceMs, this, [this] { announce(); });
}

void DialogWindow::announce() {
    if (announced_ || ended_) return;
    announced_ = true;
    if (shown_fn) shown_fn(self_, name_);
}

} // namespace plat::qt

int DialogBox(HINSTANCE, LPCSTR template_name, HWND owner, FARPROC proc) {
    using namespace plat;
    using namespace plat::qt;
    const WindowRec *ow = lookup<WindowRec>(owner);
    if (owner && (!ow || ow->destroyed)) return 0;
    const DialogTemplate *t = find_template(template_name);
    if (!t || !proc) return -1;

    auto *d = new DialogWindow(*t, reinterpret_cast<DialogProcFn>(proc));
    if (!d->build(*t, owner)) {
        delete d;
        return -1;
    }
    const HWND dlg = d->hwnd();
    Control *first = d->first_tab_stop();
    if (SendMessage(dlg, WM_INITDIALOG, first ? first->hwnd().v : 0, 0) && first)
        first->widget()->setFocus(Qt::TabFocusReason);

    // A WM_QUIT ends the loop early; the dialog then ends as cancelled.
    bool ended = d->ended();
    if (!ended) {
        const ProgramModal others(d, owner);
        d->present();
        InvalidateRect(dlg, nullptr, TRUE);
        ended = run_modal_loop([d] { return d->ended(); });
        d->hide();
    }
    const int result = ended ? d->result() : 0;
    d->release_records();
    // An event handler of the dialog may still be on the stack (the button that ended it).
    retire_widget(d);
    return result;
}

void EndDialog(HWND dlg, int result) {
    if (plat::qt::DialogWindow *d = plat::qt::dialog_of(dlg)) d->end(result);
}
