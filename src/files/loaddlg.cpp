// LOADDLGPROC: picks the parameter file to load; its companion BMP name goes to szFileBmp.
#include "files/filedlg.h"

// Ends with 1 only once szFileName names a readable file and szFileBmp its companion; any earlier
// failure keeps the dialog open. OK's order matters: filedlg_find_file tests the szFileName that
// filedlg_take_name stored. A double click in the file list sends IDOK and takes the same path.
BOOL LOADDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: filedlg_start(hDlg, szFileSpec); return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case FILEDLG_NAME: return filedlg_name_field(hDlg, HIWORD(lParam));
        case FILEDLG_FILES: return filedlg_file_list(hDlg, HIWORD(lParam), TRUE);
        case FILEDLG_DIRS: return filedlg_dir_list(hDlg, HIWORD(lParam), FILEDLG_LOAD);
        case IDOK:
            if (!filedlg_take_name(hDlg, FILEDLG_LOAD) || !filedlg_find_file()) return TRUE;
            if (makeszFileBmp())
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
