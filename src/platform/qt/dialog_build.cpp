// Building a dialog from its template: the records, the widgets and their geometry.
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>

#include "platform/qt/texts.h"
#include "platform/qt/dialog.h"
#include "platform/qt/layer.h"

namespace plat::qt {

namespace {

const char *class_of(ControlKind kind) {
    switch (kind) {
    case ControlKind::Button: return "BUTTON";
    case ControlKind::Edit: return "EDIT";
    case ControlKind::ListBox: return "LISTBOX";
    case ControlKind::Static: return "STATIC";
    case ControlKind::ScrollBar: return "SCROLLBAR";
    }
    return "";
}

bool takes_focus(const ControlTemplate &t) {
    if (t.kind == ControlKind::Static) return false;
    return !(t.kind == ControlKind::Button && (t.style & 0x0F) == BS_GROUPBOX);
}

std::uint32_t rgb_of(const QColor &c) {
    return static_cast<std::uint32_t>(c.rgb()) & 0xFFFFFFu;
}

// The font a template names; what it leaves open is the application's.
QFont dialog_font(const DialogTemplate &t) {
    QFont f = QApplication::font();
    if (!t.font.empty()) f.setFamily(QString::fromStdString(t.font));
    if (t.font_size > 0) f.setPointSize(t.font_size);
    return f;
}

} // namespace

int DialogUnits::x(int units) const {
    return static_cast<int>(std::lround(units * char_width / 4.0));
}

int DialogUnits::y(int units) const {
    return static_cast<int>(std::lround(units * line_height / 8.0));
}

// As the classic platform has them: the average advance of the Latin letters across (the
// font's own average width counts its ideographs, which the templates were not laid out
// for), its height down.
DialogUnits dialog_units(const QFont &font) {
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogUnits{(letters + 26) / 52, fm.height()};
}

// The template's rectangle. A one-line static text a few pixels wider than its rectangle in
// this font grows away from the side it is aligned to, so its text shows whole.
static QRect text_room(const ControlTemplate &t, const DialogUnits &u, const QFont &font) {
    QRect r(u.x(t.x), u.y(t.y), u.x(t.cx), u.y(t.cy));
    const DWORD align = t.style & 0x0F;
    if (t.kind != ControlKind::Static || t.text.empty() || align > SS_RIGHT) return r;
    const QFontMetrics fm(font);
    if (r.height() >= 2 * fm.height()) return r;
    const int extra = fm.horizontalAdvance(QString::fromStdString(t.text)) - r.width();
    if (extra <= 0) return r;
    if (align == SS_RIGHT)
        r.setLeft(r.left() - extra);
    else if (align == SS_CENTER)
        r.adjust(-extra / 2, 0, extra - extra / 2, 0);
    else
        r.setRight(r.right() + extra);
    return r;
}

ResourceScript &added_dialog_templates() {
    static ResourceScript added;
    return added;
}

DialogWindow *dialog_of(HWND hwnd) {
    return dynamic_cast<DialogWindow *>(companion(lookup<WindowRec>(hwnd)));
}

DialogWindow::DialogWindow(const DialogTemplate &t, DialogProcFn proc)
    : name_(t.name), proc_(proc) {
    setWindowTitle(shown_text(QString::fromStdString(t.caption)));
    set_modal_frame(this, t.style & WS_SYSMENU);
    setFont(dialog_font(t));
}

bool DialogWindow::build(const DialogTemplate &t, HWND owner) {
    const DialogUnits u = dialog_units(font());
    auto rec = std::make_unique<WindowRec>();
    rec->owner = owner;
    rec->style = t.style;
    rec->class_name = "#32770";
    rec->text = t.caption;
    rec->proc = dialog_window_proc;
    rec->background = rgb_of(palette().color(QPalette::Window));
    WindowRec *w = rec.get();
    self_ = adopt_window(std::move(rec));
    if (!self_) return false;
    window_set_client_size(w, u.x(t.cx), u.y(t.cy));
    w->toolkit = static_cast<Companion *>(this);
    setFixedSize(w->client.w, w->client.h);

    // Placed relative to the owner's client area, as the classic dialogs are. It has no Qt
    // parent: program-wide modality disables the owner's window, and a child with it.
    set_owner_window(this, owner);
    QPoint at(u.x(t.x), u.y(t.y));
    if (Companion *oc = companion(lookup<WindowRec>(owner)))
        at += oc->widget()->mapToGlobal(QPoint());
    move(at);

    for (const ControlTemplate &ct : t.controls)
        if (!add_control(ct, u)) {
            release_records();
            return false;
        }
    arrange(t.controls);
    return true;
}

bool DialogWindow::add_control(const ControlTemplate &t, const DialogUnits &u) {
    auto rec = std::make_unique<WindowRec>();
    rec->parent = self_;
    rec->owner = self_;
    rec->style = t.style | WS_CHILD | WS_VISIBLE;
    rec->id = t.id;
    rec->class_name = class_of(t.kind);
    rec->proc = control_proc;
    rec->background = lookup<WindowRec>(self_)->background;
    WindowRec *w = rec.get();
    const HWND h = adopt_window(std::move(rec));
    if (!h) return false;
    const QRect geometry = text_room(t, u, font());
    const qreal scale = shows_picture(t) ? devicePixelRatioF() : 1.0;
    window_set_client_size(w, qRound(geometry.width() * scale), qRound(geometry.height() * scale));

    Control *c = make_control(t, h, self_, this);
    w->toolkit = static_cast<Companion *>(c);
    controls_.push_back(c);
    QWidget *widget = c->widget();
    widget->setGeometry(geometry);
    c->set_text(t.text);
    widget->setEnabled(!(t.style & WS_DISABLED));
    if (!takes_focus(t))
        widget->setFocusPolicy(Qt::NoFocus);
    else
        widget->setFocusPolicy(t.style & WS_TABSTOP ? Qt::StrongFocus : Qt::ClickFocus);
    if (t.kind == ControlKind::Button && (t.style & 0x0F) == BS_DEFPUSHBUTTON && !default_id_)
        default_id_ = t.id;
    return true;
}

// Stacking, radio groups and label buddies, once every control exists.
void DialogWindow::arrange(const std::vector<ControlTemplate> &templates) {
    // What surrounds other controls goes below them; the first in the template lowest.
    for (std::size_t i = templates.size(); i-- > 0;)
        if (surrounds_others(templates[i])) controls_[i]->widget()->lower();

    QButtonGroup *group = nullptr;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const ControlTemplate &t = templates[i];
        if (t.style & WS_GROUP) group = nullptr;
        if (t.kind != ControlKind::Button || (t.style & 0x0F) != BS_AUTORADIOBUTTON) continue;
        if (!group) group = new QButtonGroup(this);
        group->addButton(qobject_cast<QAbstractButton *>(controls_[i]->widget()));
    }

    // A label shows "&" as a mnemonic only with a buddy: the next control taking focus.
    for (std::size_t i = 0; i < templates.size(); ++i) {
        auto *label = qobject_cast<QLabel *>(controls_[i]->widget());
        if (!label || (templates[i].style & SS_NOPREFIX) || !label->text().contains('&')) continue;
        for (std::size_t j = i + 1; j < templates.size(); ++j)
            if (takes_focus(templates[j])) {
                label->setBuddy(controls_[j]->widget());
                break;
            }
    }
}

void DialogWindow::release_records() {
    if (released_) return;
    released_ = true;
    for (Control *c : controls_) {
        c->detach();
        release_window(c->hwnd());
    }
    if (self_) release_window(self_);
}

} // namespace plat::qt
