// The file-list rows of the file dialogs: start-up listings, the two lists, OK's name
// resolution and the derived BMP name.
#include "files/filedlg.h"

#include <cstring>

#include "codec/zqfile.h"

namespace {

// The name field holds 80 characters; a name is taken with at most 79 of them.
constexpr int NAME_FIELD_CHARS = 80;
constexpr int NAME_CHARS = 79;

void beep() {
    MessageBeep(0);
}

// dst = a + b + c when that fits in size bytes; otherwise FALSE and dst is not touched.
BOOL compose(LPSTR dst, std::size_t size, LPCSTR a, LPCSTR b, LPCSTR c = "") {
    const std::size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
    if (la + lb + lc >= size) return FALSE;
    std::memmove(dst, a, la); // a may be dst itself
    std::memcpy(dst + la, b, lb);
    std::memcpy(dst + la + lb, c, lc);
    dst[la + lb + lc] = '\0';
    return TRUE;
}

// The file-name part of a name: what follows its last separator.
LPCSTR name_part(LPCSTR text) {
    LPCSTR part = text;
    for (LPCSTR p = text; *p; p = AnsiNext(p))
        if (*p == '/') part = p + 1;
    return part;
}

// Lists text (a directory part and a pattern, changed in place to the pattern) into the
// file list, which makes its directory current, then the directories of that directory
// into the directory list with the path field. The pattern must fit szFileSpec, which it
// may become. FALSE, with nothing changed, when it does not or the listing fails.
BOOL enter_listing(HWND hDlg, LPSTR text, int files_path_field) {
    if (std::strlen(name_part(text)) >= sizeof szFileSpec) return FALSE;
    if (!DlgDirList(hDlg, text, FILEDLG_FILES, files_path_field, FILEDLG_LIST_FILES)) return FALSE;
    // The directory part is already in force: a second one would be taken from there.
    lstrcpyn_bounded(szDirectoryName, szDirectorySpec, sizeof szDirectoryName);
    DlgDirList(hDlg, szDirectoryName, FILEDLG_DIRS, FILEDLG_PATH, FILEDLG_LIST_DIRS);
    return TRUE;
}

// A move that OK made from a typed text: the pattern it leaves becomes the file pattern.
void complete_move(HWND hDlg, LPCSTR pattern) {
    lstrcpyn_bounded(szFileName, pattern, sizeof szFileName);
    lstrcpyn_bounded(szFileSpec, pattern, sizeof szFileSpec);
    SetDlgItemText(hDlg, FILEDLG_NAME, szFileSpec);
}

BOOL dir_double_click(HWND hDlg, LPCSTR selected, FileDlgKind kind) {
    char files[sizeof szFileName];
    if (!compose(files, sizeof files, selected, szFileSpec)) {
        beep();
        return TRUE;
    }
    if (!enter_listing(hDlg, files, 0)) {
        beep();
        return TRUE;
    }
    lstrcpyn_bounded(szFileName, files, sizeof szFileName);
    if (kind == FILEDLG_LOAD) {
        SetDlgItemText(hDlg, FILEDLG_NAME, szDirectorySpec);
        return TRUE;
    }
    SetDlgItemText(hDlg, FILEDLG_NAME, szFileSpec);
    if (!makeszFileBmp()) {
        beep();
        return TRUE;
    }
    char bmps[sizeof szFileBmp];
    lstrcpyn_bounded(bmps, szFileBmp, sizeof bmps);
    DlgDirList(hDlg, bmps, FILEDLG_BMPS, 0, FILEDLG_LIST_FILES);
    return TRUE;
}

} // namespace

LPSTR lstrchr(LPCSTR text, int ch) {
    for (LPCSTR p = text; *p; p = AnsiNext(p))
        if (*p == static_cast<char>(ch)) return const_cast<LPSTR>(p);
    return nullptr;
}

BOOL makeszFileBmp() {
    const std::size_t keep = zq_companion_stem(szFileName);
    const char ext[] = ".bmp";
    if (keep + sizeof ext > sizeof szFileBmp) return FALSE;
    std::memcpy(szFileBmp, szFileName, keep);
    std::memcpy(szFileBmp + keep, ext, sizeof ext);
    return TRUE;
}

void filedlg_start(HWND hDlg, LPSTR file_list_text) {
    SendDlgItemMessage(hDlg, FILEDLG_NAME, EM_LIMITTEXT, NAME_FIELD_CHARS, 0);
    DlgDirList(hDlg, file_list_text, FILEDLG_FILES, 0, FILEDLG_LIST_FILES);
    DlgDirList(hDlg, szDirectorySpec, FILEDLG_DIRS, FILEDLG_PATH, FILEDLG_LIST_DIRS);
    SetDlgItemText(hDlg, FILEDLG_NAME, szFileSpec);
}

BOOL filedlg_name_field(HWND hDlg, WORD notification) {
    if (notification == EN_CHANGE) {
        char first[8];
        GetDlgItemText(hDlg, FILEDLG_NAME, first, sizeof first);
        EnableWindow(GetDlgItem(hDlg, IDOK), first[0] != '\0');
    }
    return TRUE;
}

BOOL filedlg_file_list(HWND hDlg, WORD notification, BOOL ok_on_double) {
    if (notification != LBN_SELCHANGE && notification != LBN_DBLCLK) return FALSE;
    char selected[DLGDIRSELECT_MAX] = "";
    DlgDirSelect(hDlg, selected, FILEDLG_FILES);
    if (!selected[0]) {
        // Nothing selected, or a name longer than the buffers hold.
        beep();
        return TRUE;
    }
    lstrcpyn_bounded(szFileName, selected, sizeof szFileName);
    SetDlgItemText(hDlg, FILEDLG_NAME, szFileName);
    if (notification == LBN_DBLCLK && ok_on_double) SendMessage(hDlg, WM_COMMAND, IDOK, 0);
    return TRUE;
}

BOOL filedlg_dir_list(HWND hDlg, WORD notification, FileDlgKind kind) {
    if (notification != LBN_SELCHANGE && notification != LBN_DBLCLK) return FALSE;
    char selected[DLGDIRSELECT_MAX] = "";
    if (!DlgDirSelect(hDlg, selected, FILEDLG_DIRS)) {
        beep();
        return TRUE;
    }
    if (notification == LBN_DBLCLK) return dir_double_click(hDlg, selected, kind);
    if (kind == FILEDLG_SAVE) {
        lstrcpyn_bounded(szDirectoryName, selected, sizeof szDirectoryName);
        SetDlgItemText(hDlg, FILEDLG_PATH, szDirectoryName);
    } else if (compose(szDirectoryName, sizeof szDirectoryName, selected, szDirectorySpec)) {
        SetDlgItemText(hDlg, FILEDLG_NAME, szDirectoryName);
    } else {
        beep();
    }
    return TRUE;
}

BOOL filedlg_take_name(HWND hDlg, FileDlgKind kind) {
    // Step 1: the typed text, at most 79 characters.
    char typed[4 * NAME_FIELD_CHARS + 1];
    GetDlgItemText(hDlg, FILEDLG_NAME, typed, sizeof typed);
    LPSTR end = typed;
    for (int n = 0; n < NAME_CHARS && *end; ++n)
        end = AnsiNext(end);
    *end = '\0';
    char name[sizeof szFileName];
    if (!typed[0] || !compose(name, sizeof name, typed, "")) {
        beep();
        return FALSE;
    }
    const std::size_t typed_len = std::strlen(name);

    // Step 2: a trailing separator asks for that directory's files.
    if (*AnsiPrev(name, name + typed_len) == '/' && !compose(name, sizeof name, name, szFileSpec)) {
        beep();
        return FALSE;
    }
    // Step 3: a pattern is listed where it points.
    if (lstrchr(name, '*') || lstrchr(name, '?')) {
        if (!enter_listing(hDlg, name, kind == FILEDLG_SAVE ? FILEDLG_PATH : 0)) {
            beep();
            return FALSE;
        }
        complete_move(hDlg, name);
        return FALSE;
    }
    // Step 4: a directory is entered; anything else is taken for a file.
    char in_dir[sizeof szFileName];
    if (!compose(in_dir, sizeof in_dir, name, "/", szFileSpec)) {
        beep();
        return FALSE;
    }
    if (enter_listing(hDlg, in_dir, 0)) {
        complete_move(hDlg, in_dir);
        return FALSE;
    }
    lstrcpyn_bounded(szFileName, typed, sizeof szFileName);
    return TRUE;
}

BOOL filedlg_find_file() {
    auto *of = reinterpret_cast<OFSTRUCT *>(LPof);
    if (OpenFile(szFileName, of, OF_EXIST | OF_READ) != HFILE_ERROR) return TRUE;
    char with_ext[sizeof szFileName];
    if (compose(with_ext, sizeof with_ext, szFileName, szDefExt) &&
        OpenFile(with_ext, of, OF_EXIST | OF_READ) != HFILE_ERROR) {
        lstrcpyn_bounded(szFileName, with_ext, sizeof szFileName);
        return TRUE;
    }
    beep();
    return FALSE;
}
