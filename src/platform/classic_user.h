// Windowing half of the classic interface: classes, windows, the message queue, dialogs,
// menus, cursors, scroll bars, message boxes, files by handle, listings, help and text steps.
#pragma once

#include "platform/classic_gdi.h"

// Procedure pointer types. They must not be called WNDPROC: that is the program's procedure.
using WindowProcFn = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DialogProcFn = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = void *;

// Messages.
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
               WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
               WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_PAINT = 0x000F,
               WM_CLOSE = 0x0010, WM_QUERYENDSESSION = 0x0011, WM_QUIT = 0x0012,
               WM_ERASEBKGND = 0x0014, WM_ENDSESSION = 0x0016, WM_SHOWWINDOW = 0x0018,
               WM_SETCURSOR = 0x0020, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
               WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_HSCROLL = 0x0114,
               WM_VSCROLL = 0x0115, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
               WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
               WM_RBUTTONUP = 0x0205, WM_PALETTEISCHANGING = 0x0310, WM_PALETTECHANGED = 0x0311,
               WM_QUERYNEWPALETTE = 0x030F, WM_USER = 0x0400;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// WM_ACTIVATE states.
constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000,
                WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD DS_MODALFRAME = 0x80, DS_SETFONT = 0x40;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008;

// Control styles.
constexpr DWORD BS_PUSHBUTTON = 0x00, BS_DEFPUSHBUTTON = 0x01, BS_CHECKBOX = 0x02,
                BS_AUTOCHECKBOX = 0x03, BS_RADIOBUTTON = 0x04, BS_AUTORADIOBUTTON = 0x09,
                BS_GROUPBOX = 0x07;
constexpr DWORD ES_LEFT = 0x00, ES_CENTER = 0x01, ES_RIGHT = 0x02, ES_AUTOHSCROLL = 0x80;
constexpr DWORD SS_LEFT = 0x00, SS_CENTER = 0x01, SS_RIGHT = 0x02, SS_ICON = 0x03,
                SS_BLACKRECT = 0x04, SS_GRAYRECT = 0x05, SS_WHITERECT = 0x06, SS_BLACKFRAME = 0x07,
                SS_GRAYFRAME = 0x08, SS_WHITEFRAME = 0x09, SS_SIMPLE = 0x0B, SS_NOPREFIX = 0x80;
constexpr DWORD LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_STANDARD = 0x00A00003;
constexpr DWORD SBS_HORZ = 0x0000, SBS_VERT = 0x0001;

// Control notifications (HIWORD of lParam in WM_COMMAND).
constexpr WORD BN_CLICKED = 0, EN_CHANGE = 0x0300, LBN_SELCHANGE = 1, LBN_DBLCLK = 2;
// Control messages.
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr UINT LB_ADDSTRING = WM_USER + 1, LB_RESETCONTENT = WM_USER + 5,
               LB_SETCURSEL = WM_USER + 7, LB_GETCURSEL = WM_USER + 9, LB_GETTEXT = WM_USER + 10,
               LB_GETCOUNT = WM_USER + 12;
constexpr int LB_ERR = -1;

// Dialog and message box results.
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
constexpr UINT MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002,
               MB_YESNOCANCEL = 0x0003, MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005,
               MB_ICONHAND = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
               MB_ICONASTERISK = 0x0040, MB_TYPEMASK = 0x000F, MB_ICONMASK = 0x00F0;

// Show states.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
               SWP_NOACTIVATE = 0x0010;

// Scroll bars: which bar, and the codes of WM_HSCROLL/WM_VSCROLL.
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2;
constexpr WPARAM SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3,
                 SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7,
                 SB_ENDSCROLL = 8;

constexpr int CW_USEDEFAULT = static_cast<std::int16_t>(0x8000);

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;

// Cursors of the system.
inline LPCSTR MAKEINTRESOURCE(WORD id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline const LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);

// WinHelp commands.
constexpr UINT HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_INDEX = 3, HELP_HELPONHELP = 4;

// Files by handle.
using HFILE = int;
constexpr HFILE HFILE_ERROR = -1;
constexpr UINT OF_READ = 0x0000, OF_WRITE = 0x0001, OF_READWRITE = 0x0002, OF_CREATE = 0x1000,
               OF_EXIST = 0x4000, OF_REOPEN = 0x8000;
// The reopen record: the full path of the file found (136 bytes, as the program allocates).
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    BYTE reserved[4];
    char szPathName[128];
};
static_assert(sizeof(OFSTRUCT) == 136);

// Directory listings.
constexpr UINT DDL_READWRITE = 0x0000, DDL_DIRECTORY = 0x0010, DDL_DRIVES = 0x4000,
               DDL_EXCLUSIVE = 0x8000;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASS {
    UINT style;
    WindowProcFn lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCT {
    void *lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
};

// Windows and the queue.
BOOL RegisterClass(const WNDCLASS *wc);
HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void *param);
BOOL ShowWindow(HWND hwnd, int cmd);
void UpdateWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT *rect); // a top-level window's outer rectangle
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR text, int max);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int code);
BOOL PeekMessage(MSG *msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL GetMessage(MSG *msg, HWND hwnd, UINT first, UINT last);
void WaitMessage();
// The layer's own: makes the current or the next WaitMessage return. Safe on any thread.
void WakeMessage();
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessage(const MSG *msg);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
BOOL EnableWindow(HWND hwnd, BOOL enable);
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Scroll bars.
void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void GetScrollRange(HWND hwnd, int bar, int *min, int *max);

// Dialogs.
int DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, FARPROC proc);
void EndDialog(HWND dlg, int result);
HWND GetDlgItem(HWND dlg, int id);
int GetDlgCtrlID(HWND ctl);
void SetDlgItemText(HWND dlg, int id, LPCSTR text);
int GetDlgItemText(HWND dlg, int id, LPSTR text, int max);
void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dlg, int id, BOOL *translated, BOOL is_signed);
void CheckRadioButton(HWND dlg, int first, int last, int check);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
int DlgDirList(HWND dlg, LPSTR path_spec, int list_id, int static_path_id, UINT kind);
// DlgDirSelect writes at most DLGDIRSELECT_MAX bytes, NUL included; a longer name gives ""
// and FALSE. Otherwise TRUE for a directory ("name/"), FALSE for a file.
constexpr int DLGDIRSELECT_MAX = 96;
BOOL DlgDirSelect(HWND dlg, LPSTR out, int list_id);

// Message boxes and beeps.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
void MessageBeep(UINT kind);

// Cursors and icons.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);

// Files by handle.
HFILE OpenFile(LPCSTR name, OFSTRUCT *of, UINT mode);
// Whether two names lead to one file as OpenFile resolves them: in one directory, names
// that differ only in letter case (one matches the other), or links to one file.
BOOL IsSameFile(LPCSTR a, LPCSTR b);
UINT _lread(HFILE file, void *buffer, UINT count);
UINT _lwrite(HFILE file, const void *buffer, UINT count);
HFILE _lclose(HFILE file);
// Closes without putting a file being created in place: the old file stays as it was.
HFILE _labandon(HFILE file);
// Closes two files being created, a picture and its parameter file, and puts them in place
// as one pair (all or nothing, one writer of a pair at a time; file_replace.h). Returns 0,
// or the handle whose replacement failed; neither old file has then changed. HFILE_ERROR,
// with both closed and nothing put in place, when they are not two files being created.
HFILE _lclosepair(HFILE first, HFILE second);

// Help viewer.
BOOL WinHelp(HWND hwnd, LPCSTR help_file, UINT command, DWORD data);

// Text steps over UTF-8: a malformed byte counts as one character.
LPSTR AnsiNext(LPCSTR current);
LPSTR AnsiPrev(LPCSTR start, LPCSTR current);
// Bounded string helpers for fixed buffers: never write past size, always NUL-terminate.
// Return the length of the full result that was wanted (like snprintf).
std::size_t lstrcpyn_bounded(LPSTR dst, LPCSTR src, std::size_t size);
std::size_t lstrcat_bounded(LPSTR dst, LPCSTR src, std::size_t size);
int wsprintf_bounded(LPSTR dst, std::size_t size, LPCSTR format, ...)
    __attribute__((format(printf, 3, 4)));
