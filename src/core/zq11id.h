// Menu command and dialog control ids, for the procedures, the tests and res/quazel.rc,
// which includes this file and writes every id by its name here. Only #define lines and
// comments: the resource parser reads them too.
#pragma once

// Menu commands.
#define IDM_LOAD 102
#define IDM_SAVE 103 // not in the menu; handled like Save As
#define IDM_SAVEAS 104
#define IDM_EXIT 105
#define IDM_CONDITION 111
#define IDM_SIZE 121
#define IDM_CHANGEPALETTE 122
#define IDM_NDP 123
#define IDM_EDITPALETTE 124
#define IDM_ABOUT 192
#define IDM_HELPINDEX 901
#define IDM_HELPFILE 902
#define IDM_HELPOPERATION 903
#define IDM_HELPONHELP 905

// Controls several dialogs share.
#define IDC_TITLEFRAME 193 // frame the small title picture is drawn into
#define IDC_SYSINFO 198    // About: the system-information text
#define IDC_SWATCHES 765   // palette dialogs: the swatch strip

// File selection dialogs (Load, Save, palette file).
#define IDC_FILENAME 301
#define IDC_DIRECTORY 302
#define IDC_FILES 303
#define IDC_DIRECTORIES 304
#define IDC_BMPFILES 305 // Save: the bitmap files
#define IDC_PALLOAD 705
#define IDC_PALSAVE 706
#define IDC_PALCOLORS 709 // palette file dialog: current number of colours

// Condition dialog.
#define IDC_MANDELBROT 501
#define IDC_JULIA 502
#define IDC_CX 503
#define IDC_CY 504
#define IDC_CA 505
#define IDC_CB 506
#define IDC_WIDTH 507
#define IDC_MAXCOUNT 508

// Size dialog.
#define IDC_SAMESIZE 601
#define IDC_OWNSIZE 602
#define IDC_DISPX 194
#define IDC_DISPY 195
#define IDC_COMPX 196
#define IDC_COMPY 197

// Palette editor.
#define IDC_ENTRY 751 // palette entry number
#define IDC_RED 752
#define IDC_GREEN 753
#define IDC_BLUE 754
#define IDC_TEST 762
#define IDC_COLORS256 763
#define IDC_COLORS16 764
#define IDC_ENTRYSCROLL 766 // scroll bars of the four edits, in their order
#define IDC_REDSCROLL 767
#define IDC_GREENSCROLL 768
#define IDC_BLUESCROLL 769
#define IDC_SWAPRG 770
#define IDC_SWAPGB 771
#define IDC_SWAPBR 772

// NDP dialog.
#define IDC_NDPON 801
#define IDC_NDPOFF 802
