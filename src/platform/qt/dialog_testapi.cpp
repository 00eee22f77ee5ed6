// The test interface's dialog driving: hooks by template name, and user actions sent to
// the widgets as events, so they take the paths that real input takes.
#include <deque>
#include <map>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/qt/dialog.h"
#include "platform/qt/scrollbar.h"
#include "platform/qt/texts.h"
#include "platform/testapi.h"

using plat::qt::Control;
using plat::qt::DialogWindow;

namespace {

// One queue per template name: each hook serves one showing of that dialog, in the order they were
// added.
std::map<std::string, std::deque<std::function<void(HWND)>>, NoCaseLess> &hooks() {
    static std::map<std::string, std::deque<std::function<void(HWND)>>, NoCaseLess> h;
    return h;
}

void run_hook(HWND dlg, const std::string &name) {
    auto it = hooks().find(name);
    if (it == hooks().end() || it->second.empty()) return;
    // The hook leaves the queue before it runs, because it may add or clear hooks, or open another
    // dialog of the same name that takes the next one. The local copy keeps it alive meanwhile.
    const std::function<void(HWND)> fn = std::move(it->second.front());
    it->second.pop_front();
    fn(dlg);
}

// Null for a stale handle, a window that is no dialog or an unknown id; the callers turn that into
// no action or an empty result.
QWidget *widget_of(HWND dlg, int id) {
    DialogWindow *d = plat::qt::dialog_of(dlg);
    Control *c = d ? d->control(id) : nullptr;
    return c ? c->widget() : nullptr;
}

void send_mouse(QWidget *target, QEvent::Type type, QPoint at) {
    // Qt names the button that caused the event, which is none for a move, and apart from it the
    // buttons held afterwards, which is none after a release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), QPointF(target->mapTo(target->window(), at)),
                  QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// A click at a point of `where`: it goes to whichever widget lies on top there.
void click_at(QWidget *where, QPoint at, bool twice = false) {
    QWidget *top = where->window();
    const QPoint in_top = where->mapTo(top, at);
    // childAt passes over widgets that are transparent for mouse events, so a picture surrounding
    // other controls does not take their clicks. Where no child lies, the dialog itself gets the
    // click.
    QWidget *target = top->childAt(in_top);
    if (!target) target = top;
    const QPoint local = target->mapFrom(top, in_top);
    send_mouse(target, QEvent::MouseButtonPress, local);
    send_mouse(target, QEvent::MouseButtonRelease, local);
    if (!twice) return;
    // In Qt the second press of a double click arrives as a double-click event, so the order is
    // press, release, double click, release.
    send_mouse(target, QEvent::MouseButtonDblClick, local);
    send_mouse(target, QEvent::MouseButtonRelease, local);
}

void send_key(QWidget *target, int key, const QString &text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

QWidget *key_target(HWND dlg) {
    DialogWindow *d = plat::qt::dialog_of(dlg);
    if (!d) return nullptr;
    // Without a focus widget the keys go to the dialog itself, whose keyPressEvent handles Enter,
    // Escape and the mnemonics.
    return d->focusWidget() ? d->focusWidget() : d;
}

void click_entry(HWND dlg, int id, int index, bool twice) {
    auto *list = qobject_cast<QListWidget *>(widget_of(dlg, id));
    // An index out of range gives a null item, and nothing is clicked.
    QListWidgetItem *item = list ? list->item(index) : nullptr;
    if (!item) return;
    // Scrolling has to come first, as the item's rectangle is measured in the viewport as it
    // stands.
    list->scrollToItem(item);
    // A long entry reaches past the box: click on the part that shows.
    const QRect shown = list->visualItemRect(item).intersected(list->viewport()->rect());
    click_at(list->viewport(), shown.center(), twice);
}

} // namespace

namespace quazel_test {

bool add_dialog_templates(const char *script, std::string *error) {
    ResourceScript parsed;
    // A script that fails to parse leaves the added templates as they were; otherwise a template
    // replaces an earlier one of the same name.
    if (!parse_resource_script(script, &parsed, error)) return false;
    for (auto &[name, t] : parsed.dialogs)
        plat::qt::added_dialog_templates().dialogs[name] = t;
    return true;
}

void on_dialog(const char *template_name, std::function<void(HWND dlg)> fn) {
    // Installed again at each call, which does no harm, as there is a single function slot.
    plat::qt::set_dialog_shown(run_hook);
    hooks()[template_name].push_back(std::move(fn));
}

void clear_dialog_hooks() {
    // run_hook stays installed, but finds no queue and returns.
    hooks().clear();
}

void type_text(HWND dlg, int id, const std::string &text) {
    auto *edit = qobject_cast<QLineEdit *>(widget_of(dlg, id));
    if (!edit) return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    const QString t = QString::fromStdString(text);
    // With no character to replace the selection, Delete removes it, so an empty text clears the
    // field.
    if (t.isEmpty()) {
        send_key(edit, Qt::Key_Delete);
        return;
    }
    // One key per character, as typed; the first replaces the selection.
    for (qsizetype i = 0; i < t.size();) {
        // A character outside the basic plane takes two UTF-16 units and must arrive in one event.
        // A letter followed by an emoji has size 3 and is sent as 1 unit, then 2.
        const qsizetype n = t.at(i).isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
        // The edit inserts the event's text, so the key code need not match the character.
        send_key(edit, Qt::Key_unknown, t.mid(i, n));
        i += n;
    }
}

void click(HWND dlg, int id) {
    if (QWidget *w = widget_of(dlg, id)) click_at(w, w->rect().center());
}

void select_entry(HWND dlg, int id, int index) {
    click_entry(dlg, id, index, false);
}

void double_click_entry(HWND dlg, int id, int index) {
    click_entry(dlg, id, index, true);
}

void scroll(HWND dlg, int id, ScrollAction action) {
    auto *bar = dynamic_cast<plat::qt::ClassicScrollBar *>(widget_of(dlg, id));
    if (!bar) return;
    if (action == ScrollAction::Top || action == ScrollAction::Bottom) {
        send_key(bar, action == ScrollAction::Top ? Qt::Key_Home : Qt::Key_End);
        return;
    }
    if (action == ScrollAction::WheelDown || action == ScrollAction::WheelUp) {
        const QPointF at = bar->rect().center();
        // 120 is one notch of a common wheel in Qt's eighths of a degree; a negative turn scrolls
        // down.
        QWheelEvent e(at, bar->mapToGlobal(at), QPoint(),
                      QPoint(0, action == ScrollAction::WheelDown ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar, &e);
        return;
    }
    // The value for a line up, kept by an action the switch does not list.
    QStyle::SubControl part = QStyle::SC_ScrollBarSubLine;
    switch (action) {
    case ScrollAction::LineDown: part = QStyle::SC_ScrollBarAddLine; break;
    case ScrollAction::PageUp: part = QStyle::SC_ScrollBarSubPage; break;
    case ScrollAction::PageDown: part = QStyle::SC_ScrollBarAddPage; break;
    default: break;
    }
    click_at(bar, bar->part_rect(part).center());
}

void drag_thumb(HWND dlg, int id, int position) {
    auto *bar = dynamic_cast<plat::qt::ClassicScrollBar *>(widget_of(dlg, id));
    if (!bar) return;
    const QRect thumb = bar->part_rect(QStyle::SC_ScrollBarSlider);
    const QRect groove = bar->part_rect(QStyle::SC_ScrollBarGroove);
    const bool across = bar->orientation() == Qt::Horizontal;
    // The thumb's leading edge can travel only the groove less the thumb's own length. With a
    // range of 0 to 100, a groove of 220 and a thumb of 20, the span is 200, and position 25 lies
    // 50 pixels from the groove's start.
    const int span = across ? groove.width() - thumb.width() : groove.height() - thumb.height();
    const int to = (across ? groove.left() : groove.top()) +
                   QStyle::sliderPositionFromValue(bar->minimum(), bar->maximum(), position, span,
                                                   bar->invertedAppearance());
    const QPoint from = thumb.center();
    // The pointer moves by the distance the thumb has to go, since it holds the thumb at its
    // centre and not at its edge.
    const QPoint by = across ? QPoint(to - thumb.left(), 0) : QPoint(0, to - thumb.top());
    send_mouse(bar, QEvent::MouseButtonPress, from);
    send_mouse(bar, QEvent::MouseMove, from + by);
    send_mouse(bar, QEvent::MouseButtonRelease, from + by);
}

void press_enter(HWND dlg) {
    // Sent to the focus widget first; a key it does not accept travels up to the dialog, as with
    // real input.
    if (QWidget *t = key_target(dlg)) send_key(t, Qt::Key_Return, QStringLiteral("\r"));
}

void press_escape(HWND dlg) {
    if (QWidget *t = key_target(dlg)) send_key(t, Qt::Key_Escape, QStringLiteral("\x1b"));
}

void press_key(HWND dlg, int qt_key, const std::string &text) {
    if (QWidget *t = key_target(dlg)) send_key(t, qt_key, QString::fromStdString(text));
}

FrameButtons dialog_frame_buttons(HWND dlg) {
    DialogWindow *d = plat::qt::dialog_of(dlg);
    if (!d) return {};
    const Qt::WindowFlags f = d->windowFlags();
    return {bool(f & Qt::WindowCloseButtonHint), bool(f & Qt::WindowMinimizeButtonHint),
            bool(f & Qt::WindowMaximizeButtonHint)};
}

void click_close_box(HWND dlg) {
    // closeEvent refuses the close and sends WM_CLOSE instead, so the dialog procedure decides
    // whether the dialog ends.
    if (DialogWindow *d = plat::qt::dialog_of(dlg)) d->close();
}

std::string control_text(HWND dlg, int id) {
    DialogWindow *d = plat::qt::dialog_of(dlg);
    Control *c = d ? d->control(id) : nullptr;
    return c ? c->text() : std::string();
}

std::vector<std::string> dialog_shown_texts(HWND dlg) {
    std::vector<std::string> out;
    QWidget *d = plat::qt::dialog_of(dlg);
    if (!d) return out;
    out.push_back(d->windowTitle().toStdString());
    // Texts come grouped by widget type after the title, not in template order, so a caller should
    // not rely on their position.
    for (const QLabel *l : d->findChildren<QLabel *>())
        out.push_back(l->text().toStdString());
    for (const QAbstractButton *b : d->findChildren<QAbstractButton *>())
        out.push_back(b->text().toStdString());
    for (const QGroupBox *g : d->findChildren<QGroupBox *>())
        out.push_back(g->title().toStdString());
    return out;
}

std::string shown_text_of(const std::string &program_text) {
    return plat::qt::shown_text(QString::fromStdString(program_text)).toStdString();
}

bool is_checked(HWND dlg, int id) {
    auto *b = qobject_cast<QAbstractButton *>(widget_of(dlg, id));
    // A missing control, or one that is no button, also reads as unchecked.
    return b && b->isChecked();
}

bool is_enabled(HWND dlg, int id) {
    QWidget *w = widget_of(dlg, id);
    return w && w->isEnabled();
}

std::vector<std::string> list_entries(HWND dlg, int id) {
    std::vector<std::string> out;
    if (auto *list = qobject_cast<QListWidget *>(widget_of(dlg, id)))
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
    return out;
}

HWND focused_control(HWND dlg) {
    DialogWindow *d = plat::qt::dialog_of(dlg);
    if (!d) return HWND();
    // The focus may sit on a widget inside a control, so an ancestor of the focus widget counts as
    // the focused control too.
    for (Control *c : d->controls())
        if (QWidget *f = d->focusWidget(); f && (f == c->widget() || c->widget()->isAncestorOf(f)))
            return c->hwnd();
    return HWND();
}

std::vector<std::uint32_t> grab_control(HWND dlg, int id, int *width, int *height) {
    *width = *height = 0;
    QWidget *w = widget_of(dlg, id);
    if (!w) return {};
    // The grab renders the widget in device pixels, so on a scaled display the size reported is
    // larger than the widget's own. Converting to RGB32 fixes the layout at four bytes a pixel,
    // which the row cast below needs.
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    *width = img.width();
    *height = img.height();
    std::vector<std::uint32_t> px;
    // The cast comes before the product, so it is computed in size_t and not in int.
    px.reserve(static_cast<std::size_t>(img.width()) * img.height());
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(img.constScanLine(y));
        // The unused top byte is masked off, leaving 0xRRGGBB values row by row from the top.
        for (int x = 0; x < img.width(); ++x)
            px.push_back(row[x] & 0xFFFFFFu);
    }
    return px;
}

} // namespace quazel_test
