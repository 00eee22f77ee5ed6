// Input from Qt as classic messages: the mouse in the client area, the close box, menu
// commands, scroll bar actions and cursors.
#include <Qt>

#include "test_window_support.h"

using quazel_test::Mouse;
using quazel_test::post_mouse;
using quazel_test::ScrollPart;

namespace {

using Input = WindowTest;

// Packs x into the low word and y into the high word, as mouse messages carry a client position in
// lParam: at(10, 20) gives 0x0014000A. The casts to WORD keep a negative x from spilling into the
// half that holds y.
LPARAM at(int x, int y) {
    return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
}

// The three events are posted before anything is dispatched, so the test also shows that they keep
// their order in the queue.
TEST_F(Input, AClickArrivesQueuedWithClientCoordinates) {
    HWND h = make();
    post_mouse(h, Mouse::Press, 10, 20);
    post_mouse(h, Mouse::Move, 25, 30);
    post_mouse(h, Mouse::Release, 30, 40);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_LBUTTONUP) == 1; }));
    // wParam tells which buttons are down: 0x0001 is the left button, held during the press and
    // the move, and it is gone from the release itself. The true marks a message taken from the
    // queue and not sent directly.
    const std::vector<Msg> expected{
        {WM_LBUTTONDOWN, 0x0001, at(10, 20), true},
        {WM_MOUSEMOVE, 0x0001, at(25, 30), true},
        {WM_LBUTTONUP, 0, at(30, 40), true},
    };
    EXPECT_EQ(without(recorder().log, {WM_PAINT}), expected);
}

TEST_F(Input, NothingIsReportedOutsideTheClientAreaDespiteQtsImplicitGrab) {
    HWND h = make();
    const RECT c = client_rect(h);
    // Points outside the client area: the menu bar above it, the vertical bar right of it,
    // the horizontal bar below it, and outside the window altogether.
    const std::vector<std::pair<int, int>> outside{
        {20, -5}, {c.right + 3, 10}, {10, c.bottom + 3}, {-40, 20}, {c.right + 500, 20}};
    // Each round starts with a press inside, so Qt's implicit grab goes on delivering the mouse to
    // the same widget while the pointer is outside. The move and the release there must then
    // vanish, which leaves the first press in the log without a matching release.
    for (auto [x, y] : outside) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        recorder().log.clear();
        post_mouse(h, Mouse::Press, 10, 10);
        post_mouse(h, Mouse::Move, x, y);
        post_mouse(h, Mouse::Release, x, y);
        // A click after it shows that the release outside has been handled.
        post_mouse(h, Mouse::Press, 11, 11);
        post_mouse(h, Mouse::Release, 11, 11);
        ASSERT_TRUE(dispatch_until([] { return count_of(WM_LBUTTONUP) == 1; }));
        // Two presses and one release: the single WM_LBUTTONUP must be the one at (11, 11). If the
        // release outside were reported too, it would stand between the presses and the comparison
        // would fail.
        const std::vector<Msg> expected{
            {WM_LBUTTONDOWN, 0x0001, at(10, 10), true},
            {WM_LBUTTONDOWN, 0x0001, at(11, 11), true},
            {WM_LBUTTONUP, 0, at(11, 11), true},
        };
        EXPECT_EQ(without(recorder().log, {WM_PAINT, WM_MOUSEMOVE, WM_ACTIVATE}), expected);
        // Moves are filtered out of the comparison above, so their absence is checked here on the
        // unfiltered log.
        EXPECT_EQ(count_of(WM_MOUSEMOVE), 0u);
    }
}

TEST_F(Input, MouseMovesWaitingInTheQueueAreMerged) {
    HWND h = make();
    for (int x = 1; x <= 5; ++x)
        post_mouse(h, Mouse::Move, x, 7);
    // The click acts as an end mark: once its release has been dispatched, the moves posted before
    // it have been dealt with as well.
    post_mouse(h, Mouse::Press, 5, 7);
    post_mouse(h, Mouse::Release, 5, 7);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_LBUTTONUP) == 1; }));
    const std::vector<Msg> moves =
        without(recorder().log, {WM_PAINT, WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_FALSE(moves.empty());
    // Not exactly one, because a move may be taken out before the next one arrives to be merged
    // with it. What must hold is that some were merged and that the last one left carries the
    // newest position, x = 5.
    EXPECT_LT(moves.size(), 5u);
    EXPECT_EQ(moves.back(), (Msg{WM_MOUSEMOVE, 0, at(5, 7), true}));
}

TEST_F(Input, TheCloseBoxSendsWmCloseWhichTheDefaultTurnsIntoDestruction) {
    HWND h = make();
    quazel_test::post_close_box(h);
    ASSERT_TRUE(dispatch_until([h] { return !IsWindow(h); }));
    // The last number is the nesting depth. WM_CLOSE comes from the queue at depth 1, and the
    // default handling destroys the window from within it, so the deactivation and WM_DESTROY are
    // sent at depth 2 before WM_CLOSE returns.
    const std::vector<Msg> expected{
        {WM_CLOSE, 0, 0, true, 1},
        {WM_ACTIVATE, WA_INACTIVE, 0, false, 2},
        {WM_DESTROY, 0, 0, false, 2},
    };
    EXPECT_EQ(without(recorder().log, {WM_PAINT}), expected);
}

TEST_F(Input, AWindowThatDeclinesWmCloseStays) {
    HWND h = make();
    recorder().handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Returning a value answers the message and keeps it from the default handling, which
        // would destroy the window. An empty optional lets the other messages go on to the
        // default.
        if (msg == WM_CLOSE) return 0;
        return std::nullopt;
    };
    quazel_test::post_close_box(h);
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_CLOSE) == 1; }));
    // Drains what is still waiting, so that a destruction arriving late would be seen by the
    // checks below.
    dispatch_pending();
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(count_of(WM_DESTROY), 0u);
}

TEST_F(Input, MenuCommandsArriveQueuedWithTheirIds) {
    HWND h = make();
    // Left and right parts of the menu bar, and a nested popup.
    for (int id : {102, 105, 124, 192}) {
        SCOPED_TRACE(id);
        recorder().log.clear();
        ASSERT_TRUE(quazel_test::post_menu_command(h, id));
        ASSERT_TRUE(dispatch_until([] { return count_of(WM_COMMAND) == 1; }));
        // The id travels in wParam, and lParam is 0 because the command comes from a menu and not
        // from a control.
        EXPECT_EQ(without(recorder().log, {WM_PAINT}),
                  (std::vector<Msg>{{WM_COMMAND, static_cast<WPARAM>(id), 0, true}}));
    }
    // The menu has no item with this id, so the helper reports failure and the test does not wait
    // for a message.
    EXPECT_FALSE(quazel_test::post_menu_command(h, 999));
}

// The codes of each user action on a bar, one action per case; the bar itself never moves.
TEST_F(Input, ScrollBarActionsBecomeClassicCodes) {
    HWND h = make();
    // Both bars start in the middle of their range. Every action then has room to move in its
    // direction, and a bar that moved by itself would no longer stand at 50 when the case ends.
    for (int bar : {SB_HORZ, SB_VERT}) {
        SetScrollRange(h, bar, 0, 100, FALSE);
        SetScrollPos(h, bar, 50, TRUE);
    }
    // One user action and what it must produce. The bar decides whether WM_HSCROLL or WM_VSCROLL
    // is expected, act returns false if the action could not be posted, and the number of codes is
    // also what the wait counts up to.
    struct Case {
        int bar;
        std::function<bool(HWND)> act;
        std::vector<WPARAM> codes;
    };
    // Builds the action now and runs it later: the window is passed in only when the case is
    // played. The bar and the part are captured by value because the parameters are gone by then.
    auto click = [](int bar, ScrollPart p) {
        return [bar, p](HWND w) { return quazel_test::post_scroll_click(w, bar, p); };
    };
    auto key = [](int bar, int k) {
        return [bar, k](HWND w) { return quazel_test::post_scroll_key(w, bar, k); };
    };
    const std::vector<Case> cases{
        {SB_VERT, click(SB_VERT, ScrollPart::LineUp), {SB_LINEUP, SB_ENDSCROLL}},
        {SB_VERT, click(SB_VERT, ScrollPart::LineDown), {SB_LINEDOWN, SB_ENDSCROLL}},
        {SB_VERT, click(SB_VERT, ScrollPart::PageUp), {SB_PAGEUP, SB_ENDSCROLL}},
        {SB_VERT, click(SB_VERT, ScrollPart::PageDown), {SB_PAGEDOWN, SB_ENDSCROLL}},
        {SB_HORZ, click(SB_HORZ, ScrollPart::LineUp), {SB_LINEUP, SB_ENDSCROLL}},
        {SB_HORZ, click(SB_HORZ, ScrollPart::PageDown), {SB_PAGEDOWN, SB_ENDSCROLL}},
        // Keys by direction: a horizontal bar's arrows are not swapped.
        {SB_HORZ, key(SB_HORZ, Qt::Key_Left), {SB_LINEUP, SB_ENDSCROLL}},
        {SB_HORZ, key(SB_HORZ, Qt::Key_Right), {SB_LINEDOWN, SB_ENDSCROLL}},
        {SB_VERT, key(SB_VERT, Qt::Key_Up), {SB_LINEUP, SB_ENDSCROLL}},
        {SB_VERT, key(SB_VERT, Qt::Key_PageDown), {SB_PAGEDOWN, SB_ENDSCROLL}},
        {SB_VERT, key(SB_VERT, Qt::Key_Home), {SB_TOP, SB_ENDSCROLL}},
        {SB_VERT, key(SB_VERT, Qt::Key_End), {SB_BOTTOM, SB_ENDSCROLL}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case &c = cases[i];
        const UINT msg = c.bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
        recorder().log.clear();
        ASSERT_TRUE(c.act(h));
        ASSERT_TRUE(dispatch_until([&] { return count_of(msg) == c.codes.size(); }));
        // The wait ends as soon as the expected number is reached, so the rest of the queue is
        // emptied here to let a surplus code show up in the comparison.
        dispatch_pending();
        std::vector<Msg> expected;
        for (WPARAM code : c.codes)
            expected.push_back({msg, code, 0});
        EXPECT_EQ(without(recorder().log, {WM_PAINT, WM_MOUSEMOVE}), expected);
        EXPECT_EQ(GetScrollPos(h, c.bar), 50);
        EXPECT_EQ(quazel_test::scroll_thumb_position(h, c.bar), 50);
    }
}

// The wheel and the keys over a window with bars become the codes its own bars give: a
// notch three lines (the desktop's setting), Shift and a sideways wheel across.
TEST_F(Input, TheWheelAndTheKeysScrollThroughTheShownBars) {
    HWND h = make();
    for (int bar : {SB_HORZ, SB_VERT})
        SetScrollRange(h, bar, 0, 100, FALSE);
    // Needed for the cases that put the wheel at client.right + 3, which lies on the vertical bar
    // and no longer in the client area.
    const RECT client = client_rect(h);
    // One notch is 120 units and gives three line codes closed by one SB_ENDSCROLL, four messages
    // in all. Two notches in one event, 240 units, give six line codes and still a single
    // SB_ENDSCROLL.
    const std::vector<WPARAM> down3{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL};
    const std::vector<WPARAM> up3{SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL};
    struct Case {
        UINT msg;
        std::function<void()> act;
        std::vector<WPARAM> codes;
    };
    // A negative amount scrolls down or to the right, a positive one up or to the left. The window
    // is already bound here, so act in this Case takes no argument.
    auto wheel = [h](int x, int y, int across, int down, bool shift = false) {
        return [=] { quazel_test::post_wheel(h, x, y, across, down, shift); };
    };
    auto key = [h](int k) { return [=] { quazel_test::post_window_key(h, k); }; };
    const std::vector<Case> cases{
        {WM_VSCROLL, wheel(50, 50, 0, -120), down3},
        {WM_VSCROLL, wheel(50, 50, 0, 120), up3},
        {WM_VSCROLL,
         wheel(50, 50, 0, -240),
         {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN,
          SB_ENDSCROLL}},
        {WM_HSCROLL, wheel(50, 50, 0, -120, true), down3},
        {WM_HSCROLL, wheel(50, 50, -120, 0), down3},
        {WM_HSCROLL, wheel(50, 50, 120, 0), up3},
        // Over the window's own vertical bar the window scrolls as over the picture.
        {WM_VSCROLL, wheel(client.right + 3, 50, 0, -120), down3},
        {WM_HSCROLL, wheel(client.right + 3, 50, 0, -120, true), down3},
        {WM_VSCROLL, key(Qt::Key_Down), {SB_LINEDOWN, SB_ENDSCROLL}},
        {WM_VSCROLL, key(Qt::Key_PageUp), {SB_PAGEUP, SB_ENDSCROLL}},
        {WM_VSCROLL, key(Qt::Key_End), {SB_BOTTOM, SB_ENDSCROLL}},
        {WM_HSCROLL, key(Qt::Key_Right), {SB_LINEDOWN, SB_ENDSCROLL}},
        {WM_HSCROLL, key(Qt::Key_Left), {SB_LINEUP, SB_ENDSCROLL}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case &c = cases[i];
        recorder().log.clear();
        c.act();
        ASSERT_TRUE(dispatch_until([&] { return count_of(c.msg) == c.codes.size(); }));
        dispatch_pending();
        std::vector<Msg> expected;
        for (WPARAM code : c.codes)
            expected.push_back({c.msg, code, 0});
        // Only paints and moves are filtered out, so a code that also reached the other bar would
        // make this fail.
        EXPECT_EQ(without(recorder().log, {WM_PAINT, WM_MOUSEMOVE}), expected);
    }
}

TEST_F(Input, HalfNotchesAddUpAndHiddenBarsTakeNothing) {
    HWND h = make();
    SetScrollRange(h, SB_VERT, 0, 100, FALSE);
    SetScrollRange(h, SB_HORZ, 0, 0, FALSE);
    // Half a notch, 60 of 120 units, must be remembered without sending anything. The wait is
    // meant to run out, so its result is not checked.
    quazel_test::post_wheel(h, 20, 20, 0, -60);
    dispatch_until([] { return count_of(WM_VSCROLL) > 0; }, 200);
    EXPECT_EQ(count_of(WM_VSCROLL), 0u);
    quazel_test::post_wheel(h, 20, 20, 0, -60);
    // 60 + 60 makes one full notch: three line codes and the SB_ENDSCROLL, hence 4.
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_VSCROLL) == 4; }));
    recorder().log.clear();
    // The range 0 to 0 has hidden the horizontal bar, so neither a sideways wheel nor an arrow key
    // may produce WM_HSCROLL.
    quazel_test::post_wheel(h, 20, 20, -120, 0);
    quazel_test::post_window_key(h, Qt::Key_Right);
    dispatch_until([] { return count_of(WM_HSCROLL) > 0; }, 300);
    EXPECT_EQ(count_of(WM_HSCROLL), 0u);
}

TEST_F(Input, F10OpensTheFirstMenuAndTheArrowsTravelOn) {
    HWND h = make();
    using quazel_test::open_menu_title;
    quazel_test::post_window_key(h, Qt::Key_F10);
    ASSERT_TRUE(dispatch_until([h] { return open_menu_title(h) == "&File"; }));
    quazel_test::post_window_key(h, Qt::Key_Right);
    EXPECT_TRUE(dispatch_until([h] { return open_menu_title(h) == "&Operation"; }));
    // Sent twice because closing the popup may leave the menu bar itself active; the second Escape
    // leaves that too.
    quazel_test::post_window_key(h, Qt::Key_Escape);
    quazel_test::post_window_key(h, Qt::Key_Escape);
    dispatch_pending();
}

TEST_F(Input, TheThumbFollowsTheDragAndTheProgramDecidesWhereItEnds) {
    HWND h = make();
    SetScrollRange(h, SB_VERT, 0, 100, FALSE);
    SetScrollPos(h, SB_VERT, 10, TRUE);
    // While dragging, the procedure sets the old position back, as the program does.
    recorder().handler = [](HWND w, UINT msg, WPARAM code, LPARAM l) -> std::optional<LRESULT> {
        if (msg != WM_VSCROLL) return std::nullopt;
        // Only SB_THUMBPOSITION takes the position from lParam. Every other code writes the
        // current position back, which matters for SB_ENDSCROLL as well: its lParam is 0, and
        // using it would throw the bar to the start.
        SetScrollPos(w, SB_VERT, code == SB_THUMBPOSITION ? LOWORD(l) : GetScrollPos(w, SB_VERT),
                     TRUE);
        return 0;
    };
    // The last argument leaves the button down, so the state in the middle of the drag can be
    // examined before the release is posted further down.
    ASSERT_TRUE(quazel_test::post_thumb_drag(h, SB_VERT, 60, false));
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_VSCROLL) >= 1; }));
    dispatch_pending();
    const std::vector<Msg> tracks = without(recorder().log, {WM_PAINT, WM_MOUSEMOVE});
    ASSERT_FALSE(tracks.empty());
    for (const Msg &m : tracks) {
        EXPECT_EQ(m.msg, WM_VSCROLL);
        EXPECT_EQ(m.wParam, SB_THUMBTRACK);
        EXPECT_EQ(HIWORD(m.lParam), 0); // a window's own bar
    }
    // Where the drag ends depends on the bar's size in pixels, so the test takes the value from
    // the last track message and requires only that it lies beyond the start at 10.
    const int dragged = LOWORD(tracks.back().lParam);
    EXPECT_GT(dragged, 10);
    // During the drag the two differ on purpose: the position the program reads stays at 10, while
    // the drawn thumb stays under the pointer although the handler keeps setting 10.
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 10);
    EXPECT_EQ(quazel_test::scroll_thumb_position(h, SB_VERT), dragged); // not snapped back

    recorder().log.clear();
    quazel_test::post_mouse(h, Mouse::Release, 0, 0); // the drag's button goes up
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_VSCROLL) == 2; }));
    // The release must give the final position and then the end code, and no WM_LBUTTONUP, which
    // the filter below would let through.
    const std::vector<Msg> expected{
        {WM_VSCROLL, SB_THUMBPOSITION, static_cast<LPARAM>(dragged)},
        {WM_VSCROLL, SB_ENDSCROLL, 0},
    };
    EXPECT_EQ(without(recorder().log, {WM_PAINT, WM_MOUSEMOVE}), expected);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), dragged);
    EXPECT_EQ(quazel_test::scroll_thumb_position(h, SB_VERT), dragged);
}

TEST_F(Input, AThumbLetGoWithoutTheProgramsConsentGoesBack) {
    HWND h = make();
    SetScrollRange(h, SB_HORZ, 0, 100, FALSE);
    SetScrollPos(h, SB_HORZ, 30, TRUE);
    // Here the button is released as part of the drag, and no handler is set that would accept the
    // new position.
    ASSERT_TRUE(quazel_test::post_thumb_drag(h, SB_HORZ, 40, true));
    // The count is tested first because back() must not be called on an empty log.
    ASSERT_TRUE(dispatch_until(
        [] { return count_of(WM_HSCROLL) > 0 && recorder().log.back().wParam == SB_ENDSCROLL; }));
    const std::vector<Msg> log = without(recorder().log, {WM_PAINT, WM_MOUSEMOVE});
    // At least one track, then the position and the end code. The indexing from the end below
    // relies on this minimum.
    ASSERT_GE(log.size(), 3u);
    // Everything before the last two messages must be tracking; with five messages these are
    // indexes 0 to 2. The test is written as i + 2 so that nothing is subtracted from an unsigned
    // size.
    for (std::size_t i = 0; i + 2 < log.size(); ++i)
        EXPECT_EQ(log[i].wParam, SB_THUMBTRACK);
    const Msg &released = log[log.size() - 2];
    EXPECT_EQ(released.wParam, SB_THUMBPOSITION);
    EXPECT_GT(LOWORD(released.lParam), 30);
    // The position reported on release must be the one the last track message gave, without a jump
    // between them.
    EXPECT_EQ(LOWORD(released.lParam), LOWORD(log[log.size() - 3].lParam));
    // Nobody called SetScrollPos in answer, so both the stored position and the drawn thumb are
    // back at 30.
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 30);
    EXPECT_EQ(quazel_test::scroll_thumb_position(h, SB_HORZ), 30);
}

TEST_F(Input, CursorsAreKeptPerNameAndShapeTheClientUnderThePointer) {
    HWND h = make();
    const HCURSOR wait = LoadCursor(HINSTANCE(), IDC_WAIT);
    const HCURSOR arrow = LoadCursor(HINSTANCE(), IDC_ARROW);
    ASSERT_TRUE(wait);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(LoadCursor(HINSTANCE(), IDC_WAIT), wait); // the same handle every time
    EXPECT_FALSE(LoadCursor(HINSTANCE(), "ZQ11"));      // the system has no such cursor
    EXPECT_FALSE(LoadCursor(quazel_test::program_instance(), "NOSUCH"));

    post_mouse(h, Mouse::Move, 20, 20); // the pointer enters the client area
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_MOUSEMOVE) > 0; }));
    // Sets a known cursor first, so that the next call, which returns the one it replaces, has a
    // definite answer.
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(quazel_test::client_cursor_shape(h), Qt::WaitCursor);
    const HCURSOR own = LoadCursor(quazel_test::program_instance(), "ZQW11");
    if (own) { // the program's cursors are drawn ones
        SetCursor(own);
        EXPECT_EQ(quazel_test::client_cursor_shape(h), Qt::BitmapCursor);
        // The name is found regardless of case, and it yields the handle already loaded, not a
        // second one.
        EXPECT_EQ(LoadCursor(quazel_test::program_instance(), "zqw11"), own);
    }
    // The cursor being replaced depends on whether the block above ran: the program's own if it
    // could be loaded, otherwise still the wait cursor.
    EXPECT_EQ(SetCursor(arrow), own ? own : wait);
    EXPECT_EQ(quazel_test::client_cursor_shape(h), Qt::ArrowCursor);
}

} // namespace
