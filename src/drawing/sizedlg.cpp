// SIZEDLGPROC: the view mode, the display size and the computation size.
#include <algorithm>

#include "core/zq11.h"
#include "core/zq11id.h"

namespace {

// Same order as the sizes array in read_sizes, which pairs the two by index.
const int size_fields[4] = {IDC_DISPX, IDC_DISPY, IDC_COMPX, IDC_COMPY};

// Reads the four fields; a size the picture cannot have is refused before any question,
// with the focus on the field to correct.
bool read_sizes(HWND hDlg) {
    short *sizes[4] = {&d_disp_x, &d_disp_y, &d_comp_x, &d_comp_y};
    // Text that is not a number reads as 0, so an empty field fails the range check below. All
    // four values are stored before any is checked, but only in the d_ copies.
    for (int i = 0; i < 4; ++i)
        *sizes[i] = static_cast<short>(GetDlgItemInt(hDlg, size_fields[i], nullptr, FALSE));
    for (int i = 0; i < 4; ++i)
        if (*sizes[i] < 1 || *sizes[i] > ZQ_MAX_SIZE) {
            MessageBox(hwnd, "Width and height must be 1 to 8192.", "Quazel (Size)",
                       MB_ICONEXCLAMATION | MB_OK);
            SetFocus(GetDlgItem(hDlg, size_fields[i]));
            return false;
        }
    return true;
}

// Any answer other than Yes counts as a refusal.
bool ask(const char *question) {
    return MessageBox(hwnd, question, "Quazel (Size)", MB_ICONEXCLAMATION | MB_YESNO) == IDYES;
}

// Puts the radio buttons back to the mode in force after a click that was not carried through.
void mark_mode(HWND hDlg) {
    CheckRadioButton(hDlg, IDC_SAMESIZE, IDC_OWNSIZE, d_area_flag ? IDC_OWNSIZE : IDC_SAMESIZE);
}

// Gives the display the computation size, asking first only if they differ: 640x480 beside
// 1024x768 becomes 1024x768 after a Yes.
void on_same_size(HWND hDlg) {
    if (!read_sizes(hDlg)) {
        mark_mode(hDlg);
        return;
    }
    if ((d_disp_x != d_comp_x || d_disp_y != d_comp_y) &&
        !ask("表示エリアを計算エリアと同じ値に設定しますか？")) {
        mark_mode(hDlg);
        return;
    }
    d_disp_x = d_comp_x;
    d_disp_y = d_comp_y;
    d_area_flag = 0;
    // The fields must follow, because on_ok reads them again and would otherwise bring the old
    // display size back.
    SetDlgItemInt(hDlg, IDC_DISPX, static_cast<UINT>(d_disp_x), FALSE);
    SetDlgItemInt(hDlg, IDC_DISPY, static_cast<UINT>(d_disp_y), FALSE);
}

// Each refusal returns before EndDialog, so the dialog stays open and the sizes in use do not
// change.
void on_ok(HWND hDlg) {
    if (!read_sizes(hDlg)) return;
    // Only a smaller display side leads to this question; larger ones are cut below. A display of
    // 800x300 over 640x480 meets both questions and ends as 640x300.
    if (d_area_flag == 0 && (d_disp_x < d_comp_x || d_disp_y < d_comp_y)) {
        if (!ask("表示エリアと計算エリアを違う値に設定しますか？")) return;
        d_area_flag = 1;
    }
    if (d_disp_x > d_comp_x || d_disp_y > d_comp_y) {
        if (!ask("表示エリアを計算エリア内に設定し直します。？")) return;
        d_disp_x = std::min(d_disp_x, d_comp_x);
        d_disp_y = std::min(d_disp_y, d_comp_y);
    }
    // 1 means the display size changed, 2 the computation size, 3 both. It has to be worked out
    // before the old sizes are overwritten, and it becomes the dialog's result; Cancel gives 0.
    size_change = (d_disp_x != disp_x || d_disp_y != disp_y) ? 1 : 0;
    if (d_comp_x != comp_x || d_comp_y != comp_y) size_change = static_cast<short>(size_change + 2);
    disp_x = d_disp_x;
    disp_y = d_disp_y;
    comp_x = d_comp_x;
    comp_y = d_comp_y;
    area_flag = d_area_flag;
    EndDialog(hDlg, size_change);
}

} // namespace

BOOL SIZEDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    static HWND hTitleFrame;
    switch (message) {
    case WM_INITDIALOG:
        hTitleFrame = GetDlgItem(hDlg, IDC_TITLEFRAME);
        size_change = 0;
        d_area_flag = area_flag;
        CheckRadioButton(hDlg, IDC_SAMESIZE, IDC_OWNSIZE,
                         area_flag == 0 ? IDC_SAMESIZE : IDC_OWNSIZE);
        SetDlgItemInt(hDlg, IDC_DISPX, static_cast<UINT>(disp_x), FALSE);
        SetDlgItemInt(hDlg, IDC_DISPY, static_cast<UINT>(disp_y), FALSE);
        SetDlgItemInt(hDlg, IDC_COMPX, static_cast<UINT>(comp_x), FALSE);
        SetDlgItemInt(hDlg, IDC_COMPY, static_cast<UINT>(comp_y), FALSE);
        return TRUE;
    case WM_PAINT: disp_title(hTitleFrame); return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_SAMESIZE: on_same_size(hDlg); return TRUE;
        // Only notes the mode; the sizes are checked at OK.
        case IDC_OWNSIZE: d_area_flag = 1; return TRUE;
        case IDOK: on_ok(hDlg); return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
