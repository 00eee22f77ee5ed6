// What all controls share: the record link, texts, notifications and the window procedure.
#include <cstring>

#include <QString>
#include <QWidget>

#include "platform/qt/controls_kinds.h"

namespace plat::qt {

namespace {

// Copies text into a caller's buffer of max bytes, cut at a character boundary, always
// NUL-terminated; returns the bytes copied. Nothing is written when max is not positive.
int copy_text_bounded(const std::string &text, LPSTR out, int max) {
    if (!out || max <= 0) return 0;
    lstrcpyn_bounded(out, text.c_str(), static_cast<std::size_t>(max));
    return static_cast<int>(std::strlen(out));
}

} // namespace

WindowRec *Control::record() const {
    return lookup<WindowRec>(self_);
}

void Control::set_text(const std::string &text) {
    if (WindowRec *w = record()) w->text = text;
    show_text(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string Control::text() const {
    const WindowRec *w = record();
    return w ? w->text : std::string();
}

LRESULT Control::message(UINT, WPARAM, LPARAM) {
    return 0;
}

void Control::detach() {
    detached_ = true;
    widget()->blockSignals(true);
}

void Control::notify(WORD code) {
    const WindowRec *w = record();
    if (!detached_ && w)
        SendMessage(dialog_, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(self_.v, code));
}

void Control::text_changed_by_user(const QString &text) {
    WindowRec *w = record();
    // The record keeps the program's own bytes for as long as they are what is shown.
    if (w && QString::fromUtf8(w->text.data(), static_cast<qsizetype>(w->text.size())) != text)
        w->text = text.toStdString();
}

Control *control_of(HWND hwnd) {
    return dynamic_cast<Control *>(companion(lookup<WindowRec>(hwnd)));
}

LRESULT control_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Control *c = control_of(hwnd);
    if (!c) return 0;
    switch (msg) {
    case WM_SETTEXT: c->set_text(lParam ? reinterpret_cast<LPCSTR>(lParam) : ""); return TRUE;
    case WM_GETTEXT: return copy_text_bounded(c->text(), reinterpret_cast<LPSTR>(lParam), wParam);
    case WM_PAINT: // the widget paints itself, from its surface where it has one
        ValidateRect(hwnd, nullptr);
        return 0;
    default: return c->message(msg, wParam, lParam);
    }
}

Control *make_control(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent) {
    switch (t.kind) {
    case ControlKind::Button: return make_button(t, self, dialog, parent);
    case ControlKind::Edit: return make_edit(t, self, dialog, parent);
    case ControlKind::ListBox: return make_list_box(t, self, dialog, parent);
    case ControlKind::Static: return make_static(t, self, dialog, parent);
    case ControlKind::ScrollBar: return make_scroll_bar(t, self, dialog, parent);
    }
    return nullptr;
}

bool shows_picture(const ControlTemplate &t) {
    if (t.kind != ControlKind::Static) return false;
    const DWORD type = t.style & 0x1F;
    return type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT;
}

bool surrounds_others(const ControlTemplate &t) {
    if (t.kind == ControlKind::Button) return (t.style & 0x0F) == BS_GROUPBOX;
    if (t.kind != ControlKind::Static) return false;
    const DWORD type = t.style & 0x1F;
    return type >= SS_BLACKRECT && type <= SS_WHITEFRAME;
}

} // namespace plat::qt
