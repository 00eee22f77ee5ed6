// EDITCOLORDLGPROC: one entry of the working copy at a time through scroll bars, channel
// swaps over the whole copy, and the switch between 256 and 16 colours.
#include <algorithm>
#include <utility>

#include "core/zq11.h"
#include "core/zq11id.h"

namespace {

const char caption[] = "Quazel (EditColor)";

short d_color_count; // 16 or 256
// Stays below d_color_count, so every change of mode has to bring it back into range before the
// entry is read.
short d_pal_no;      // the entry being edited
HWND hTitleFrame, hStrip, hEntryBar, hRedBar, hGreenBar, hBlueBar;

// Points straight into the working copy, so a write through it is the edit itself. Any id other
// than red or green yields blue; on_scroll therefore handles the entry bar before calling this for
// a write.
BYTE *channel(int bar_id) {
    PALETTEENTRY &e = Palettepal->palPalEntry[d_pal_no];
    return bar_id == IDC_REDSCROLL ? &e.peRed : bar_id == IDC_GREENSCROLL ? &e.peGreen : &e.peBlue;
}

void show_value(HWND hDlg, HWND bar, int edit_id, int value) {
    SetScrollPos(bar, SB_CTL, value, TRUE);
    SetDlgItemInt(hDlg, edit_id, static_cast<UINT>(value), FALSE);
}

void show_entry(HWND hDlg) {
    const PALETTEENTRY &e = Palettepal->palPalEntry[d_pal_no];
    show_value(hDlg, hRedBar, IDC_RED, e.peRed);
    show_value(hDlg, hGreenBar, IDC_GREEN, e.peGreen);
    show_value(hDlg, hBlueBar, IDC_BLUE, e.peBlue);
}

// A mode switch starts over from the committed palette of that mode, at entry 0.
void switch_mode(HWND hDlg, int count) {
    d_color_count = static_cast<short>(count);
    // Edits not yet committed with OK are overwritten here. color_flag keeps the old mode until
    // palette_dialog_ok.
    palette_pal(count);
    d_pal_no = 0;
    SetDlgItemInt(hDlg, IDC_ENTRY, 0, FALSE);
    SetScrollRange(hEntryBar, SB_CTL, 0, count - 1, FALSE);
    SetScrollPos(hEntryBar, SB_CTL, 0, TRUE);
    show_entry(hDlg);
    disp_paldisp(hStrip, count);
}

// The channels come as member pointers, so one loop serves all three buttons: red/green turns (10,
// 20, 30) into (20, 10, 30), and the same swap again undoes it.
void swap_channels(BYTE PALETTEENTRY::*a, BYTE PALETTEENTRY::*b) {
    for (int i = 0; i < d_color_count; ++i) {
        PALETTEENTRY &e = Palettepal->palPalEntry[i];
        std::swap(e.*a, e.*b);
    }
    disp_paldisp(hStrip, d_color_count);
}

BOOL on_init(HWND hDlg) {
    if (palette == 0 &&
        MessageBox(hwnd,
                   "固定パレット機です。\n論理パレットは変更できますが、\n表示色は変わりません。",
                   caption, MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL) {
        EndDialog(hDlg, 0);
        return TRUE;
    }
    hTitleFrame = GetDlgItem(hDlg, IDC_TITLEFRAME);
    hStrip = GetDlgItem(hDlg, IDC_SWATCHES);
    hEntryBar = GetDlgItem(hDlg, IDC_ENTRYSCROLL);
    hRedBar = GetDlgItem(hDlg, IDC_REDSCROLL);
    hGreenBar = GetDlgItem(hDlg, IDC_GREENSCROLL);
    hBlueBar = GetDlgItem(hDlg, IDC_BLUESCROLL);
    d_color_count = color_flag;
    // IDCANCEL restores from this backup, and so does palette_apply after an OK in the same mode,
    // as palette_dialog_ok takes a new one only for a mode switch.
    palette_bak(d_color_count);
    palette_pal(d_color_count);
    d_pal_no = 0;
    CheckRadioButton(hDlg, IDC_COLORS256, IDC_COLORS16,
                     d_color_count == 256 ? IDC_COLORS256 : IDC_COLORS16);
    SetDlgItemInt(hDlg, IDC_ENTRY, 0, FALSE);
    SetScrollRange(hEntryBar, SB_CTL, 0, d_color_count - 1, FALSE);
    SetScrollPos(hEntryBar, SB_CTL, 0, TRUE);
    for (HWND bar : {hRedBar, hGreenBar, hBlueBar})
        SetScrollRange(bar, SB_CTL, 0, 255, FALSE);
    show_entry(hDlg);
    return TRUE;
}

// The value a scroll code gives, or -1 for a code that changes nothing.
int scrolled(int value, WPARAM code, LPARAM lParam) {
    // Results stay within 0 to 255, which leaves -1 free as the "no change" mark; SB_ENDSCROLL
    // ends up there. A page is 17, so 15 pages cross the full range, and 250 paged down stops at
    // 255, not 267.
    switch (code) {
    case SB_LINEUP: return std::max(value - 1, 0);
    case SB_LINEDOWN: return std::min(value + 1, 255);
    case SB_PAGEUP: return std::max(value - 17, 0);
    case SB_PAGEDOWN: return std::min(value + 17, 255);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return std::min(static_cast<int>(LOWORD(lParam)), 255);
    case SB_TOP: return 0;
    case SB_BOTTOM: return 255;
    default: return -1;
    }
}

void on_scroll(HWND hDlg, WPARAM code, LPARAM lParam) {
    // The high word of lParam carries the bar's handle, the low word the thumb position.
    HWND bar = HWND(static_cast<WORD>(HIWORD(lParam)));
    const int id = GetDlgCtrlID(bar);
    if (id < IDC_ENTRYSCROLL || id > IDC_BLUESCROLL) return;
    const int old = id == IDC_ENTRYSCROLL ? d_pal_no : *channel(id);
    int value = scrolled(old, code, lParam);
    if (value < 0) return;
    if (id == IDC_ENTRYSCROLL) {
        // scrolled knows only the 255 limit. With 16 colours, a page down from entry 3 gives 20,
        // which is cut to 15 here.
        if (d_color_count == 16) value = std::min(value, 15);
        d_pal_no = static_cast<short>(value);
        show_value(hDlg, bar, IDC_ENTRY, value);
        show_entry(hDlg);
    } else {
        *channel(id) = static_cast<BYTE>(value);
        // The number fields must have ids in the same order as the colour bars, since the offset
        // from the red bar picks the field. The strip is not redrawn here; IDC_TEST does that on
        // request.
        show_value(hDlg, bar, IDC_RED + (id - IDC_REDSCROLL), value);
    }
}

} // namespace

BOOL EDITCOLORDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return on_init(hDlg);
    case WM_PAINT:
        disp_title(hTitleFrame);
        disp_paldisp(hStrip, d_color_count);
        return FALSE;
    case WM_HSCROLL: on_scroll(hDlg, wParam, lParam); return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_COLORS256:
            // Only a warning: the switch to 256 goes ahead whatever the display offers.
            if (colors < 256)
                MessageBox(hwnd, "パレット数が足りません。", caption, MB_ICONEXCLAMATION | MB_OK);
            switch_mode(hDlg, 256);
            return TRUE;
        case IDC_COLORS16: switch_mode(hDlg, 16); return TRUE;
        case IDC_TEST: disp_paldisp(hStrip, d_color_count); return TRUE;
        case IDC_SWAPRG: swap_channels(&PALETTEENTRY::peRed, &PALETTEENTRY::peGreen); return TRUE;
        case IDC_SWAPGB: swap_channels(&PALETTEENTRY::peGreen, &PALETTEENTRY::peBlue); return TRUE;
        case IDC_SWAPBR: swap_channels(&PALETTEENTRY::peBlue, &PALETTEENTRY::peRed); return TRUE;
        case IDOK: palette_dialog_ok(hDlg, d_color_count); return TRUE;
        case IDCANCEL:
            // Takes color_flag, not d_color_count: the backup was made for the mode in force at
            // opening, and after a switch the other count would copy it over the wrong palette.
            palette_reset(color_flag);
            EndDialog(hDlg, 0);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
