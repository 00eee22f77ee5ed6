/*
 * Defines the storage for the variables the shared header declares extern, so that start-up, the
 * window procedure, the dialogs and the drawing pass work on one common state. Nothing runs here;
 * whatever has no initialiser starts as zero or null. WINMAIN later allocates many of the blocks
 * and assigns the starting view again.
 */
#include "core/zq11.h"

char szAppName[] = "ZQ11";
char waitCursorName[] = "ZQW11";
char szFileBmp[96];
char szDirectorySpec[32];
char szFileSpec[32];
char szName[96] = "noname*.zq";
char szDirectoryName[96];
char szFileName[96];
char szBuffer[128];
char szDefExt[5];
char buf[30];
LPSTR lpszStartFile;

RECT *lpRect;
char *lpSysinfo;
BYTE *LPof;
BYTE *LPbmpbuffer;
BYTE *LPBits;
BITMAPFILEHEADER *LPbmpheader;
BITMAPINFO *LPbmi;
BYTE *LPBitspal;
BITMAPINFO *LPbmipal;
HBITMAP hBitmap;
HPALETTE hpalettepal;
HPALETTE hpalette;
LOGPALETTE *Palettepal, *Palettebak;
LOGPALETTE *Palette256, *Palette16;
LOGPALETTE *Palette;
DWORD *lpbits;
HINSTANCE hInstance;
HBITMAP hTitleBitmap;
HWND hwnd;

double cx = -0.75, cy = 0, w = 4.0, h, ca = 0, cb = 0;
unsigned short max_count = 50;
short zq_flag, ndp_flag;
short comp_x, comp_y;
double sx, xx, y;
std::int32_t isx, ixx, iy, ia, ib;

// complete starts at 1 because no pass is running yet; at 0 the idle loop of WINMAIN would ask the
// engine for row cj instead of sleeping.
short complete = 1, cj, ci;
DWORD bit_size, set;
short color_flag, colors, palette, pal_flag, cpu_flag;
short threads;

short disp_x, disp_y, area_flag;
short nHMax, nVMax, nHPos, nVPos, scrx, scry;
short win_x_size = 400, win_y_size = 300, win_x_sys, win_y_sys, win_x_scr, win_y_scr;
short sizeset, flag_i, title_flag = 1, preset, drag_flag;
double d_cx, d_cy, d_w, d_ca, d_cb;
short d_max_count, d_zq_flag, d_ndp_flag;
double d_ws;
short ds_max_count;
short d_area_flag, d_disp_x, d_disp_y, d_comp_x, d_comp_y, size_change;
POINT ptBeg, ptEnd, ptOrg, ptSize;
PAINTSTRUCT ps;
BITMAP bm;

FARPROC lpfnAboutDlgProc, lpfnLoadDlgProc, lpfnSaveDlgProc, lpfnConditionDlgProc, lpfnSizeDlgProc,
    lpfnColorDlgProc, lpfnNdpDlgProc, lpfnEditColorDlgProc;
