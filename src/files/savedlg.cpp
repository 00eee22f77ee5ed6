// SAVEDLGPROC: picks the name to save under, taken as typed; the BMP list shows what
// exists beside it.
#include "files/filedlg.h"

BOOL SAVEDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        filedlg_start(hDlg, szDirectorySpec);
        DlgDirList(hDlg, szFileBmp, FILEDLG_BMPS, 0, FILEDLG_LIST_FILES);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case FILEDLG_NAME: return filedlg_name_field(hDlg, HIWORD(lParam));
        case FILEDLG_FILES: return filedlg_file_list(hDlg, HIWORD(lParam), TRUE);
        case FILEDLG_DIRS: return filedlg_dir_list(hDlg, HIWORD(lParam), FILEDLG_SAVE);
        case IDOK:
            if (!filedlg_take_name(hDlg, FILEDLG_SAVE)) return TRUE;
            // A name that is its own companion would have the BMP replaced by the parameters.
            if (makeszFileBmp() && !IsSameFile(szFileName, szFileBmp))
                EndDialog(hDlg, 1);
            else
                MessageBeep(0);
            return TRUE;
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
