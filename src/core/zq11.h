// Program-wide variables of Quazel: the one flat set of state every routine reads and writes.
#pragma once

#include <cstdint>

#include "platform/classic_user.h"

// Largest computation size the GUI accepts in either direction; the row buffer and the
// file buffer hold a row of this width.
constexpr int ZQ_MAX_SIZE = 8192;
constexpr unsigned ROW_BUFFER_BYTES = ZQ_MAX_SIZE * 4;
constexpr unsigned FILE_BUFFER_BYTES = ZQ_MAX_SIZE;
constexpr unsigned SYSINFO_BYTES = 256;

// File names and text buffers.
extern char szAppName[];
extern char waitCursorName[];
extern char szFileBmp[96];
extern char szDirectorySpec[32];
extern char szFileSpec[32];
extern char szName[96];
extern char szDirectoryName[96];
extern char szFileName[96];
extern char szBuffer[128];
extern char szDefExt[5];
extern char buf[30];
// The drawing named on the command line, loaded after the title screen (empty: none).
extern LPSTR lpszStartFile;

// Blocks, pointers and handles.
extern RECT *lpRect;
extern char *lpSysinfo;
extern BYTE *LPof;
extern BYTE *LPbmpbuffer;
extern BYTE *LPBits;
extern BITMAPFILEHEADER *LPbmpheader;
extern BITMAPINFO *LPbmi;
extern BYTE *LPBitspal;
extern BITMAPINFO *LPbmipal;
extern HBITMAP hBitmap;
extern HPALETTE hpalettepal;
extern HPALETTE hpalette;
extern LOGPALETTE *Palettepal, *Palettebak;
extern LOGPALETTE *Palette256, *Palette16;
extern LOGPALETTE *Palette;
extern DWORD *lpbits;
extern HINSTANCE hInstance;
extern HBITMAP hTitleBitmap;
extern HWND hwnd;

// View and parameters of the drawing.
extern double cx, cy, w, h, ca, cb;
extern unsigned short max_count;
extern short zq_flag, ndp_flag;
extern short comp_x, comp_y;
extern double sx, xx, y;
extern std::int32_t isx, ixx, iy, ia, ib;

// Drawing pass and bitmap.
extern short complete, cj, ci;
extern DWORD bit_size, set;
extern short color_flag, colors, palette, pal_flag, cpu_flag;

// Window, scrolling and dialogs.
extern short disp_x, disp_y, area_flag;
extern short nHMax, nVMax, nHPos, nVPos, scrx, scry;
extern short win_x_size, win_y_size, win_x_sys, win_y_sys, win_x_scr, win_y_scr;
extern short sizeset, flag_i, title_flag, preset, drag_flag;
extern double d_cx, d_cy, d_w, d_ca, d_cb;
extern short d_max_count, d_zq_flag, d_ndp_flag;
extern double d_ws;
extern short ds_max_count;
extern short d_area_flag, d_disp_x, d_disp_y, d_comp_x, d_comp_y, size_change;
extern POINT ptBeg, ptEnd, ptOrg, ptSize;
extern PAINTSTRUCT ps;
extern BITMAP bm;

// Callable instances of the dialog procedures, made at window creation.
extern FARPROC lpfnAboutDlgProc, lpfnLoadDlgProc, lpfnSaveDlgProc, lpfnConditionDlgProc,
    lpfnSizeDlgProc, lpfnColorDlgProc, lpfnNdpDlgProc, lpfnEditColorDlgProc;

// Entry routine, window procedure and dialog procedures.
int WINMAIN(HINSTANCE hInst, HINSTANCE hPrevInst, LPSTR lpszCmdLine, int nCmdShow);
LRESULT WNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL NDPDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CONDITIONDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SIZEDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL LOADDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SAVEDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL EDITCOLORDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL COLORDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
int AskConfirmation(HWND hWnd);
void disp_title(HWND target);

// Commands of the drawing files.
void load_command(HWND hWnd);
void save_command(HWND hWnd, WPARAM id);
BOOL load_start_file(HWND hWnd);

// Routines of the engine.
void zq_start();
void zqmain();
void palette_init();
void palette_dib();

// Palette working copies and palette changes. The counts are 16 or 256; only 256 selects
// Palette256. A palette dialog's result: 0 cancelled, 1 committed, -1 committed in the
// other colour mode.
void palette_pal(int count);
void palette_bak(int count);
void palette_set(int count);
void palette_reset(int count);
void palette_apply(short result);
void disp_paldisp(HWND control, int count);
