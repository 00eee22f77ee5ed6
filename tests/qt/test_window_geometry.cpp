// Geometry: the client area is the window less the menu bar and the visible scroll bars,
// and every change of it reaches the window procedure as WM_SIZE, nested where the classic
// interface nests it.
#include <QTimer>
#include <QWidget>

#include "platform/qt/layer.h"

#include "test_window_support.h"

using quazel_test::menu_bar_height;
using quazel_test::scroll_bar_extent;

namespace {

using Geometry = WindowTest;

LPARAM size_of(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return MAKELONG(static_cast<WORD>(r.right), static_cast<WORD>(r.bottom));
}

TEST_F(Geometry, ClientIsWindowLessMenuBarAndVisibleBars) {
    HWND h = make();
    const int menu = menu_bar_height(h);
    const int vbar = scroll_bar_extent(h, SB_VERT), hbar = scroll_bar_extent(h, SB_HORZ);
    EXPECT_GT(menu, 0);
    EXPECT_GT(vbar, 0);
    EXPECT_GT(hbar, 0);
    RECT r = client_rect(h);
    EXPECT_EQ(r.right, 400 - vbar);
    EXPECT_EQ(r.bottom, 300 - menu - hbar);
    // A window without bars and menu is all client.
    HWND plain = make(true, false, 200, 150, WS_OVERLAPPEDWINDOW);
    r = client_rect(plain);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 150);
    EXPECT_EQ(menu_bar_height(plain), 0);
}

TEST_F(Geometry, TheHelpPopupStandsAtTheRightEndOfTheOneMenuBar) {
    HWND h = make();
    EXPECT_EQ(quazel_test::menu_bar_titles(h, false),
              (std::vector<std::string>{"&File", "&Operation"}));
    EXPECT_EQ(quazel_test::menu_bar_titles(h, true), (std::vector<std::string>{"&Help"}));
    EXPECT_EQ(quazel_test::menu_bar_count(h), 1);
    const std::vector<quazel_test::MenuTitle> titles = quazel_test::menu_title_places(h);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_LT(titles[0].left, 10);
    EXPECT_EQ(titles[2].text, "&Help");
    EXPECT_GT(titles[2].left, titles[1].right + 100); // a gap, then Help at the end
    EXPECT_GT(titles[2].right, 400 - 10);
    EXPECT_LE(titles[2].right, 400);
}

TEST_F(Geometry, TheArrowKeysTravelTheWholeMenuBar) {
    HWND h = make();
    using quazel_test::open_menu_title;
    using quazel_test::post_window_key;
    post_window_key(h, Qt::Key_F, true);
    ASSERT_TRUE(dispatch_until([h] { return open_menu_title(h) == "&File"; }));
    post_window_key(h, Qt::Key_Right);
    ASSERT_TRUE(dispatch_until([h] { return open_menu_title(h) == "&Operation"; }));
    post_window_key(h, Qt::Key_Right);
    EXPECT_TRUE(dispatch_until([h] { return open_menu_title(h) == "&Help"; }));
    post_window_key(h, Qt::Key_Right); // and round to the start
    EXPECT_TRUE(dispatch_until([h] { return open_menu_title(h) == "&File"; }));
    post_window_key(h, Qt::Key_Escape);
    post_window_key(h, Qt::Key_Escape);
    EXPECT_TRUE(dispatch_until([h] { return open_menu_title(h).empty(); }));
}

TEST_F(Geometry, EmptyRangeHidesABarAndSendsTheNestedSize) {
    HWND h = make();
    const int hbar = scroll_bar_extent(h, SB_HORZ);
    const LPARAM before = size_of(h);
    // Hidden from inside a WM_SIZE handler: the new size arrives nested in that handler.
    bool hidden = false;
    recorder().handler = [&](HWND w, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_SIZE && !hidden) {
            hidden = true;
            SetScrollRange(w, SB_HORZ, 0, 0, FALSE);
        }
        return 0;
    };
    SendMessage(h, WM_SIZE, SIZE_RESTORED, before);
    const std::vector<Msg> expected{
        {WM_SIZE, SIZE_RESTORED, before, false, 1},
        {WM_SIZE, SIZE_RESTORED, MAKELONG(LOWORD(before), HIWORD(before) + hbar), false, 2},
    };
    EXPECT_EQ(recorder().log, expected);
    EXPECT_EQ(scroll_bar_extent(h, SB_HORZ), 0);

    // Showing it again gives the room back; an unchanged visibility sends nothing.
    recorder().handler = nullptr;
    recorder().log.clear();
    SetScrollRange(h, SB_HORZ, 0, 0, TRUE);
    EXPECT_TRUE(recorder().log.empty());
    SetScrollRange(h, SB_HORZ, 0, 40, FALSE);
    EXPECT_EQ(recorder().log, (std::vector<Msg>{{WM_SIZE, SIZE_RESTORED, before}}));
    recorder().log.clear();
    SetScrollRange(h, SB_HORZ, 0, 80, FALSE);
    EXPECT_TRUE(recorder().log.empty());
}

TEST_F(Geometry, ASizeChangeRepaintsWithoutErasingWhatWasDrawn) {
    HWND h = make();
    dispatch_pending();
    const RECT before = client_rect(h);
    HDC dc = GetDC(h);
    SetPixel(dc, 5, 5, RGB(0, 0, 255));
    ReleaseDC(h, dc);
    SetScrollRange(h, SB_VERT, 0, 0, FALSE); // the client grows by the bar's width
    const RECT after = client_rect(h);
    ASSERT_GT(after.right, before.right);
    PAINTSTRUCT ps{};
    recorder().handler = [&](HWND w, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
        return 0;
    };
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_PAINT) > 0; }));
    // The class has CS_HREDRAW: all of it is to be painted, none of it erased.
    EXPECT_EQ(ps.rcPaint.right, after.right);
    EXPECT_EQ(quazel_test::client_pixel(h, 5, 5), 0x0000FFu);
    EXPECT_EQ(quazel_test::client_pixel(h, after.right - 1, 5), 0x808080u);
}

// The program's own measurement of frame and scroll bars at its first sizings, step by step
// as its window procedure does it; the platform must nest the size messages for it to work.
struct Measure {
    int win_x_size = 400, win_y_size = 300;
    int win_x_sys = 0, win_y_sys = 0, win_x_scr = 0, win_y_scr = 0;
    int disp_x = 0, disp_y = 0, sizeset = 0, depth = 0, deepest = 0;
};

TEST_F(Geometry, TheProgramsFrameAndScrollBarMeasurementFindsTheRealExtents) {
    HWND h = make(false);
    Measure m;
    recorder().handler = [&m](HWND w, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (msg != WM_SIZE) return std::nullopt;
        m.deepest = std::max(m.deepest, ++m.depth);
        m.disp_x = LOWORD(l);
        m.disp_y = HIWORD(l);
        if (m.sizeset == 0) {
            m.win_x_sys = m.win_x_size - m.disp_x;
            m.win_y_sys = m.win_y_size - m.disp_y;
            m.sizeset = 1;
        }
        SetScrollRange(w, SB_HORZ, 0, 0, FALSE); // the picture is as wide as the client
        SetScrollPos(w, SB_HORZ, 0, TRUE);
        if (m.sizeset == 1) {
            m.win_y_scr = m.disp_y - m.win_y_size + m.win_y_sys;
            m.win_y_sys -= m.win_y_scr;
            m.sizeset = 2;
        }
        SetScrollRange(w, SB_VERT, 0, 0, FALSE);
        SetScrollPos(w, SB_VERT, 0, TRUE);
        if (m.sizeset == 2) {
            m.win_x_scr = m.disp_x - m.win_x_size + m.win_x_sys;
            m.win_x_sys -= m.win_x_scr;
            m.sizeset = 3;
        }
        --m.depth;
        return 0;
    };
    const int hbar = scroll_bar_extent(h, SB_HORZ), vbar = scroll_bar_extent(h, SB_VERT);
    ShowWindow(h, SW_SHOWNORMAL);
    recorder().handler = nullptr;
    EXPECT_EQ(m.sizeset, 3);
    EXPECT_EQ(m.deepest, 3); // the show's size, then one nested size per hidden bar
    ASSERT_TRUE(dispatch_until([h] { return quazel_test::window_active(h); }));
    EXPECT_GT(hbar, 0);
    EXPECT_GT(vbar, 0);
    EXPECT_EQ(m.win_y_scr, hbar);
    EXPECT_EQ(m.win_x_scr, vbar);
    EXPECT_EQ(m.win_y_sys, menu_bar_height(h));
    EXPECT_EQ(m.win_x_sys, 0);
    // The window fit the program does later comes out at the size it asks for.
    RECT r = client_rect(h);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 300 - menu_bar_height(h));
}

TEST_F(Geometry, SetWindowPosSizesTheWholeWindowAndSendsTheSizeAtOnce) {
    HWND h = make();
    const int menu = menu_bar_height(h);
    const int vbar = scroll_bar_extent(h, SB_VERT), hbar = scroll_bar_extent(h, SB_HORZ);
    ASSERT_TRUE(SetWindowPos(h, HWND(), 0, 0, 500, 350, SWP_NOMOVE));
    const LPARAM size =
        MAKELONG(static_cast<WORD>(500 - vbar), static_cast<WORD>(350 - menu - hbar));
    EXPECT_EQ(recorder().log, (std::vector<Msg>{{WM_SIZE, SIZE_RESTORED, size}}));
    EXPECT_EQ(size_of(h), size);
    // The new area is painted at the next empty pump.
    recorder().log.clear();
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_PAINT) > 0; }));
    // The same size again changes nothing.
    recorder().log.clear();
    SetWindowPos(h, HWND(), 0, 0, 500, 350, SWP_NOMOVE);
    EXPECT_TRUE(recorder().log.empty());
    // A hidden window is sized too.
    HWND hidden = make(false);
    SetWindowPos(hidden, HWND(), 0, 0, 420, 320, SWP_NOMOVE);
    EXPECT_EQ(recorder().log.size(), 1u);
    EXPECT_EQ(recorder().log[0].msg, WM_SIZE);
}

TEST_F(Geometry, UserResizeAndMaximiseSendTheirKinds) {
    HWND h = make();
    quazel_test::post_user_resize(h, 450, 330);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_SIZE) == 1; }));
    EXPECT_EQ(recorder().log[0], (Msg{WM_SIZE, SIZE_RESTORED, size_of(h)}));
    const RECT r = client_rect(h);
    EXPECT_EQ(r.right, 450 - scroll_bar_extent(h, SB_VERT));

    recorder().log.clear();
    quazel_test::post_window_state(h, quazel_test::WindowState::Maximized);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_SIZE) == 1; }));
    const Msg m = without(recorder().log, {WM_PAINT, WM_ACTIVATE})[0];
    EXPECT_EQ(m.msg, WM_SIZE);
    EXPECT_EQ(m.wParam, SIZE_MAXIMIZED);
    EXPECT_GT(LOWORD(m.lParam), r.right);
    EXPECT_EQ(m.lParam, size_of(h));
}

TEST_F(Geometry, RestoringAMinimisedWindowSendsTheSizeEvenWhenUnchanged) {
    HWND h = make();
    const LPARAM size = size_of(h);
    quazel_test::post_window_state(h, quazel_test::WindowState::Minimized);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_SIZE) == 1; }));
    quazel_test::post_window_state(h, quazel_test::WindowState::Normal);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_SIZE) == 2; }));
    const std::vector<Msg> expected{
        {WM_SIZE, SIZE_MINIMIZED, size, false, 1},
        {WM_SIZE, SIZE_RESTORED, size, false, 1},
    };
    EXPECT_EQ(without(recorder().log, {WM_ACTIVATE, WM_PAINT, WM_MOUSEMOVE}), expected);
}

TEST_F(Geometry, RestoringFromMinimisedStraightToMaximisedIsOneSize) {
    HWND h = make();
    quazel_test::post_window_state(h, quazel_test::WindowState::Minimized);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_SIZE) == 1; }));
    quazel_test::post_window_state(h, quazel_test::WindowState::Maximized);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_SIZE) == 2; }));
    dispatch_until([] { return count_of(WM_SIZE) > 2; }, 500); // none may follow
    const std::vector<Msg> sizes = without(recorder().log, {WM_ACTIVATE, WM_PAINT, WM_MOUSEMOVE});
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1].wParam, SIZE_MAXIMIZED);
    EXPECT_EQ(sizes[1].lParam, size_of(h)); // with the size it ended at
    EXPECT_GT(LOWORD(sizes[1].lParam), 400);
}

// Fixed size hints would make a window manager drop a maximised or tiled state, so a
// disabled window keeps its hints and undoes a resize from outside instead.
TEST_F(Geometry, ADisabledWindowUndoesAResizeFromOutsideAndKeepsItsHints) {
    HWND h = make();
    const LPARAM before = size_of(h);
    bool resizable_under_box = false;
    std::size_t sizes_in_box = 99;
    LPARAM size_in_box = 0;
    quazel_test::when_box_active([&] {
        resizable_under_box = quazel_test::window_resizable(h);
        quazel_test::post_user_resize(h, 480, 340);
        quazel_test::post_user_resize(h, 500, 350);
        QTimer::singleShot(300, [&] {
            sizes_in_box = count_of(WM_SIZE);
            size_in_box = size_of(h);
            quazel_test::box_press(IDOK);
        });
    });
    MessageBox(h, "Text", "Quazel", MB_OK);
    EXPECT_TRUE(resizable_under_box);
    EXPECT_EQ(sizes_in_box, 0u);
    EXPECT_EQ(size_in_box, before);
    dispatch_until([] { return count_of(WM_SIZE) > 0; }, 300); // none may come
    EXPECT_EQ(count_of(WM_SIZE), 0u);
    EXPECT_EQ(size_of(h), before);
}

// A manager that insists on its size wins; the program hears of it once, afterwards.
TEST_F(Geometry, AResizeThatStaysUnderABoxIsToldOnceAfterwards) {
    HWND h = make();
    std::size_t sizes_in_box = 99;
    quazel_test::when_box_active([&] {
        for (int i = 0; i < 6; ++i)
            QTimer::singleShot(30 * i, [h] { quazel_test::post_user_resize(h, 500, 350); });
        QTimer::singleShot(400, [&] {
            sizes_in_box = count_of(WM_SIZE);
            quazel_test::box_press(IDOK);
        });
    });
    MessageBox(h, "Text", "Quazel", MB_OK);
    EXPECT_EQ(sizes_in_box, 0u);
    EXPECT_EQ(count_of(WM_SIZE), 0u); // not inside the call that ended the modal state
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_SIZE) == 1; }));
    dispatch_until([] { return count_of(WM_SIZE) > 1; }, 300);
    const std::vector<Msg> sizes = without(recorder().log, {WM_ACTIVATE, WM_PAINT, WM_MOUSEMOVE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], (Msg{WM_SIZE, SIZE_RESTORED, size_of(h)}));
    EXPECT_EQ(client_rect(h).right, 500 - scroll_bar_extent(h, SB_VERT));
}

TEST_F(Geometry, AMaximisedWindowStaysMaximisedThroughABox) {
    HWND h = make();
    ShowWindow(h, SW_SHOWMAXIMIZED);
    dispatch_pending();
    const LPARAM maximised = size_of(h);
    recorder().log.clear();
    bool still = false;
    quazel_test::when_box_active([&] {
        QTimer::singleShot(200, [&] {
            still = plat::qt::window_widget(h)->isMaximized();
            quazel_test::box_press(IDOK);
        });
    });
    MessageBox(h, "Text", "Quazel", MB_OK);
    dispatch_until([] { return count_of(WM_SIZE) > 0; }, 300);
    EXPECT_TRUE(still);
    EXPECT_TRUE(plat::qt::window_widget(h)->isMaximized());
    EXPECT_EQ(size_of(h), maximised);
    EXPECT_EQ(count_of(WM_SIZE), 0u);
}

TEST_F(Geometry, TheWindowStaysWithinTheScreenAndAboveItsMenuBar) {
    HWND h = make();
    int min_w = 0, min_h = 0;
    quazel_test::window_minimum(h, &min_w, &min_h);
    EXPECT_GT(min_w, 0);
    EXPECT_GE(min_h, menu_bar_height(h));
    // Larger than the screen: it gets the screen's free area, and the program that size.
    SetWindowPos(h, HWND(), 0, 0, 4000, 3000, SWP_NOMOVE | SWP_NOZORDER);
    const RECT r = client_rect(h);
    EXPECT_LE(r.right, GetDeviceCaps(HDC(), HORZRES));
    EXPECT_LE(r.bottom + menu_bar_height(h), GetDeviceCaps(HDC(), VERTRES));
    EXPECT_GT(r.right, 400);
    ASSERT_FALSE(recorder().log.empty());
    EXPECT_EQ(recorder().log.back(), (Msg{WM_SIZE, SIZE_RESTORED, size_of(h)}));
}

TEST_F(Geometry, ScrollPositionsAreClampedAndReportTheOldValue) {
    HWND h = make();
    SetScrollRange(h, SB_VERT, 0, 50, FALSE);
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 20, TRUE), 0);
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 80, TRUE), 20);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);
    EXPECT_EQ(quazel_test::scroll_thumb_position(h, SB_VERT), 50);
    SetScrollRange(h, SB_VERT, 0, 10, FALSE);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 10);
    int lo = -1, hi = -1;
    GetScrollRange(h, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    // A window has no SB_CTL bar; a stale one has none at all.
    EXPECT_EQ(SetScrollPos(h, SB_CTL, 5, TRUE), 0);
    GetScrollRange(h, SB_CTL, &lo, &hi);
    EXPECT_EQ(hi, 0);
}

} // namespace
