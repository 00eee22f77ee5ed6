// Load (102), Save As (104) and Save (103): a drawing as its pair of files, the parameter
// file and the companion BMP of the picture.
#include <cstring>

#include "codec/bmpcheck.h"
#include "engine/dib.h"
#include "files/filedlg.h"
#include "codec/zqfile.h"

namespace {

const char no_picture[] = "画像を記憶することが出来ません。";

OFSTRUCT *reopen_record() {
    return reinterpret_cast<OFSTRUCT *>(LPof);
}

// A message naming a file, formatted into szBuffer, which holds the longest name whole.
int file_message(LPCSTR format, LPCSTR name, LPCSTR caption, UINT style) {
    wsprintf_bounded(szBuffer, sizeof szBuffer, format, name);
    return MessageBox(hwnd, szBuffer, caption, style);
}
void load_error(LPCSTR format, LPCSTR name) {
    file_message(format, name, "Quazel (Load)", MB_ICONEXCLAMATION | MB_OK);
}
void save_error(LPCSTR name) {
    file_message("Cannot create file %s", name, "Quazel (Save)", MB_ICONEXCLAMATION | MB_OK);
}

std::size_t read_handle(void *ctx, void *buf, std::size_t n) {
    const UINT got = _lread(*static_cast<HFILE *>(ctx), buf, static_cast<UINT>(n));
    return got == static_cast<UINT>(HFILE_ERROR) ? 0 : got;
}

BOOL write_all(HFILE file, const void *data, UINT count) {
    return _lwrite(file, data, count) == count;
}

ZqParams current_params() {
    return {ca, cb, cx, cy, w, static_cast<std::int16_t>(max_count), zq_flag, comp_x, comp_y};
}

void restart_drawing() {
    LPbmi->bmiHeader.biWidth = comp_x;
    LPbmi->bmiHeader.biHeight = comp_y;
    zq_start();
}

// Load steps 6 to 10: the window and the scroll bars for the loaded size.
void fit_window(HWND hWnd) {
    h = comp_y * w / comp_x;
    const BOOL follows = area_flag == 0;
    if (follows) {
        disp_x = comp_x;
        disp_y = comp_y;
    } else {
        if (disp_x > comp_x) disp_x = comp_x;
        if (disp_y > comp_y) disp_y = comp_y;
    }
    win_x_size = static_cast<short>(win_x_sys + disp_x);
    win_y_size = static_cast<short>(win_y_sys + disp_y);
    if (disp_y < comp_y && scry == 0) win_x_size = static_cast<short>(win_x_size + win_x_scr);
    if (disp_x < comp_x && scrx == 0) win_y_size = static_cast<short>(win_y_size + win_y_scr);
    // The picture keeps the parameter file's size: the sizings that the resize and the
    // scroll bars cause take the client area as the display size only.
    area_flag = 1;
    SetWindowPos(hWnd, HWND(), 0, 0, win_x_size, win_y_size, SWP_NOMOVE);
    scroll_range_h(hWnd);
    scroll_range_v(hWnd);
    // A window that cannot take the picture's size (the screen is smaller, or the menu bar
    // wider) keeps the display size apart from it, as the Size dialog would set them.
    if (follows && disp_x == comp_x && disp_y == comp_y) area_flag = 0;
}

// The checked headers and colour table become the picture's, and the colour table the
// committed palette of its mode.
void take_picture_head(const BmpHead &head) {
    *LPbmpheader = head.file;
    LPbmi->bmiHeader = head.info;
    color_flag = static_cast<short>(head.color_count);
    std::memcpy(LPbmi->bmiColors, head.colors, 4u * static_cast<unsigned>(color_flag));
    DeleteObject(hpalette);
    bit_size = head.bit_size;
    Palette = color_flag == 256 ? Palette256 : Palette16;
    for (int i = 0; i < color_flag; ++i) {
        const RGBQUAD &q = head.colors[i];
        Palette->palPalEntry[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, 4};
    }
    hpalette = CreatePalette(Palette);
}

// Load steps 11 to 24, once the parameters are in place. A BMP that is missing, cannot be
// opened or is not a picture of the loaded size restarts the drawing from the parameters.
void load_picture(HWND hWnd) {
    OFSTRUCT *of = reopen_record();
    if (OpenFile(szFileBmp, of, OF_EXIST | OF_READ) == HFILE_ERROR) {
        load_error("Cannot find file %s", szFileBmp);
        restart_drawing();
        return;
    }
    HFILE file = OpenFile(nullptr, of, OF_REOPEN | OF_READ);
    if (file == HFILE_ERROR) {
        load_error("Cannot open file %s", szFileBmp);
        restart_drawing();
        return;
    }
    const BmpSource src{read_handle, &file};
    BmpHead head;
    if (bmp_read_head(src, comp_x, comp_y, &head) != BmpOk) {
        _lclose(file);
        load_error("Invalid BMP file %s", szFileBmp);
        restart_drawing();
        return;
    }
    if (LPBits) farfree(LPBits);
    LPBits = static_cast<BYTE *>(farmalloc(head.bit_size));
    if (!LPBits) {
        take_picture_head(head);
        MessageBox(hwnd, no_picture, "Quazel (Load)", MB_ICONEXCLAMATION | MB_OK);
    } else {
        SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
        if (bmp_read_rows(src, head, LPBits, LPbmpbuffer) != BmpOk) {
            _lclose(file);
            SetCursor(LoadCursor(hInstance, szAppName));
            load_error("Invalid BMP file %s", szFileBmp);
            restart_drawing();
            return;
        }
        take_picture_head(head);
    }
    InvalidateRect(hWnd, nullptr, FALSE);
    complete = 1;
    preset = 0;
    _lclose(file);
    SetCursor(LoadCursor(hInstance, szAppName));
}

// Load from step 3: szFileName names the parameter file, LPof its path, szFileBmp the
// companion. FALSE when nothing changed.
BOOL load_drawing(HWND hWnd) {
    HFILE file = OpenFile(nullptr, reopen_record(), OF_REOPEN | OF_READ);
    if (file == HFILE_ERROR) {
        load_error("Cannot open file %s", szFileName);
        return FALSE;
    }
    std::uint8_t records[ZQ_FILE_SIZE];
    const UINT got = _lread(file, records, sizeof records);
    _lclose(file);
    if (got == static_cast<UINT>(HFILE_ERROR)) {
        load_error("Cannot open file %s", szFileName);
        return FALSE;
    }
    // The values are read into a copy and replace the drawing's only when all are good. A
    // file of which no record reads, or shorter than one record, is no parameter file: its
    // BMP would be shown with the old drawing's parameters.
    ZqParams p = current_params();
    if (got < ZQ_RECORD || zq_read_records(records, got, p) == 0 ||
        zq_check_params(p, ZQ_MAX_SIZE)) {
        load_error("Invalid parameter file %s", szFileName);
        return FALSE;
    }
    lstrcpyn_bounded(szName, szFileName, sizeof szName);
    ca = p.ca;
    cb = p.cb;
    cx = p.cx;
    cy = p.cy;
    w = p.w;
    max_count = static_cast<unsigned short>(p.max_count);
    zq_flag = p.zq_flag;
    comp_x = p.comp_x;
    comp_y = p.comp_y;
    fit_window(hWnd);
    load_picture(hWnd);
    return TRUE;
}

void set_patterns(LPCSTR file_spec) {
    lstrcpyn_bounded(szFileSpec, file_spec, sizeof szFileSpec);
    lstrcpyn_bounded(szDirectorySpec, "*.zq", sizeof szDirectorySpec);
    lstrcpyn_bounded(szFileBmp, "*.bmp", sizeof szFileBmp);
    lstrcpyn_bounded(szDefExt, ".zq", sizeof szDefExt);
}

// Save steps 7 to 11: the BMP of the picture into file, a file being created. FALSE when a
// write fails.
BOOL write_bmp(HFILE file) {
    const BITMAPINFOHEADER &ih = LPbmi->bmiHeader;
    const DWORD stride = dib_stride(static_cast<DWORD>(ih.biWidth), dib_bit_count(color_flag));
    LPbmpheader->bfSize = dib_total_size(color_flag, stride * static_cast<DWORD>(ih.biHeight));
    BOOL ok = write_all(file, LPbmpheader, sizeof *LPbmpheader) &&
              write_all(file, LPbmi, 40 + 4u * static_cast<unsigned>(color_flag));
    SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
    for (LONG r = 0; ok && r < ih.biHeight; ++r) {
        std::memcpy(LPbmpbuffer, LPBits + static_cast<DWORD>(r) * stride, stride);
        ok = write_all(file, LPbmpbuffer, stride);
    }
    SetCursor(LoadCursor(hInstance, szAppName));
    return ok;
}

} // namespace

void load_command(HWND hWnd) {
    set_patterns("*.zq");
    if (DialogBox(hInstance, "ZQLOAD", hWnd, lpfnLoadDlgProc) == 0) return;
    load_drawing(hWnd);
}

BOOL load_start_file(HWND hWnd) {
    // As if the name had been typed into the Load dialog.
    if (lstrcpyn_bounded(szFileName, lpszStartFile, sizeof szFileName) >= sizeof szFileName) {
        load_error("Cannot open file %s", lpszStartFile);
        return FALSE;
    }
    lstrcpyn_bounded(szDefExt, ".zq", sizeof szDefExt);
    if (!filedlg_find_file()) {
        load_error("Cannot open file %s", szFileName);
        return FALSE;
    }
    // The file dialogs then start beside the drawing, not where the program was started.
    filedlg_enter_folder();
    if (!makeszFileBmp()) {
        load_error("Cannot open file %s", szFileName);
        return FALSE;
    }
    return load_drawing(hWnd);
}

void save_command(HWND hWnd, WPARAM id) {
    const BITMAPINFOHEADER &ih = LPbmi->bmiHeader;
    const DWORD stride = dib_stride(static_cast<DWORD>(ih.biWidth), dib_bit_count(color_flag));
    // Without a complete pixel block there is no picture to write.
    if (!LPBits || stride * static_cast<DWORD>(ih.biHeight) > bit_size) {
        MessageBox(hWnd, no_picture, "Quazel (Save)", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    // Command 103 offers the last loaded name, when the pattern buffer holds it.
    set_patterns(id == IDM_SAVE && std::strlen(szName) < sizeof szFileSpec ? szName : "*.zq");
    if (complete == 0 && MessageBox(hWnd, "まだ描画中ですがセーブしますか？", "Quazel (Save)",
                                    MB_ICONQUESTION | MB_YESNO) == IDNO)
        return;
    if (DialogBox(hInstance, "ZQSAVE", hWnd, lpfnSaveDlgProc) == 0) return;
    if (OpenFile(szFileBmp, reopen_record(), OF_EXIST | OF_WRITE) != HFILE_ERROR &&
        file_message("Overwrite %s", szFileBmp, "Quazel (Save)", MB_ICONQUESTION | MB_YESNO) ==
            IDNO)
        return;

    // The pair changes together or not at all: both files can be created before anything
    // is written, and both are written in full before they go in together.
    HFILE bmp = OpenFile(nullptr, reopen_record(), OF_REOPEN | OF_CREATE);
    if (bmp == HFILE_ERROR) {
        save_error(szFileBmp);
        return;
    }
    HFILE zq = OpenFile(szFileName, reopen_record(), OF_CREATE | OF_WRITE);
    if (zq == HFILE_ERROR) {
        _labandon(bmp);
        save_error(szFileName);
        return;
    }
    std::uint8_t records[ZQ_FILE_SIZE];
    zq_write_records(current_params(), records);
    const BOOL bmp_written = write_bmp(bmp);
    if (!bmp_written || !write_all(zq, records, sizeof records)) {
        _labandon(bmp);
        _labandon(zq);
        save_error(bmp_written ? szFileName : szFileBmp);
        return;
    }
    const HFILE failed = _lclosepair(bmp, zq);
    if (failed != 0) save_error(failed == bmp ? szFileBmp : szFileName);
}
