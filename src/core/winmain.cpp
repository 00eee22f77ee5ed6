// WINMAIN: start-up in its fixed order, the idle loop that draws, and shutdown.
#include "core/zq11.h"
#include "engine/dib.h"

namespace {

// Processor and coprocessor facts into cpu_flag, ndp_flag and the first lines of the text.
void detect_processor() {
    DWORD flags = GetWinFlags();
    bool ndp = (flags & WF_80x87) != 0;
    if ((flags & WF_CPU486) && ndp) {
        lstrcpyn_bounded(lpSysinfo, "CPU 80486", SYSINFO_BYTES);
        cpu_flag = 0x104;
        ndp_flag = 1;
        lstrcat_bounded(lpSysinfo, "\n浮動小数点演算で実行可", SYSINFO_BYTES);
        return;
    }
    // An 80486 with a coprocessor has already returned above, so this is the one without.
    if (flags & WF_CPU486) {
        lstrcpyn_bounded(lpSysinfo, "CPU 80486SX", SYSINFO_BYTES);
        cpu_flag = 4;
        ndp_flag = 0;
        lstrcat_bounded(lpSysinfo, "\n固定小数点演算のみ可能", SYSINFO_BYTES);
        return;
    }
    if (flags & WF_CPU386) {
        lstrcpyn_bounded(lpSysinfo, "CPU 80386 ", SYSINFO_BYTES);
        cpu_flag = 3;
    } else if (flags & WF_CPU286) {
        lstrcpyn_bounded(lpSysinfo, "CPU 80286 ", SYSINFO_BYTES);
        cpu_flag = 2;
    } else {
        lstrcpyn_bounded(lpSysinfo, "CPU V30 ? ", SYSINFO_BYTES);
        cpu_flag = 1;
    }
    if (ndp) {
        lstrcat_bounded(lpSysinfo, " + NDP", SYSINFO_BYTES);
        ndp_flag = 1;
        // The coprocessor bit is added to the class: an 80386 becomes 0x103 and an 80286 becomes
        // 0x102, which is 258 and so passes the later tests for a value below 3.
        cpu_flag += 0x100;
        lstrcat_bounded(lpSysinfo, "\n浮動小数点演算で実行可", SYSINFO_BYTES);
    } else {
        ndp_flag = 0;
        lstrcat_bounded(lpSysinfo, "\n固定小数点演算のみ可能", SYSINFO_BYTES);
    }
}

// The display's palette support, the colour mode it implies and the rest of the text.
void detect_display() {
    HDC hdc = GetDC(hwnd);
    colors = static_cast<short>(GetDeviceCaps(hdc, SIZEPALETTE));
    palette = static_cast<short>(GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE);
    ReleaseDC(hwnd, hdc);
    // Palette support alone decides the mode; the count in colors is just reported in the text.
    // Palette becomes an alias of one of the two tables, which is why shutdown frees Palette256
    // and Palette16 but not Palette.
    if (palette) {
        char count[16];
        wsprintf_bounded(count, sizeof count, "%d", colors);
        lstrcat_bounded(lpSysinfo, "\nパレット　サポート", SYSINFO_BYTES);
        lstrcat_bounded(lpSysinfo, "\nパレット色数 = ", SYSINFO_BYTES);
        lstrcat_bounded(lpSysinfo, count, SYSINFO_BYTES);
        color_flag = 256;
        Palette = Palette256;
    } else {
        lstrcat_bounded(lpSysinfo, "\n固定パレット", SYSINFO_BYTES);
        color_flag = 16;
        Palette = Palette16;
    }
}

} // namespace

// The order matters: detect_display needs the window for its DC, the palette object needs the
// Palette that detect_display picks, and the blocks must exist before the window is shown.
int WINMAIN(HINSTANCE hInst, HINSTANCE hPrevInst, LPSTR lpszCmdLine, int nCmdShow) {
    lpszStartFile = lpszCmdLine;
    // A previous instance has already registered the class, so only the first one does it.
    if (!hPrevInst) {
        WNDCLASS wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = WNDPROC;
        wc.hInstance = hInst;
        wc.hIcon = LoadIcon(hInst, szAppName);
        wc.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
        wc.lpszMenuName = szAppName;
        wc.lpszClassName = szAppName;
        RegisterClass(&wc);
    }
    win_x_size = 400;
    win_y_size = 300;
    // Stage 0 makes on_size measure the frame from the outer size kept here and the first client
    // size it is given.
    sizeset = 0;
    hwnd = CreateWindow(szAppName, "Quazel", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL,
                        CW_USEDEFAULT, CW_USEDEFAULT, win_x_size, win_y_size, HWND(), HMENU(),
                        hInst, nullptr);
    // On a scaled desktop the window is as large on the screen as at scale 1, so it has more
    // pixels than asked for: the frame is measured from the size it got.
    RECT created;
    if (GetWindowRect(hwnd, &created)) {
        win_x_size = static_cast<short>(created.right - created.left);
        win_y_size = static_cast<short>(created.bottom - created.top);
    }

    palette_init();
    Palettebak = static_cast<LOGPALETTE *>(farmalloc(LOGPALETTE256_BYTES));
    Palettepal = static_cast<LOGPALETTE *>(farmalloc(LOGPALETTE256_BYTES));
    lpbits = static_cast<DWORD *>(farmalloc(ROW_BUFFER_BYTES));
    lpSysinfo = static_cast<char *>(farmalloc(SYSINFO_BYTES));
    lpSysinfo[0] = '\0';

    ca = 0;
    cb = 0;
    cx = -0.75;
    cy = 0;
    w = 4.0;
    max_count = 50;
    zq_flag = 0;
    area_flag = 0;
    title_flag = 1;
    pal_flag = 0;
    lstrcpyn_bounded(szName, "noname*.zq", sizeof szName);
    complete = 1;

    // detect_processor starts the text with a copy and detect_display appends to it, so swapping
    // them would lose the display lines.
    detect_processor();
    detect_display();
    hpalette = CreatePalette(Palette);

    LPbmi = static_cast<BITMAPINFO *>(farmalloc(BITMAPINFO_BYTES));
    // The 1 by 1 size stands in until a client size is known; on_size finds it different from the
    // client area and starts the first pass at the real size.
    dib_info_header(&LPbmi->bmiHeader, 1, 1, dib_bit_count(color_flag));
    palette_dib();
    LPbmpheader = static_cast<BITMAPFILEHEADER *>(farmalloc(BMP_FILE_HEADER_BYTES));
    dib_file_header(LPbmpheader, color_flag, dib_stride(1, dib_bit_count(color_flag)));
    LPbmpbuffer = static_cast<BYTE *>(farmalloc(FILE_BUFFER_BYTES));
    LPof = static_cast<BYTE *>(farmalloc(sizeof(OFSTRUCT)));

    // True for classes 1 and 2 without a coprocessor; on_size closes the window on the same
    // condition.
    if (cpu_flag < 3)
        lstrcat_bounded(lpSysinfo, "\nごめんなさい。\n実行するにはＮＤＰが必要です。",
                        SYSINFO_BYTES);
    lpRect = static_cast<RECT *>(farmalloc(sizeof(RECT)));

    // Sizing the window runs on_size, which uses lpRect, LPbmi and lpSysinfo, so these are
    // allocated above.
    ShowWindow(hwnd, nCmdShow);
    UpdateWindow(hwnd);

    MSG msg{};
    for (;;) {
        // Messages go first and a row is handled only when the queue is empty, which keeps the
        // window responsive during a long pass.
        if (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            // PeekMessage returns true for WM_QUIT as well, so the loop has to test for it itself.
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        if (complete) {
            // Nothing to draw: sleep until something happens instead of polling.
            zq_cancel();
            WaitMessage();
            continue;
        }
        // The workers have not finished row cj: wait for it or for a message.
        if (!zq_ready()) {
            WaitMessage();
            continue;
        }
        // One turn handles one row. cj counts down from comp_y, so a picture of 300 rows takes 300
        // turns, with the queue looked at between them.
        zqmain();
        if (--cj == 0) {
            complete = 1;
            // The wait cursor would otherwise stay until the next mouse move.
            SetCursor(LoadCursor(hInstance, szAppName));
            MessageBeep(0);
        }
    }

    // The engine is stopped while the blocks freed below still exist.
    zq_stop();
    farfree(lpRect);
    farfree(lpbits);
    DeleteObject(hpalette);
    farfree(Palettepal);
    farfree(Palettebak);
    farfree(Palette256);
    farfree(Palette16);
    farfree(lpSysinfo);
    farfree(LPbmi);
    farfree(LPbmpheader);
    farfree(LPbmpbuffer);
    farfree(LPof);
    // LPBits is still null if the program ended before a pass gave it a block, for instance after
    // No at the title question.
    if (LPBits) farfree(LPBits);
    LPBits = nullptr;
    // The value given to PostQuitMessage, 0 from WM_DESTROY.
    return static_cast<int>(msg.wParam);
}
