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
// A logical palette of 256 entries: 4-byte header and 4 bytes an entry.
constexpr unsigned LOGPALETTE256_BYTES = 4 + 4 * 256;
// Bitmap information: 40-byte header and a colour table of up to 256 entries.
constexpr unsigned BITMAPINFO_BYTES = 40 + 4 * 256;
constexpr unsigned BMP_FILE_HEADER_BYTES = 14;

// File names and text buffers.
extern char szAppName[];         // "ZQ11": window class, menu, icon and arrow cursor name
extern char waitCursorName[];    // "ZQW11": wait cursor name
extern char szFileBmp[96];       // bitmap list pattern, then the current drawing's BMP name
extern char szDirectorySpec[32]; // pattern that lists directories in the file dialogs
extern char szFileSpec[32];      // pattern shown in the file dialogs' name field
extern char szName[96];          // the current drawing's parameter file; Save offers it
extern char szDirectoryName[96]; // directory being browsed in a file dialog
extern char szFileName[96];      // file name chosen in a file dialog
extern char szBuffer[128];       // formatting buffer for messages, long enough for any name
extern char szDefExt[5];         // extension added to a typed name: ".zq" or ".lp"
extern char buf[30];             // number text of the Condition dialog
extern LPSTR lpszStartFile;      // the drawing named on the command line, or empty

// Blocks, pointers and handles.
extern RECT *lpRect;                        // rectangle for client-area queries
extern char *lpSysinfo;                     // system-information text of the title and About
extern BYTE *LPof;                          // reopen record of the file-open call (OFSTRUCT)
extern BYTE *LPbmpbuffer;                   // file buffer for bitmap rows read or written
extern BYTE *LPBits;                        // the picture's pixel block; each pass replaces it
extern BITMAPFILEHEADER *LPbmpheader;       // BMP file header of the picture
extern BITMAPINFO *LPbmi;                   // bitmap information of the picture + colour table
extern BYTE *LPBitspal;                     // pixels of the palette swatch strip, while shown
extern BITMAPINFO *LPbmipal;                // bitmap information of the swatch strip
extern HBITMAP hBitmap;                     // screen bitmap made for a repaint or the swatches
extern HPALETTE hpalettepal;                // palette object of the swatch strip
extern HPALETTE hpalette;                   // palette object all drawing uses, made from Palette
extern LOGPALETTE *Palettepal, *Palettebak; // palette dialogs: working copy and backup
extern LOGPALETTE *Palette256, *Palette16;  // the 256- and 16-entry logical palettes
extern LOGPALETTE *Palette;                 // the current logical palette: one of the two
extern DWORD *lpbits;                       // row buffer: one row of pixel records (not LPBits)
extern HINSTANCE hInstance;                 // the program instance
extern HBITMAP hTitleBitmap;                // title bitmap while it is drawn
extern HWND hwnd;                           // the main window (hWnd is a procedure's parameter)

// View and parameters of the drawing.
extern double cx, cy, w, h, ca, cb;       // centre, width, height of the view; Julia c = ca + i·cb
extern unsigned short max_count;          // iteration limit
extern short zq_flag, ndp_flag;           // 1 = Julia else Mandelbrot; 1 = double path, 0 = fixed
extern short comp_x, comp_y;              // computation size: the picture in pixels
extern double sx, xx, y;                  // left edge, pixel width, imaginary part of the row
extern std::int32_t isx, ixx, iy, ia, ib; // fixed-point copies of sx, xx, y, ca, cb

// Drawing pass and bitmap.
extern short complete, cj, ci; // 1 when no pass runs; next row (comp_y down to 1); counter
extern DWORD bit_size, set;    // pixel block size; offset of the next row stored in it
extern short color_flag;       // colour mode: 16 or 256 palette entries in the picture
extern short colors;           // size of the display's system palette
extern short palette;          // 0x100 when the display has palettes (not Palette)
extern short pal_flag;         // 1 while the swatch strip has its own palette realised
extern short cpu_flag;         // processor class in the low byte, 0x100 with a coprocessor
extern short threads;          // threads computing rows: 0 one per core; 1 the idle step alone

// Window, scrolling and dialogs.
extern short disp_x, disp_y, area_flag;              // client size; 1 = display size set apart
extern short nHMax, nVMax, nHPos, nVPos, scrx, scry; // scroll ranges, positions; 1 = empty
extern short win_x_size, win_y_size;                 // outer window size the program sets
extern short win_x_sys, win_y_sys;                   // frame: outer size minus client size
extern short win_x_scr, win_y_scr;         // vertical bar's width, horizontal bar's height
extern short sizeset;                      // 0..3: measuring frame and bars at the first sizes
extern short flag_i;                       // 1 while the main window is minimised
extern short title_flag;                   // 1 until the title screen has been confirmed
extern short preset;                       // 1 while a mouse zoom pre-fills the Condition dialog
extern short drag_flag;                    // 1 while a zoom rectangle is being dragged
extern double d_cx, d_cy, d_w, d_ca, d_cb; // values edited in the Condition dialog
extern short d_max_count, d_zq_flag, d_ndp_flag;
extern double d_ws;        // Mandelbrot width kept while switched to Julia
extern short ds_max_count; // Mandelbrot limit kept while switched to Julia
extern short d_area_flag, d_disp_x, d_disp_y, d_comp_x, d_comp_y, size_change; // Size dialog
extern POINT ptBeg, ptEnd;  // start and end of the zoom drag
extern POINT ptOrg, ptSize; // source origin and size of the repaint copy
extern PAINTSTRUCT ps;      // paint record of the repaint
extern BITMAP bm;           // description of hBitmap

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
// The two halves of the scroll-range update, from comp_x/disp_x and comp_y/disp_y.
void scroll_range_h(HWND hWnd);
void scroll_range_v(HWND hWnd);

// Commands of the drawing files.
void load_command(HWND hWnd);
void save_command(HWND hWnd, WPARAM id);
BOOL load_start_file(HWND hWnd);

// Routines of the engine.
void zq_start();
void zqmain();
void DrawZQ();
BOOL zq_ready(); // whether row cj is computed; when not, WaitMessage returns once it is
void zq_cancel();
void zq_stop();
void palette_init();
void palette_dib();

// Palette working copies and palette changes. The counts are 16 or 256; only 256 selects
// Palette256. A palette dialog's result: 0 cancelled, 1 committed, -1 committed in the
// other colour mode.
void palette_pal(int count);
void palette_bak(int count);
void palette_set(int count);
void palette_reset(int count);
void palette_dialog_ok(HWND hDlg, short count);
void palette_apply(short result);
void disp_paldisp(HWND control, int count);
