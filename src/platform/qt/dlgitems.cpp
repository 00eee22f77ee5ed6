// The dialog item calls: controls by id, their texts, numbers and check marks.
#include <cstdio>

#include "platform/qt/controls.h"
#include "platform/qt/dialog.h"

using plat::qt::Control;

namespace {

// The lookup the calls below share: null for a handle that is no dialog as well as for an unknown
// id.
Control *item(HWND dlg, int id) {
    plat::qt::DialogWindow *d = plat::qt::dialog_of(dlg);
    return d ? d->control(id) : nullptr;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Decimal text with optional blanks around it: an unsigned number up to 65535, or with
// is_signed an optional minus and -32768 to 32767. Anything else does not translate.
bool parse_item_int(const std::string &text, bool is_signed, int *value) {
    std::size_t i = 0, n = text.size();
    while (i < n && blank(text[i]))
        ++i;
    while (n > i && blank(text[n - 1]))
        --n;
    // A minus is accepted only for signed text; otherwise it fails the digit test below. A lone
    // "-" or all blanks leaves no digits and is refused.
    const bool negative = is_signed && i < n && text[i] == '-';
    if (negative) ++i;
    if (i == n) return false;
    // The limit applies to the magnitude, so "-32768" passes and "32768" does not. Testing after
    // each digit also stops a long row of digits before v can overflow.
    const long most = is_signed ? (negative ? 32768 : 32767) : 65535;
    long v = 0;
    for (; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > most) return false;
    }
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

} // namespace

HWND GetDlgItem(HWND dlg, int id) {
    Control *c = item(dlg, id);
    return c ? c->hwnd() : HWND();
}

int GetDlgCtrlID(HWND ctl) {
    Control *c = plat::qt::control_of(ctl);
    return c && c->record() ? c->record()->id : 0;
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text) {
    // The text goes as a message, so it passes through the control's window procedure.
    if (Control *c = item(dlg, id))
        SendMessage(c->hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

int GetDlgItemText(HWND dlg, int id, LPSTR text, int max) {
    Control *c = item(dlg, id);
    if (!c) {
        if (text && max > 0) text[0] = '\0';
        return 0;
    }
    // The room is clamped to 0 to 65535: a negative max becomes 0 and 70000 becomes 65535.
    const WPARAM room = static_cast<WPARAM>(max < 0 ? 0 : (max > 0xFFFF ? 0xFFFF : max));
    return static_cast<int>(
        SendMessage(c->hwnd(), WM_GETTEXT, room, reinterpret_cast<LPARAM>(text)));
}

// Values are 16-bit, as the classic interface has them.
void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
    // The longest result, "-32768", takes seven bytes with its terminator. The value is cut to 16
    // bits first: 65535 gives "-1" when signed, and 70000 gives "4464" when unsigned.
    char buf[8];
    if (is_signed)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<std::int16_t>(value)));
    else
        std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(static_cast<WORD>(value)));
    SetDlgItemText(dlg, id, buf);
}

// Failure returns 0, the same as the text "0"; only translated tells them apart. A negative number
// comes back converted to UINT, so the caller must cast it to a signed type.
UINT GetDlgItemInt(HWND dlg, int id, BOOL *translated, BOOL is_signed) {
    Control *c = item(dlg, id);
    int value = 0;
    const bool ok = c && parse_item_int(c->text(), is_signed, &value);
    if (translated) *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(value) : 0;
}

void CheckRadioButton(HWND dlg, int first, int last, int check) {
    plat::qt::DialogWindow *d = plat::qt::dialog_of(dlg);
    if (!d) return;
    // The range is compared by id, both ends included, whatever the template order. A check
    // outside it clears every button in the range.
    for (Control *c : d->controls()) {
        const int id = GetDlgCtrlID(c->hwnd());
        if (id >= first && id <= last) plat::qt::set_button_check(c, id == check);
    }
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
    return plat::qt::set_button_check(item(dlg, id), check != 0) ? TRUE : FALSE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    return plat::qt::button_checked(item(dlg, id)) ? 1 : 0;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    Control *c = item(dlg, id);
    // A missing control gives 0, which a control may also answer.
    return c ? SendMessage(c->hwnd(), msg, wParam, lParam) : 0;
}
