// CONDITIONDLGPROC: the set, the view, the Julia constant and the iteration limit.
#include <cstring>

#include "core/zq11.h"
#include "core/zq11id.h"
#include "codec/numtext.h"

namespace {

const char only_julia[] = "Only Juria";

// The text passes through the shared buf, which the next put_double or get_double overwrites.
void put_double(HWND hDlg, int id, double v) {
    format_e15(buf, sizeof buf, v);
    SetDlgItemText(hDlg, id, buf);
}

// At most 24 characters, read as the longest leading decimal number; none reads as 0.
double get_double(HWND hDlg, int id) {
    GetDlgItemText(hDlg, id, buf, 25);
    double v = 0;
    scan_decimal(buf, std::strlen(buf), &v);
    return v;
}

// ptBeg is the centre and ptEnd one corner; the opposite corner is mirrored, so (100, 80) and
// (130, 100) span 70..130 by 60..100. Inverting the same rectangle twice restores the screen,
// which is how Cancel removes the frame.
void invert_zoom() {
    HDC hdc = GetDC(hwnd);
    RECT r;
    SetRect(&r, 2 * ptBeg.x - ptEnd.x, 2 * ptBeg.y - ptEnd.y, ptEnd.x, ptEnd.y);
    InvertRect(hdc, &r);
    ReleaseDC(hwnd, hdc);
}

void show_view(HWND hDlg) {
    put_double(hDlg, IDC_CX, d_cx);
    put_double(hDlg, IDC_CY, d_cy);
    put_double(hDlg, IDC_WIDTH, d_w);
}

// For Mandelbrot the fields hold a notice instead of numbers, so on_ok must not parse them.
void show_constant(HWND hDlg) {
    if (d_zq_flag == 0) {
        SetDlgItemText(hDlg, IDC_CA, only_julia);
        SetDlgItemText(hDlg, IDC_CB, only_julia);
    } else {
        put_double(hDlg, IDC_CA, d_ca);
        put_double(hDlg, IDC_CB, d_cb);
    }
}

// A field too large for a double would be saved as a drawing that cannot be loaded.
bool refuse_infinite(HWND hDlg, int id, const char *name, double v) {
    // An infinity minus itself is NaN, which never equals 0; a finite value gives 0.
    if (v - v == 0) return false;
    char text[80];
    wsprintf_bounded(text, sizeof text, "%s is too large. Please enter a smaller number.", name);
    MessageBox(hDlg, text, "Quazel (Condition)", MB_ICONEXCLAMATION | MB_OK);
    SetFocus(GetDlgItem(hDlg, id));
    return true;
}

// Checks all the numbers before storing the first, so a refusal leaves the drawing's variables
// untouched and the dialog open.
void on_ok(HWND hDlg) {
    double x = get_double(hDlg, IDC_CX), yy = get_double(hDlg, IDC_CY),
           width = get_double(hDlg, IDC_WIDTH);
    // For Mandelbrot 0 stands in and passes the check below; ca and cb then keep their values.
    double a = d_zq_flag == 1 ? get_double(hDlg, IDC_CA) : 0;
    double b = d_zq_flag == 1 ? get_double(hDlg, IDC_CB) : 0;
    if (refuse_infinite(hDlg, IDC_CX, "X", x) || refuse_infinite(hDlg, IDC_CY, "Y", yy) ||
        refuse_infinite(hDlg, IDC_CA, "A", a) || refuse_infinite(hDlg, IDC_CB, "B", b) ||
        refuse_infinite(hDlg, IDC_WIDTH, "W", width))
        return;
    cx = x;
    cy = yy;
    w = width;
    max_count = static_cast<unsigned short>(GetDlgItemInt(hDlg, IDC_MAXCOUNT, nullptr, FALSE));
    zq_flag = d_zq_flag;
    if (d_zq_flag == 1) {
        ca = a;
        cb = b;
    }
    preset = 0;
    EndDialog(hDlg, 0);
    // Builds the pass from the variables stored above, so it has to come after them.
    zq_start();
}

} // namespace

// The d_ variables carry the view across switches of the set; the drawing's own view changes only
// in on_ok, which reads the fields.
BOOL CONDITIONDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    static HWND hTitleFrame;
    switch (message) {
    case WM_INITDIALOG:
        hTitleFrame = GetDlgItem(hDlg, IDC_TITLEFRAME);
        d_ca = ca;
        d_cb = cb;
        d_max_count = static_cast<short>(max_count);
        d_zq_flag = zq_flag;
        if (preset == 0) {
            d_cx = cx;
            d_cy = cy;
            d_w = w;
        }
        // A zero width becomes a tenth of the current view, with the corner moved to match: for
        // comp_x = 640 it lies 32 pixels from the centre, a frame 64 wide.
        if (!(d_w != 0)) {
            d_w = w / 10.0f;
            ptEnd.x = static_cast<std::int16_t>(ptBeg.x + comp_x / 20);
            ptEnd.y = static_cast<std::int16_t>(ptBeg.y + comp_y / 20);
        }
        show_view(hDlg);
        // The cast restores limits above 32767: 40000 is held as -25536 and shown as 40000.
        SetDlgItemInt(hDlg, IDC_MAXCOUNT, static_cast<unsigned short>(d_max_count), FALSE);
        CheckRadioButton(hDlg, IDC_MANDELBROT, IDC_JULIA,
                         d_zq_flag == 0 ? IDC_MANDELBROT : IDC_JULIA);
        show_constant(hDlg);
        if (preset == 1) invert_zoom();
        return TRUE;
    case WM_PAINT: disp_title(hTitleFrame); return FALSE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_MANDELBROT:
            // A repeated click must not copy the constant over the centre.
            if (d_zq_flag == 0) return TRUE;
            d_cx = d_ca;
            d_cy = d_cb;
            d_w = d_ws;
            d_max_count = ds_max_count;
            d_zq_flag = 0;
            show_view(hDlg);
            show_constant(hDlg);
            SetDlgItemInt(hDlg, IDC_MAXCOUNT, static_cast<unsigned short>(d_max_count), FALSE);
            return TRUE;
        case IDC_JULIA:
            if (d_zq_flag == 1) return TRUE;
            // The centre becomes the constant, and the Mandelbrot case moves it back. Width and
            // limit wait in d_ws and ds_max_count.
            d_ca = d_cx;
            d_cb = d_cy;
            d_cx = 0;
            d_cy = 0;
            if (preset == 1) {
                // A preset view goes back ten times wider: 0.25 is kept as 2.5.
                d_ws = d_w * 10.0f;
                preset = 0;
            } else {
                d_ws = d_w;
            }
            ds_max_count = d_max_count;
            d_w = 3.5f;
            d_zq_flag = 1;
            show_view(hDlg);
            show_constant(hDlg);
            SetDlgItemInt(hDlg, IDC_MAXCOUNT, static_cast<unsigned short>(d_max_count), FALSE);
            return TRUE;
        case IDOK: on_ok(hDlg); return TRUE;
        case IDCANCEL:
            if (preset == 1) invert_zoom();
            preset = 0;
            EndDialog(hDlg, 0);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
