// NDPDLGPROC: switches the row kernel's path, refusing one the machine cannot run.
#include "core/zq11.h"
#include "core/zq11id.h"

// Choices go into d_ndp_flag and reach ndp_flag only on OK, so Cancel has nothing to undo.
BOOL NDPDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    static HWND hTitleFrame;
    switch (message) {
    case WM_INITDIALOG:
        d_ndp_flag = ndp_flag;
        hTitleFrame = GetDlgItem(hDlg, IDC_TITLEFRAME);
        CheckRadioButton(hDlg, IDC_NDPON, IDC_NDPOFF, ndp_flag ? IDC_NDPON : IDC_NDPOFF);
        return TRUE;
    case WM_PAINT: disp_title(hTitleFrame); return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_NDPON:
            // Bit 0x100 of cpu_flag records a coprocessor; the low byte holds the processor class.
            if (cpu_flag & 0x100) {
                d_ndp_flag = 1;
            } else {
                MessageBox(hDlg, "NDP is not exist.", "Quazel (NDP)", MB_OK);
                // The refused button may already show as selected, so the mark is moved back;
                // d_ndp_flag keeps its value.
                CheckRadioButton(hDlg, IDC_NDPON, IDC_NDPOFF, IDC_NDPOFF);
            }
            return TRUE;
        case IDC_NDPOFF:
            // The path without NDP needs class 3 or higher: 0x102, a 286 with a coprocessor, gives
            // 2 and is refused.
            if ((cpu_flag & 0xFF) >= 3) {
                d_ndp_flag = 0;
            } else {
                MessageBox(hDlg, "CPU is not 386up.", "Quazel (NDP)", MB_OK);
                CheckRadioButton(hDlg, IDC_NDPON, IDC_NDPOFF, IDC_NDPON);
            }
            return TRUE;
        case IDOK:
            ndp_flag = d_ndp_flag;
            EndDialog(hDlg, 0);
            return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
