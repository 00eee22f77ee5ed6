// Menu command and dialog control ids: the numbers of res/quazel.rc, named for the
// procedures and the tests. A number here and in the resource script must stay equal.
#pragma once

// Menu commands.
constexpr int IDM_LOAD = 102;
constexpr int IDM_SAVE = 103; // not in the menu; handled like Save As
constexpr int IDM_SAVEAS = 104;
constexpr int IDM_EXIT = 105;
constexpr int IDM_CONDITION = 111;
constexpr int IDM_SIZE = 121;
constexpr int IDM_CHANGEPALETTE = 122;
constexpr int IDM_NDP = 123;
constexpr int IDM_EDITPALETTE = 124;
constexpr int IDM_ABOUT = 192;
constexpr int IDM_HELPINDEX = 901;
constexpr int IDM_HELPFILE = 902;
constexpr int IDM_HELPOPERATION = 903;
constexpr int IDM_HELPONHELP = 905;

// Controls several dialogs share.
constexpr int IDC_TITLEFRAME = 193; // frame the small title picture is drawn into
constexpr int IDC_SYSINFO = 198;    // About: the system-information text
constexpr int IDC_SWATCHES = 765;   // palette dialogs: the swatch strip

// File selection dialogs (Load, Save, palette file).
constexpr int IDC_FILENAME = 301;
constexpr int IDC_DIRECTORY = 302;
constexpr int IDC_FILES = 303;
constexpr int IDC_DIRECTORIES = 304;
constexpr int IDC_BMPFILES = 305; // Save: the bitmap files
constexpr int IDC_PALLOAD = 705;
constexpr int IDC_PALSAVE = 706;
constexpr int IDC_PALCOLORS = 709; // palette file dialog: current number of colours

// Condition dialog.
constexpr int IDC_MANDELBROT = 501;
constexpr int IDC_JULIA = 502;
constexpr int IDC_CX = 503;
constexpr int IDC_CY = 504;
constexpr int IDC_CA = 505;
constexpr int IDC_CB = 506;
constexpr int IDC_WIDTH = 507;
constexpr int IDC_MAXCOUNT = 508;

// Size dialog.
constexpr int IDC_SAMESIZE = 601;
constexpr int IDC_OWNSIZE = 602;
constexpr int IDC_DISPX = 194;
constexpr int IDC_DISPY = 195;
constexpr int IDC_COMPX = 196;
constexpr int IDC_COMPY = 197;

// Palette editor.
constexpr int IDC_ENTRY = 751; // palette entry number
constexpr int IDC_RED = 752;
constexpr int IDC_GREEN = 753;
constexpr int IDC_BLUE = 754;
constexpr int IDC_TEST = 762;
constexpr int IDC_COLORS256 = 763;
constexpr int IDC_COLORS16 = 764;
constexpr int IDC_ENTRYSCROLL = 766; // scroll bars of the four edits, in their order
constexpr int IDC_REDSCROLL = 767;
constexpr int IDC_GREENSCROLL = 768;
constexpr int IDC_BLUESCROLL = 769;
constexpr int IDC_ROTATERG = 770;
constexpr int IDC_ROTATEGB = 771;
constexpr int IDC_ROTATEBR = 772;

// NDP dialog.
constexpr int IDC_NDPON = 801;
constexpr int IDC_NDPOFF = 802;
