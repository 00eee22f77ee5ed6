// The palette dialogs' working copy and backup, and palette_apply, which puts a committed
// palette into effect: new palette object, bit depth, colour table, file size, repaint.
#include <cstring>

#include "core/zq11.h"
#include "engine/dib.h"

namespace {
// Only 256 names the 256-colour palette; any other count means the 16-colour one.
LOGPALETTE *committed(int count) {
    return count == 256 ? Palette256 : Palette16;
}

void copy_entries(LOGPALETTE *to, const LOGPALETTE *from, int count) {
    std::memcpy(to->palPalEntry, from->palPalEntry, 4u * static_cast<unsigned>(count));
}
} // namespace

void palette_pal(int count) {
    Palettepal->palVersion = 0x300;
    Palettepal->palNumEntries = count == 256 ? 256 : 16;
    copy_entries(Palettepal, committed(count), count);
}

void palette_bak(int count) {
    copy_entries(Palettebak, committed(count), count);
}

void palette_set(int count) {
    copy_entries(committed(count), Palettepal, count);
}

void palette_reset(int count) {
    copy_entries(committed(count), Palettebak, count);
}

// OK of either palette dialog: commits the working copy in the colour mode it was edited in
// and ends the dialog with 1, or -1 when that mode is the other one.
void palette_dialog_ok(HWND hDlg, short count) {
    const short result = color_flag == count ? 1 : -1;
    // The backup is of the palette about to be replaced, so that palette_apply can put it
    // back: in a mode switch that is the other mode's, which the dialog left untouched.
    if (result < 0) palette_bak(count);
    color_flag = count;
    palette_set(count);
    EndDialog(hDlg, result);
}

void palette_apply(short result) {
    if (result == 0) return;
    // The new object is made before the old one goes, so that a failure leaves the old
    // palette in force together with the mode and colours it was made from.
    HPALETTE made = CreatePalette(committed(color_flag));
    if (!made) {
        palette_reset(color_flag);
        if (result < 0) color_flag = color_flag == 256 ? 16 : 256;
        MessageBox(hwnd, "パレットを作ることが出来ません。\n色は変わりません。", "Quazel",
                   MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    if (hpalette) DeleteObject(hpalette);
    Palette = committed(color_flag);
    hpalette = made;
    BITMAPINFOHEADER &ih = LPbmi->bmiHeader;
    ih.biBitCount = static_cast<WORD>(dib_bit_count(color_flag));
    palette_dib();
    LPbmpheader->bfSize =
        dib_total_size(color_flag, dib_stride(static_cast<DWORD>(ih.biWidth), ih.biBitCount) *
                                       static_cast<DWORD>(ih.biHeight));
    InvalidateRect(hwnd, nullptr, FALSE);
    if (result < 0) zq_start();
}
