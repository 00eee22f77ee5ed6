// The program on a desktop at scale 2: the window is as large on the screen as at scale 1,
// so the start-up drawing has twice the pixels across and down, and what the program draws
// into a dialog is drawn in device pixels.
#include <QtGlobal>

#include "app_support.h"
#include "core/zq11id.h"

using namespace quazel_test;

namespace {

// Before the test main makes the application, which reads it once.
const bool scaled = [] { return qputenv("QT_SCALE_FACTOR", "2"); }();

// True when every pixel of the image repeats in 2 × 2 blocks, as a picture drawn at half
// the resolution and doubled does.
bool doubled(const std::vector<std::uint32_t> &px, int width, int height) {
    for (int y = 0; y + 1 < height; y += 2)
        for (int x = 0; x + 1 < width; x += 2) {
            const std::uint32_t p = px[static_cast<std::size_t>(y) * width + x];
            if (px[static_cast<std::size_t>(y) * width + x + 1] != p ||
                px[static_cast<std::size_t>(y + 1) * width + x] != p)
                return false;
        }
    return true;
}

TEST(Scaled, TheStartUpDrawingHasTwiceThePixelsAndTheFrameIsMeasuredInThem) {
    ASSERT_TRUE(scaled);
    int title_w = 0, title_h = 0;
    std::vector<std::uint32_t> title;
    run_program({
        {drawing_done,
         [&] {
             const int menu = menu_bar_height(hwnd);
             EXPECT_EQ(win_x_size, 800);
             EXPECT_EQ(win_y_size, 600);
             EXPECT_EQ(win_x_sys, 0);
             EXPECT_EQ(win_y_sys, menu);
             EXPECT_EQ(disp_x, 800);
             EXPECT_EQ(disp_y, 600 - menu);
             EXPECT_EQ(comp_x, disp_x);
             // Every pixel of the block is one of the window's; the offscreen screen's grab
             // reaches only part of a window this large.
             for (int y = 0; y < comp_y; y += 13)
                 for (int x = 0; x < comp_x; x += 11) {
                     EXPECT_EQ(client_pixel(hwnd, x, y), palette_rgb(block_index(x, y)))
                         << x << "," << y;
                     if (x < 400 && y < 250) {
                         EXPECT_EQ(screen_pixel(hwnd, x, y), palette_rgb(block_index(x, y)))
                             << x << "," << y;
                     }
                 }
             on_dialog("ZQABOUT", [&](HWND dlg) {
                 title = grab_control(dlg, IDC_TITLEFRAME, &title_w, &title_h);
                 press_enter(dlg);
             });
             SendMessage(hwnd, WM_COMMAND, IDM_ABOUT, 0);
         }},
        // The Size dialog fits the window to a display size in the program's pixels.
        {drawing_done,
         [] {
             on_dialog("ZQSIZE", [](HWND dlg) {
                 type_text(dlg, 194, "500");
                 type_text(dlg, 195, "360");
                 type_text(dlg, 196, "500");
                 type_text(dlg, 197, "360");
                 press_enter(dlg);
             });
             SendMessage(hwnd, WM_COMMAND, IDM_SIZE, 0);
             EXPECT_EQ(disp_x, 500);
             EXPECT_EQ(disp_y, 360);
             RECT r{};
             GetClientRect(hwnd, &r);
             EXPECT_EQ(r.right, 500);
             EXPECT_EQ(r.bottom, 360);
         }},
    });
    // The About frame is 100 × 85 dialog units, larger than the title picture in device
    // pixels at this scale, so the picture is there one to one, not doubled.
    ASSERT_GT(title_w, 300);
    ASSERT_GT(title_h, 200);
    EXPECT_FALSE(doubled(title, title_w, title_h));
}

} // namespace
