// ABOUTDLGPROC: the system information beside the title picture. Escape does not close it.
#include "core/zq11.h"
#include "core/zq11id.h"

BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    static HWND hTitleFrame;
    switch (message) {
    case WM_INITDIALOG:
        hTitleFrame = GetDlgItem(hDlg, IDC_TITLEFRAME);
        SetDlgItemText(hDlg, IDC_SYSINFO, lpSysinfo);
        return TRUE;
    case WM_PAINT: disp_title(hTitleFrame); return FALSE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}
