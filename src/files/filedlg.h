// The file-list rows shared by every dialog that picks a file: the Load and Save dialogs
// and the palette file dialog. They work on the program-wide szFileSpec, szDirectorySpec,
// szFileName, szDirectoryName, szDefExt and szFileBmp, and on the dialog's controls
//   301 name field (limited to 80 characters), 302 path field, 303 file list,
//   304 directory list, IDOK (enabled while 301 holds text).
// A name that cannot be used, or a text that does not fit its buffer, gives the default
// beep and leaves the buffers and the lists as they were; the rows show no message box.
//
// A dialog procedure uses them like this (the palette file dialog takes the FILEDLG_LOAD
// kind for both of its buttons):
//
//   case WM_INITDIALOG: filedlg_start(hDlg, szFileSpec); ... return TRUE;
//   case WM_COMMAND:
//     switch (wParam) {
//     case FILEDLG_NAME: return filedlg_name_field(hDlg, HIWORD(lParam));
//     case FILEDLG_FILES: return filedlg_file_list(hDlg, HIWORD(lParam), ok_on_double);
//     case FILEDLG_DIRS: return filedlg_dir_list(hDlg, HIWORD(lParam), FILEDLG_LOAD);
//     case <the button that takes the name>:
//       if (!filedlg_take_name(hDlg, FILEDLG_LOAD)) return TRUE; // moved, relisted or beeped
//       // szFileName holds a plain file name, as typed.
//       if (!filedlg_find_file()) return TRUE; // beeped: none, even with szDefExt
//       // szFileName exists (szDefExt appended if that was needed); LPof holds its path,
//       // so OpenFile(nullptr, (OFSTRUCT *)LPof, OF_REOPEN | OF_READ) opens exactly it.
#pragma once

#include "core/zq11.h"
#include "core/zq11id.h"

// The controls of the file-list rows.
constexpr int FILEDLG_NAME = IDC_FILENAME, FILEDLG_PATH = IDC_DIRECTORY, FILEDLG_FILES = IDC_FILES,
              FILEDLG_DIRS = IDC_DIRECTORIES, FILEDLG_BMPS = IDC_BMPFILES;
// Listing kinds: the ordinary files matching a pattern; only the directories.
constexpr UINT FILEDLG_LIST_FILES = 0;
constexpr UINT FILEDLG_LIST_DIRS = DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY;

// Which dialog's rows: the Load dialog's (also the palette file dialog's) or the Save
// dialog's, which differ in the directory list and in OK's handling of a typed name.
enum FileDlgKind { FILEDLG_LOAD, FILEDLG_SAVE };

// The first position of the single-byte character ch in text, stepping by characters, or
// nullptr.
LPSTR lstrchr(LPCSTR text, int ch);
// szFileBmp = szFileName up to the first "." of its file-name part, then ".bmp". FALSE, and
// szFileBmp unchanged, when that does not fit.
BOOL makeszFileBmp();

// Dialog start: limits 301, lists file_list_text into 303 (files) and szDirectorySpec into
// 304 (directories) with the path in 302, and shows szFileSpec in 301.
void filedlg_start(HWND hDlg, LPSTR file_list_text);
// A notification of field 301: enables IDOK while the field holds text. Always handled.
BOOL filedlg_name_field(HWND hDlg, WORD notification);
// A notification of file list 303: the selected name into szFileName and field 301; a
// double click then sends IDOK when ok_on_double. TRUE when handled.
BOOL filedlg_file_list(HWND hDlg, WORD notification, BOOL ok_on_double);
// A notification of directory list 304, for the dialog kind. TRUE when handled. A double
// click enters the directory; the Save kind then also relists its BMP list 305.
BOOL filedlg_dir_list(HWND hDlg, WORD notification, FileDlgKind kind);
// The name resolution of the button that takes field 301's text (a text longer than the 79
// characters of a name beeps): a trailing "/" or a "*" or "?" lists that pattern, a directory is
// entered (both lists and the path field then show it, and the typed pattern becomes szFileSpec);
// otherwise the text is a file name. TRUE when it is, with szFileName holding it; FALSE when the
// dialog stays (moved, or beeped).
BOOL filedlg_take_name(HWND hDlg, FileDlgKind kind);
// Makes the folder of szFileName current, as a move there in a dialog does, and leaves
// szFileName with the name in it; nothing changes when the folder cannot be entered.
void filedlg_enter_folder();
// The file szFileName names, or else the one with szDefExt appended: TRUE when one exists
// and can be read (szFileName then names it, LPof holds its path); otherwise a beep, FALSE.
BOOL filedlg_find_file();
