// WNDPROC: sizing and scrolling, the repaint, the zoom gesture and the command dispatch.
#include <algorithm>
#include <cmath>

#include "core/zq11.h"
#include "core/zq11id.h"

// The range is the part of the picture that does not fit: comp_x 800 and disp_x 300 give positions
// 0 to 500. A position beyond a shrunken range is pulled back to its end. An empty range hides the
// bar, which enlarges the client area and can call on_size again before this returns.
void scroll_range_h(HWND hWnd) {
    nHMax = static_cast<short>(std::max(comp_x - disp_x, 0));
    scrx = nHMax == 0;
    nHPos = std::min(nHPos, nHMax);
    SetScrollRange(hWnd, SB_HORZ, 0, nHMax, FALSE);
    SetScrollPos(hWnd, SB_HORZ, nHPos, TRUE);
}

// The same for rows. It is separate from scroll_range_h so that on_size can check the window and
// measure a bar between the two.
void scroll_range_v(HWND hWnd) {
    nVMax = static_cast<short>(std::max(comp_y - disp_y, 0));
    scry = nVMax == 0;
    nVPos = std::min(nVPos, nVMax);
    SetScrollRange(hWnd, SB_VERT, 0, nVMax, FALSE);
    SetScrollPos(hWnd, SB_VERT, nVPos, TRUE);
}

namespace {

const char help_file[] = "ZQHELP.HLP";

// The header gets the new size before the pass starts; on_size later compares it with the client
// size to see whether another pass is needed.
void restart_at_computation_size() {
    LPbmi->bmiHeader.biWidth = comp_x;
    LPbmi->bmiHeader.biHeight = comp_y;
    zq_start();
}

// Client sizes the picture can take.
bool size_in_bounds(int x, int y) {
    return x >= 1 && y >= 1 && x <= ZQ_MAX_SIZE && y <= ZQ_MAX_SIZE;
}

// Works in stages: minimising and restoring, the processor check, measuring frame and bars, the
// title question, and last a new pass if the picture follows the window. Its scroll calls can
// re-enter it, so a later stage may already be done when they return.
void on_size(HWND hWnd, WPARAM kind, LPARAM lParam) {
    if (kind == SIZE_MINIMIZED) {
        flag_i = 1;
        return;
    }
    // The first size message after minimising only repaints; sizes, ranges and the pass stay as
    // they are.
    if (flag_i == 1) {
        flag_i = 0;
        InvalidateRect(hWnd, nullptr, FALSE);
        return;
    }
    if (cpu_flag <= 2) {
        DestroyWindow(hWnd);
        return;
    }
    int new_x = LOWORD(lParam), new_y = HIWORD(lParam);
    // A client area outside the picture bounds keeps everything as it is.
    if (!size_in_bounds(new_x, new_y)) return;
    disp_x = static_cast<short>(new_x);
    disp_y = static_cast<short>(new_y);
    // With area_flag 0 the picture takes the size of the client area; otherwise comp_x and comp_y
    // keep their own values.
    if (area_flag == 0) {
        comp_x = disp_x;
        comp_y = disp_y;
    }
    // This first frame measure still includes any bars that are showing. Making the picture as
    // large as the client area empties both ranges, so the calls below hide the bars and their
    // thickness can be read from the growth.
    if (sizeset == 0) {
        win_x_sys = static_cast<short>(win_x_size - disp_x);
        win_y_sys = static_cast<short>(win_y_size - disp_y);
        comp_x = disp_x;
        comp_y = disp_y;
        sizeset = 1;
    }
    // Showing or hiding a bar re-enters this sizing; a nested one may end the program.
    scroll_range_h(hWnd);
    if (!IsWindow(hWnd)) return;
    // Say the outer height is 300 and the client height 236 with the bar: win_y_sys is 64. With
    // the bar hidden the client height is 252, so win_y_scr is 252 - 300 + 64 = 16 and win_y_sys
    // drops to 48. Raising sizeset keeps the outer call from repeating what a nested one has done.
    if (sizeset == 1) {
        win_y_scr = static_cast<short>(disp_y - win_y_size + win_y_sys);
        win_y_sys = static_cast<short>(win_y_sys - win_y_scr);
        sizeset = 2;
    }
    scroll_range_v(hWnd);
    if (!IsWindow(hWnd)) return;
    // The same step for the width of the vertical bar, which scroll_range_v has just hidden.
    if (sizeset == 2) {
        win_x_scr = static_cast<short>(disp_x - win_x_size + win_x_sys);
        win_x_sys = static_cast<short>(win_x_sys - win_x_scr);
        sizeset = 3;
    }
    // A hidden bar may have grown the client area past what the picture can take.
    GetClientRect(hWnd, lpRect);
    const int now_x = lpRect->right - lpRect->left, now_y = lpRect->bottom - lpRect->top;
    if (!size_in_bounds(now_x, now_y)) return;
    disp_x = static_cast<short>(now_x);
    disp_y = static_cast<short>(now_y);
    if (title_flag == 1) {
        disp_title(hWnd);
        lstrcat_bounded(lpSysinfo, "\n\nよろしいですか？", SYSINFO_BYTES);
        // No destroys the window and returns, so the start-up drawing is not begun.
        if (MessageBox(hWnd, lpSysinfo, "Quazel", MB_YESNO) == IDNO) {
            DestroyWindow(hWnd);
            return;
        }
        title_flag = 0;
        // A drawing named on the command line takes the start-up drawing's place.
        if (lpszStartFile && *lpszStartFile && load_start_file(hWnd)) return;
    }
    // When the display size is set apart, resizing only changes how much of the picture shows, so
    // no new pass is needed.
    if (area_flag != 0) return;
    scrx = 0;
    scry = 0;
    comp_x = disp_x;
    comp_y = disp_y;
    nHPos = 0;
    nVPos = 0;
    // A nested call may already have started the pass for this size; starting it again would throw
    // its rows away.
    if (LPbmi->bmiHeader.biWidth == disp_x && LPbmi->bmiHeader.biHeight == disp_y) return;
    restart_at_computation_size();
}

// pos refers to the global position itself, so the cases write straight to nHPos or nVPos. Steps
// are held within 0 and max: a page of 300 from 400 with max 500 ends at 500.
void on_scroll(HWND hWnd, int bar, WPARAM code, LPARAM lParam) {
    short &pos = bar == SB_HORZ ? nHPos : nVPos;
    short max = bar == SB_HORZ ? nHMax : nVMax;
    short page = bar == SB_HORZ ? disp_x : disp_y;
    switch (code) {
    case SB_LINEUP: pos = static_cast<short>(std::max(pos - 1, 0)); break;
    case SB_LINEDOWN: pos = static_cast<short>(std::min(pos + 1, static_cast<int>(max))); break;
    case SB_PAGEUP: pos = static_cast<short>(std::max(pos - page, 0)); break;
    case SB_PAGEDOWN: pos = static_cast<short>(std::min(pos + page, static_cast<int>(max))); break;
    // The scroll code fills wParam here, and the thumb position comes in the low word of lParam.
    case SB_THUMBPOSITION: pos = static_cast<short>(LOWORD(lParam)); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = max; break;
    // Other codes, such as SB_THUMBTRACK while the thumb is dragged, leave pos alone, so the
    // picture moves on release.
    default: break;
    }
    SetScrollPos(hWnd, bar, pos, TRUE);
    InvalidateRect(hWnd, nullptr, FALSE);
}

void on_paint(HWND hWnd) {
    BeginPaint(hWnd, &ps);
    // Before the first pass there are no pixels, but BeginPaint and EndPaint must still run or
    // WM_PAINT would keep coming.
    if (LPBits) {
        // The palette is realised before CreateDIBitmap, which converts the pixels to the colours
        // of this DC.
        SelectPalette(ps.hdc, hpalette, FALSE);
        RealizePalette(ps.hdc);
        hBitmap =
            CreateDIBitmap(ps.hdc, &LPbmi->bmiHeader, CBM_INIT, LPBits, LPbmi, DIB_RGB_COLORS);
        HDC hdcMem = CreateCompatibleDC(ps.hdc);
        SelectObject(hdcMem, hBitmap);
        SetMapMode(hdcMem, GetMapMode(ps.hdc));
        ptSize.x = disp_x;
        ptSize.y = disp_y;
        DPtoLP(ps.hdc, &ptSize, 1);
        // The scroll position is the top left corner of the part copied to the window.
        ptOrg.x = nHPos;
        ptOrg.y = nVPos;
        DPtoLP(hdcMem, &ptOrg, 1);
        BitBlt(ps.hdc, 0, 0, ptSize.x, ptSize.y, hdcMem, ptOrg.x, ptOrg.y, SRCCOPY);
        // The DC goes first, because a bitmap still selected into a DC cannot be deleted.
        DeleteDC(hdcMem);
        DeleteObject(hBitmap);
    }
    EndPaint(hWnd, &ps);
}

void on_palette_changed(HWND hWnd, WPARAM wParam) {
    // Answering a change this window caused would realise the palette again and raise the message
    // without end. While pal_flag is 1 the swatch strip has its own palette in use.
    if (HWND(wParam) == hWnd || pal_flag == 1) return;
    HDC hdc = GetDC(hWnd);
    SelectPalette(hdc, hpalette, FALSE);
    RealizePalette(hdc);
    // Matches the pixels already on the screen to the new system palette without a repaint.
    UpdateColors(hdc);
    ReleaseDC(hWnd, hdc);
}

// The point where the button went down becomes the new centre, and the horizontal distance dragged
// becomes the new width; the vertical distance is not used.
void on_button_up(HWND hWnd, LPARAM lParam) {
    if (drag_flag == 0) return;
    drag_flag = 0;
    ptEnd.x = static_cast<std::int16_t>(LOWORD(lParam));
    ptEnd.y = static_cast<std::int16_t>(HIWORD(lParam));
    // Position and scroll offset are summed in 16 bits, wrapping, before the conversion.
    short col = static_cast<short>(ptBeg.x + nHPos);
    short row = static_cast<short>(ptBeg.y + nVPos);
    // With comp_x 400, w 4 and cx -0.75, column 300 gives (0.75 - 0.5) * 4 - 0.75 = 0.25.
    d_cx = (static_cast<double>(col) / comp_x - 0.5f) * w + cx;
    d_cy = (static_cast<double>(row) / comp_y - 0.5f) * h + cy;
    // Dragging left or right gives the same width: 100 pixels of 400 at w 4 make 1.0.
    d_w = std::fabs(static_cast<double>(ptEnd.x - ptBeg.x) * w / comp_x);
    // SendMessage returns only after the modal dialog has closed, so preset is 1 just while that
    // dialog is up.
    preset = 1;
    SendMessage(hWnd, WM_COMMAND, IDM_CONDITION, 0);
    preset = 0;
}

void palette_command(HWND hWnd) {
    // These buffers are shared with the other file dialogs, so the palette patterns are set anew
    // before the dialog opens.
    lstrcpyn_bounded(szFileSpec, "*.lp", sizeof szFileSpec);
    lstrcpyn_bounded(szDirectorySpec, "*.lp", sizeof szDirectorySpec);
    lstrcpyn_bounded(szDefExt, ".lp", sizeof szDefExt);
    palette_apply(static_cast<short>(DialogBox(hInstance, "ZQCOLOR", hWnd, lpfnColorDlgProc)));
}

void size_command(HWND hWnd) {
    int r = DialogBox(hInstance, "ZQSIZE", hWnd, lpfnSizeDlgProc);
    if (r == 0) return;
    win_x_size = static_cast<short>(win_x_sys + disp_x);
    win_y_size = static_cast<short>(win_y_sys + disp_y);
    // A picture taller than the display needs the vertical bar, which takes width, and a wider one
    // the horizontal bar, which takes height. With disp_x 300, a frame of 8 and a bar of 16 the
    // outer width is 324.
    if (disp_y < comp_y) win_x_size = static_cast<short>(win_x_size + win_x_scr);
    if (disp_x < comp_x) win_y_size = static_cast<short>(win_y_size + win_y_scr);
    SetWindowPos(hWnd, HWND(), 0, 0, win_x_size, win_y_size, SWP_NOMOVE);
    // If the outer size did not change, no size message may have come, yet the picture size can
    // differ, so the ranges are set here too.
    scroll_range_h(hWnd);
    scroll_range_v(hWnd);
    if (r & 2) restart_at_computation_size();
}

LRESULT on_command(HWND hWnd, WPARAM id, LPARAM lParam) {
    switch (id) {
    // Goes through WM_CLOSE so that the menu asks the same question as closing the window.
    case IDM_EXIT: SendMessage(hWnd, WM_CLOSE, 0, 0); return 0;
    case IDM_CONDITION: DialogBox(hInstance, "ZQCONDITION", hWnd, lpfnConditionDlgProc); return 0;
    case IDM_SIZE: size_command(hWnd); return 0;
    case IDM_NDP: DialogBox(hInstance, "ZQNDP", hWnd, lpfnNdpDlgProc); return 0;
    case IDM_ABOUT: DialogBox(hInstance, "ZQABOUT", hWnd, lpfnAboutDlgProc); return 0;
    case IDM_LOAD: load_command(hWnd); return 0;
    case IDM_SAVE:
    case IDM_SAVEAS: save_command(hWnd, id); return 0;
    case IDM_CHANGEPALETTE: palette_command(hWnd); return 0;
    case IDM_EDITPALETTE:
        palette_apply(
            static_cast<short>(DialogBox(hInstance, "ZQEDITCOLOR", hWnd, lpfnEditColorDlgProc)));
        return 0;
    case IDM_HELPINDEX: WinHelp(hWnd, help_file, HELP_INDEX, 0); break;
    case IDM_HELPONHELP: WinHelp(hWnd, help_file, HELP_HELPONHELP, 0); break;
    case IDM_HELPFILE: WinHelp(hWnd, help_file, HELP_CONTEXT, 1); break;
    case IDM_HELPOPERATION: WinHelp(hWnd, help_file, HELP_CONTEXT, 2); break;
    default: break;
    }
    return DefWindowProc(hWnd, WM_COMMAND, id, lParam);
}

} // namespace

int AskConfirmation(HWND hWnd) {
    return MessageBox(hWnd, "終了しますか ?", "Quazel", MB_ICONQUESTION | MB_YESNO);
}

LRESULT WNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // CreateWindow has not returned yet, so the instance is taken from the creation record;
        // the dialogs and cursors use it from here on.
        hInstance = static_cast<const CREATESTRUCT *>(reinterpret_cast<void *>(lParam))->hInstance;
        lpfnAboutDlgProc = MakeProcInstance(reinterpret_cast<FARPROC>(ABOUTDLGPROC), hInstance);
        lpfnConditionDlgProc =
            MakeProcInstance(reinterpret_cast<FARPROC>(CONDITIONDLGPROC), hInstance);
        lpfnSizeDlgProc = MakeProcInstance(reinterpret_cast<FARPROC>(SIZEDLGPROC), hInstance);
        lpfnNdpDlgProc = MakeProcInstance(reinterpret_cast<FARPROC>(NDPDLGPROC), hInstance);
        lpfnLoadDlgProc = MakeProcInstance(reinterpret_cast<FARPROC>(LOADDLGPROC), hInstance);
        lpfnSaveDlgProc = MakeProcInstance(reinterpret_cast<FARPROC>(SAVEDLGPROC), hInstance);
        lpfnEditColorDlgProc =
            MakeProcInstance(reinterpret_cast<FARPROC>(EDITCOLORDLGPROC), hInstance);
        lpfnColorDlgProc = MakeProcInstance(reinterpret_cast<FARPROC>(COLORDLGPROC), hInstance);
        return 0;
    case WM_DESTROY:
        WinHelp(hWnd, help_file, HELP_QUIT, 0);
        // Puts WM_QUIT in the queue, which ends the loop in WINMAIN.
        PostQuitMessage(0);
        return 0;
    case WM_SIZE: on_size(hWnd, wParam, lParam); return 0;
    case WM_ACTIVATE:
        if (wParam != 0) InvalidateRect(hWnd, nullptr, FALSE);
        return 0;
    case WM_PAINT: on_paint(hWnd); return 0;
    case WM_CLOSE:
        if (AskConfirmation(hWnd) == IDYES) DestroyWindow(hWnd);
        return 0;
    // 0 refuses the end of the session.
    case WM_QUERYENDSESSION: return AskConfirmation(hWnd) == IDYES ? 1 : 0;
    case WM_COMMAND: return on_command(hWnd, wParam, lParam);
    case WM_HSCROLL: on_scroll(hWnd, SB_HORZ, wParam, lParam); return 0;
    case WM_VSCROLL: on_scroll(hWnd, SB_VERT, wParam, lParam); return 0;
    case WM_MOUSEMOVE:
        // The window class is registered without a cursor, so the shape has to be set on each
        // move.
        SetCursor(LoadCursor(hInstance, complete == 1 ? szAppName : waitCursorName));
        return 0;
    case WM_LBUTTONDOWN:
        // A second press during a drag is ignored and keeps the first starting point.
        if (drag_flag == 0) {
            drag_flag = 1;
            ptBeg.x = static_cast<std::int16_t>(LOWORD(lParam));
            ptBeg.y = static_cast<std::int16_t>(HIWORD(lParam));
        }
        return 0;
    case WM_LBUTTONUP: on_button_up(hWnd, lParam); return 0;
    case WM_PALETTECHANGED: on_palette_changed(hWnd, wParam); return 0;
    default: return DefWindowProc(hWnd, message, wParam, lParam);
    }
}
