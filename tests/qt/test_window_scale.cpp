// A scaled display (QT_SCALE_FACTOR=2, as on a HiDPI screen): every size and point the
// program sees is in device pixels, so each pixel it sets is one pixel on the screen.
#include <QScreen>
#include <QWidget>
#include <QtGlobal>

#include "platform/qt/layer.h"
#include "test_window_support.h"

namespace {

// Before the test main makes the application, which reads it once.
const bool scaled = [] { return qputenv("QT_SCALE_FACTOR", "2"); }();

using Scaled = WindowTest;

TEST_F(Scaled, SizesArePixelsOfTheScreen) {
    ASSERT_TRUE(scaled);
    HWND h = make();
    QWidget *top = plat::qt::window_widget(h);
    ASSERT_DOUBLE_EQ(top->devicePixelRatioF(), 2.0);
    // Created as large on the screen as at scale 1: the size asked for is in Qt's units.
    EXPECT_EQ(top->width(), 400);
    EXPECT_EQ(top->height(), 300);
    const int menu = quazel_test::menu_bar_height(h);
    const int vbar = quazel_test::scroll_bar_extent(h, SB_VERT);
    const int hbar = quazel_test::scroll_bar_extent(h, SB_HORZ);
    const RECT r = client_rect(h);
    EXPECT_EQ(r.right, 800 - vbar);
    EXPECT_EQ(r.bottom, 600 - menu - hbar);
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(h, &outer));
    EXPECT_EQ(outer.right - outer.left, 800);
    EXPECT_EQ(outer.bottom - outer.top, 600);
    // Menus and bars scale as Qt scales them.
    EXPECT_EQ(menu % 2, 0);
    EXPECT_GT(menu, 30);
    // The screen is told in device pixels too.
    EXPECT_EQ(GetDeviceCaps(HDC(), HORZRES), 2 * top->screen()->size().width());
}

TEST_F(Scaled, EachPixelSetIsOneScreenPixelAndMousePointsAreExact) {
    HWND h = make();
    HDC dc = GetDC(h);
    SetPixel(dc, 10, 10, RGB(255, 0, 0));
    SetPixel(dc, 11, 10, RGB(0, 255, 0));
    SetPixel(dc, 10, 11, RGB(0, 0, 255));
    ReleaseDC(h, dc);
    dispatch_pending();
    EXPECT_EQ(quazel_test::screen_pixel(h, 10, 10), 0xFF0000u);
    EXPECT_EQ(quazel_test::screen_pixel(h, 11, 10), 0x00FF00u);
    EXPECT_EQ(quazel_test::screen_pixel(h, 10, 11), 0x0000FFu);
    EXPECT_NE(quazel_test::screen_pixel(h, 11, 11), 0xFF0000u);

    // Synthetic events offscreen carry whole units of Qt's, so the point is an even one.
    recorder().log.clear();
    quazel_test::post_mouse(h, quazel_test::Mouse::Press, 100, 50);
    quazel_test::post_mouse(h, quazel_test::Mouse::Release, 100, 50);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_LBUTTONUP) == 1; }));
    const std::vector<Msg> clicks = without(recorder().log, {WM_MOUSEMOVE, WM_PAINT, WM_ACTIVATE});
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(clicks[0].lParam, MAKELONG(100, 50));
    EXPECT_EQ(clicks[1].lParam, MAKELONG(100, 50));
}

TEST_F(Scaled, TheProgramsResizeIsInDevicePixels) {
    HWND h = make();
    SetWindowPos(h, HWND(), 0, 0, 520, 380, SWP_NOMOVE | SWP_NOZORDER);
    const RECT r = client_rect(h);
    EXPECT_EQ(r.right, 520 - quazel_test::scroll_bar_extent(h, SB_VERT));
    EXPECT_EQ(plat::qt::window_widget(h)->width(), 260);
}

} // namespace
