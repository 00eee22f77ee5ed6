// Scripted runs of the real program: WINMAIN runs with its own idle loop, and each step
// waits for its condition inside that loop, then acts as a user or the system would.
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/zq11.h"
#include "drawing/drawzq.h"
#include "engine/dib.h"
#include "platform/testapi.h"

struct Step {
    std::function<bool()> ready; // none: at once
    std::function<void()> act;
};

inline bool drawing_done() {
    return complete == 1 && LPBits != nullptr;
}
inline bool drawing_runs() {
    return complete == 0;
}

// Program-wide state as a freshly loaded program has it, where WINMAIN does not set it.
inline void reset_program() {
    flag_i = drag_flag = preset = 0;
    nHPos = nVPos = nHMax = nVMax = scrx = scry = 0;
    disp_x = disp_y = comp_x = comp_y = 0;
    d_cx = d_cy = d_w = d_ca = d_cb = d_ws = 0;
    d_max_count = ds_max_count = 0;
    ptBeg = ptEnd = POINT{0, 0};
    quazel_test::take_boxes();
    quazel_test::clear_box_answers();
    quazel_test::reset_beeps();
    quazel_test::clear_dialog_hooks();
}

// Runs the program through the steps; the title box gets `title_answer`, the window is
// first shown in `show_state`, WINMAIN gets `command_line`. After the last step the program
// is closed (answering Yes). Returns WINMAIN's exit code.
inline int run_program(std::vector<Step> steps, int title_answer = IDYES, int timeout_ms = 30000,
                       int show_state = SW_SHOWNORMAL, const char *command_line = "") {
    reset_program();
    quazel_test::queue_box_answer(title_answer);
    std::size_t next = 0;
    bool busy = false, closing = false;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (busy || closing || !IsWindow(hwnd)) return;
        if (clock.elapsed() > timeout_ms) {
            ADD_FAILURE() << "step " << next << " never became ready";
            closing = true;
            DestroyWindow(hwnd);
            return;
        }
        if (next == steps.size()) {
            closing = true;
            quazel_test::queue_box_answer(IDYES);
            PostMessage(hwnd, WM_CLOSE, 0, 0);
            return;
        }
        if (steps[next].ready && !steps[next].ready()) return;
        busy = true;
        std::function<void()> act = steps[next++].act;
        if (act) act();
        busy = false;
    });
    timer.start();
    std::string line = command_line;
    int code = WINMAIN(quazel_test::program_instance(), HINSTANCE(), line.data(), show_state);
    timer.stop();
    EXPECT_EQ(next, steps.size()) << "the program ended before all steps ran";
    return code;
}

// Runs then(dlg) a moment later, inside the dialog's own loop, and only if the dialog is
// still open: a dialog ended by EndDialog stays a window until its loop has returned, so
// IsWindow right after an action cannot tell whether the action ended it.
inline void when_still_open(HWND dlg, std::function<void(HWND)> then) {
    QTimer::singleShot(200, [dlg, then] {
        if (IsWindow(dlg)) then(dlg);
    });
}

// The colour of palette entry i of the current palette, as the screen shows it.
inline std::uint32_t palette_rgb(unsigned i) {
    const PALETTEENTRY &e = Palette->palPalEntry[i];
    return (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
}

// The index of picture pixel (x, y from the top) in the pixel block.
inline unsigned block_index(int x, int y) {
    const BITMAPINFOHEADER &ih = LPbmi->bmiHeader;
    const DWORD stride = (static_cast<DWORD>(ih.biWidth) * ih.biBitCount + 31) / 32 * 4;
    const BYTE *row = LPBits + stride * static_cast<DWORD>(ih.biHeight - 1 - y);
    if (ih.biBitCount == 8) return row[x];
    return x & 1 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
}

// The pixel block the one-thread pass makes of the drawing as the variables describe it.
inline std::vector<BYTE> one_thread_block() {
    const short row = cj;
    const int bits = LPbmi->bmiHeader.biBitCount;
    const DWORD stride = dib_stride(static_cast<DWORD>(comp_x), static_cast<DWORD>(bits));
    std::vector<BYTE> block(stride * static_cast<DWORD>(comp_y), 0);
    std::vector<std::uint32_t> rec(ROW_BUFFER_BYTES / 4);
    for (cj = comp_y; cj >= 1; --cj) {
        zq_row(zq_row_input(), ndp_flag != 0, rec.data());
        dib_pack_row(rec.data(), static_cast<unsigned>(comp_x), bits,
                     block.data() + stride * static_cast<DWORD>(comp_y - cj));
    }
    cj = row;
    return block;
}

inline std::vector<BYTE> pixel_block() {
    return std::vector<BYTE>(LPBits, LPBits + bit_size);
}
