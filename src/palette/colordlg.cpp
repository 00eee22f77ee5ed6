// COLORDLGPROC: palette files loaded into and saved from the working copy, on the file-list
// rows of the Load dialog; OK commits the working copy as the palette editor does.
#include "core/zq11id.h"
#include "files/filedlg.h"
#include "codec/lpfile.h"

namespace {

const char caption[] = "Quazel (Color)";

short d_color_count; // 16 or 256; a loaded file's count replaces it
HWND hTitleFrame, hStrip;

OFSTRUCT *reopen_record() {
    return reinterpret_cast<OFSTRUCT *>(LPof);
}

int color_message(LPCSTR format, UINT style) {
    wsprintf_bounded(szBuffer, sizeof szBuffer, format, szFileName);
    return MessageBox(hwnd, szBuffer, caption, style);
}

void show_count(HWND hDlg) {
    SetDlgItemInt(hDlg, IDC_PALCOLORS, static_cast<UINT>(d_color_count), FALSE);
}

// The file szFileName names (or with ".lp") into the working copy. A file that is not a
// whole 16- or 256-colour palette is refused, and the working copy stays as it was.
void load_palette(HWND hDlg) {
    if (!filedlg_find_file()) return;
    HFILE file = OpenFile(szFileName, reopen_record(), OF_REOPEN | OF_READ);
    if (file == HFILE_ERROR) {
        color_message("Cannot open file %s", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    std::uint8_t data[lp_file_size(256)];
    const UINT got = _lread(file, data, sizeof data);
    _lclose(file);
    PALETTEENTRY entries[256];
    int count = 0;
    if (got == static_cast<UINT>(HFILE_ERROR) ||
        lp_decode(data, got, entries, &count) != LpStatus::Ok) {
        color_message("パレット・ファイルの書式が違います。%s", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    if (count != d_color_count && color_message("色数が違うので、画像を消去します。%s",
                                                MB_ICONEXCLAMATION | MB_YESNO) == IDNO)
        return;
    d_color_count = static_cast<short>(count);
    Palettepal->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i)
        Palettepal->palPalEntry[i] = entries[i];
    show_count(hDlg);
    disp_paldisp(hStrip, d_color_count);
}

// The working copy into the file szFileName names, as typed. The old file is replaced
// only once the whole palette is written. TRUE when the file was written.
BOOL save_palette() {
    if (OpenFile(szFileName, reopen_record(), OF_EXIST | OF_WRITE) != HFILE_ERROR &&
        color_message("Overwrite %s", MB_ICONQUESTION | MB_YESNO) == IDNO)
        return FALSE;
    HFILE file = OpenFile(szFileName, reopen_record(), OF_CREATE | OF_WRITE);
    if (file == HFILE_ERROR) {
        color_message("Cannot create file %s", MB_ICONEXCLAMATION | MB_OK);
        return FALSE;
    }
    std::uint8_t data[lp_file_size(256)];
    const UINT size = static_cast<UINT>(lp_encode(Palettepal->palPalEntry, d_color_count, data));
    if (_lwrite(file, data, size) != size) {
        _labandon(file);
        color_message("Cannot create file %s", MB_ICONEXCLAMATION | MB_OK);
        return FALSE;
    }
    const BOOL written = _lclose(file) == 0;
    if (!written) color_message("Cannot create file %s", MB_ICONEXCLAMATION | MB_OK);
    disp_paldisp(hStrip, d_color_count);
    return written;
}

BOOL on_init(HWND hDlg) {
    hTitleFrame = GetDlgItem(hDlg, IDC_TITLEFRAME);
    hStrip = GetDlgItem(hDlg, IDC_SWATCHES);
    d_color_count = color_flag;
    palette_bak(d_color_count);
    palette_pal(d_color_count);
    filedlg_start(hDlg, szFileSpec);
    show_count(hDlg);
    return TRUE;
}

} // namespace

BOOL COLORDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return on_init(hDlg);
    case WM_PAINT:
        disp_title(hTitleFrame);
        disp_paldisp(hStrip, d_color_count);
        return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case FILEDLG_NAME: return filedlg_name_field(hDlg, HIWORD(lParam));
        case FILEDLG_FILES: return filedlg_file_list(hDlg, HIWORD(lParam), FALSE);
        case FILEDLG_DIRS: return filedlg_dir_list(hDlg, HIWORD(lParam), FILEDLG_LOAD);
        case IDC_PALLOAD:
            if (filedlg_take_name(hDlg, FILEDLG_LOAD)) load_palette(hDlg);
            return TRUE;
        case IDC_PALSAVE:
            // A new file joins the list at once, not only when the dialog opens again.
            if (filedlg_take_name(hDlg, FILEDLG_LOAD) && save_palette())
                DlgDirList(hDlg, szFileSpec, FILEDLG_FILES, 0, FILEDLG_LIST_FILES);
            return TRUE;
        case IDOK: palette_dialog_ok(hDlg, d_color_count); return TRUE;
        case IDCANCEL:
            palette_reset(color_flag);
            EndDialog(hDlg, 0);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
