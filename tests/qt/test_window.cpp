// Windows: creation, showing, painting, destruction and the default procedure.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QPixmap>
#include <QWidget>
#include <cstring>

#include "platform/qt/app.h"
#include "platform/qt/cursor.h"
#include "platform/qt/layer.h"
#include "test_window_support.h"

using quazel_test::client_pixel;

namespace {

using WindowLife = WindowTest;

TEST_F(WindowLife, CreationSendsOnlyWmCreateWithTheCreationRecord) {
    // Emptied so that WM_CREATE is logged. The three messages put back below are normally left out
    // of the log, and here a WM_SETTEXT sent for the title would show as a second entry.
    recorder().ignored.clear();
    int marker = 0;
    const CREATESTRUCT *seen = nullptr;
    void *params = nullptr;
    HINSTANCE instance;
    recorder().handler = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (msg == WM_CREATE) {
            // The creation record belongs to the CreateWindow call in progress, so the two fields
            // wanted are copied out here and compared after it has returned.
            seen = reinterpret_cast<const CREATESTRUCT *>(l);
            params = seen->lpCreateParams;
            instance = seen->hInstance;
        }
        // An empty result leaves the message to the default handling, so creation goes ahead; a
        // value would become the procedure's own answer.
        return std::nullopt;
    };
    HWND h =
        CreateWindow(test_class(true), "Quazel", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                     400, 300, HWND(), HMENU(), quazel_test::program_instance(), &marker);
    // The window is not made with make(), because a creation parameter has to be passed, so its
    // handle joins the fixture's list by hand.
    windows_.push_back(h);
    // Put back before the first ASSERT, which leaves the function when it fails and would
    // otherwise leave the list empty.
    recorder().ignored = {WM_CREATE, WM_SETTEXT, WM_GETTEXT};
    ASSERT_TRUE(IsWindow(h));
    ASSERT_EQ(recorder().log.size(), 1u);
    EXPECT_EQ(recorder().log[0].msg, WM_CREATE);
    EXPECT_EQ(params, &marker);
    EXPECT_EQ(instance, quazel_test::program_instance());
    // No size message and no paint before ShowWindow.
    dispatch_pending();
    EXPECT_EQ(count_of(WM_SIZE), 0u);
    EXPECT_EQ(count_of(WM_PAINT), 0u);
}

TEST_F(WindowLife, CreateRefusesUnknownClassesAndChildWindows) {
    EXPECT_FALSE(CreateWindow("NOSUCHCLASS", "", WS_OVERLAPPED, 0, 0, 10, 10, HWND(), HMENU(),
                              HINSTANCE(), nullptr));
    // The class is registered this time, so WS_CHILD alone accounts for the refusal. A refused
    // creation gives a null handle, which tests false.
    EXPECT_FALSE(CreateWindow(test_class(true), "", WS_CHILD, 0, 0, 10, 10, HWND(), HMENU(),
                              HINSTANCE(), nullptr));
}

TEST_F(WindowLife, RegisteringANameTwiceFailsWhateverItsCase) {
    // Registers the class whose name differs from "qttest" in case at most; without it the first
    // RegisterClass below would have nothing to collide with.
    test_class(true);
    WNDCLASS wc{};
    wc.lpfnWndProc = recording_proc;
    wc.lpszClassName = "qttest";
    EXPECT_FALSE(RegisterClass(&wc));
    // The procedure is still set, so the missing name is the one reason for this second refusal.
    wc.lpszClassName = nullptr;
    EXPECT_FALSE(RegisterClass(&wc));
}

TEST_F(WindowLife, ShowingActivatesThenSizesAndPaintsAtTheNextEmptyPump) {
    HWND h = make(false);
    // The result tells whether the window was visible before, not whether the call worked, so a
    // first show gives false and the repeat at the end of the test gives true.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL)); // it was hidden
    const RECT c = client_rect(h);
    // An entry holds the message, its two parameters, whether it came through the queue, and the
    // nesting depth. The short form used here means sent directly, at depth 1.
    const std::vector<Msg> expected{
        {WM_ACTIVATE, WA_ACTIVE, 0},
        {WM_SIZE, SIZE_RESTORED, MAKELONG(c.right, c.bottom)},
    };
    EXPECT_EQ(recorder().log, expected);
    // The class brush is there at once.
    EXPECT_EQ(client_pixel(h, 0, 0), 0x808080u);
    // The right and bottom of a RECT are exclusive, so the last client pixel is one less in each
    // direction.
    EXPECT_EQ(client_pixel(h, c.right - 1, c.bottom - 1), 0x808080u);

    // The client is invalid without erase: what is drawn before the paint survives it.
    HDC dc = GetDC(h);
    SetPixel(dc, 3, 4, RGB(255, 0, 0));
    ReleaseDC(h, dc);
    PAINTSTRUCT seen{};
    recorder().handler = [&](HWND w, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        // BeginPaint reports the invalid rectangle and validates it. Returning 0 without this pair
        // would leave the client invalid, and WM_PAINT would come again.
        BeginPaint(w, &seen);
        EndPaint(w, &seen);
        return 0;
    };
    // Drops the activation and size messages checked above, so that the comparison below sees the
    // paint alone.
    recorder().log.clear();
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_PAINT) > 0; }));
    // The wait above ends at the first WM_PAINT; draining the queue afterwards gives a second one
    // the chance to appear and fail the comparison.
    dispatch_pending();
    EXPECT_EQ(without(recorder().log, {WM_MOUSEMOVE}),
              (std::vector<Msg>{{WM_PAINT, 0, 0, true, 1}}));
    EXPECT_EQ(seen.rcPaint.right, c.right);
    EXPECT_EQ(seen.rcPaint.bottom, c.bottom);
    // client_pixel gives red in the high byte, 0xRRGGBB, while the COLORREF made by RGB(255, 0, 0)
    // is 0x0000FF. The two notations differ although the colour is the same.
    EXPECT_EQ(client_pixel(h, 3, 4), 0xFF0000u);
    EXPECT_TRUE(ShowWindow(h, SW_SHOW)); // it was visible
}

TEST_F(WindowLife, ShowingMinimisedTellsTheKind) {
    HWND h = make(false);
    ShowWindow(h, SW_SHOWMINIMIZED);
    const RECT c = client_rect(h);
    ASSERT_EQ(recorder().log.size(), 2u);
    EXPECT_EQ(recorder().log[0], (Msg{WM_ACTIVATE, WA_ACTIVE, 0}));
    // The client size is sent even with SIZE_MINIMIZED, not zeros. The restore below then sends
    // the same size again, since the kind has changed though the numbers have not.
    EXPECT_EQ(recorder().log[1], (Msg{WM_SIZE, SIZE_MINIMIZED, MAKELONG(c.right, c.bottom)}));
    // A minimised window is not painted until it is restored.
    recorder().log.clear();
    dispatch_pending();
    EXPECT_EQ(count_of(WM_PAINT), 0u);
    ShowWindow(h, SW_RESTORE);
    EXPECT_EQ(recorder().log.front(), (Msg{WM_SIZE, SIZE_RESTORED, MAKELONG(c.right, c.bottom)}));
    ASSERT_TRUE(dispatch_until([] { return count_of(WM_PAINT) > 0; }));
}

TEST_F(WindowLife, UpdateWindowPaintsAtOnceOnlyWhenSomethingIsInvalid) {
    HWND h = make();
    // Relies on make() handing back a shown window with an empty log and nothing left to paint.
    UpdateWindow(h);
    EXPECT_TRUE(recorder().log.empty());
    RECT r;
    SetRect(&r, 0, 0, 10, 10);
    InvalidateRect(h, &r, FALSE);
    UpdateWindow(h);
    // The short form also checks that this paint is sent directly by UpdateWindow and does not go
    // through the queue.
    EXPECT_EQ(recorder().log, (std::vector<Msg>{{WM_PAINT, 0, 0}}));
    // The default procedure validated it.
    recorder().log.clear();
    UpdateWindow(h);
    EXPECT_TRUE(recorder().log.empty());
}

TEST_F(WindowLife, DestroyingSendsWmDestroyAndRefusesTheHandleFromThenOn) {
    HWND h = make();
    ASSERT_TRUE(DestroyWindow(h));
    // The window loses its activation before it is told of its destruction, and both messages
    // still reach its procedure.
    EXPECT_EQ(recorder().log,
              (std::vector<Msg>{{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_DESTROY, 0, 0}}));
    EXPECT_FALSE(IsWindow(h));
    recorder().log.clear();
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(GetDC(h));
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(h, &r));
    // This call gives no result to check, so the position is read back instead: a gone window
    // reports 0.
    SetScrollRange(h, SB_HORZ, 0, 10, TRUE);
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 0);
    // None of the refused calls above may have reached the window procedure, not even the sent or
    // posted WM_USER.
    EXPECT_TRUE(recorder().log.empty());
    // A new window gets another handle: the old one stays stale.
    HWND again = make(false);
    // Were the value reused, stale copies of the old handle would suddenly name the new window,
    // and the IsWindow check below would give true.
    EXPECT_NE(again.v, h.v);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowLife, AWindowDestroyedInsideItsOwnProcedureIsSafe) {
    // Each case destroys the window from a different kind of call: sent by the program,
    // queued input, and sent from within Qt's own event handling (a scroll bar action).
    struct Case {
        // The message in which the handler destroys the window; trigger is what makes that message
        // arrive.
        UINT msg;
        std::function<void(HWND)> trigger;
    };
    const std::vector<Case> cases{
        {WM_USER, [](HWND h) { SendMessage(h, WM_USER, 0, 0); }},
        {WM_LBUTTONDOWN,
         [](HWND h) { quazel_test::post_mouse(h, quazel_test::Mouse::Press, 5, 5); }},
        {WM_VSCROLL,
         [](HWND h) {
             // The bar needs a range to scroll through: an empty one hides it, and there would be
             // no arrow to click.
             SetScrollRange(h, SB_VERT, 0, 50, TRUE);
             quazel_test::post_scroll_click(h, SB_VERT, quazel_test::ScrollPart::LineDown);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msg);
        HWND h = make();
        // Starts at -1 so that 0 proves two things: the handler ran past DestroyWindow, and both
        // IsWindow and SendMessage gave 0 for the gone window (0 + 0).
        int after_destroy = -1;
        recorder().handler = [&](HWND w, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg != c.msg) return std::nullopt;
            DestroyWindow(w);
            // Every call on the gone window is refused, not a crash.
            after_destroy = IsWindow(w) + static_cast<int>(SendMessage(w, WM_USER + 1, 0, 0));
            InvalidateRect(w, nullptr, TRUE);
            SetScrollPos(w, SB_VERT, 3, TRUE);
            return 0;
        };
        c.trigger(h);
        // In the WM_USER case the window is already gone when trigger returns; the two posted
        // inputs need the pump to run first.
        ASSERT_TRUE(dispatch_until([&] { return !IsWindow(h); }));
        // Lets Qt finish what is left of the input, such as the rest of the scroll bar click,
        // while its window no longer exists.
        dispatch_pending();
        EXPECT_EQ(after_destroy, 0);
        EXPECT_EQ(count_of(WM_DESTROY), 1u);
        // The handler refers to c and after_destroy, which end with this round, so it must be gone
        // before make() sends messages to the next window.
        recorder().handler = nullptr;
        recorder().log.clear();
    }
}

// As after a No on the program's title box: the window goes inside a size message that
// a user's resize set off, and a box still runs in that handler afterwards.
TEST_F(WindowLife, ABoxAfterDestroyingTheWindowInsideItsSizeMessageIsSafe) {
    HWND h = make();
    // Zero means not answered yet; IDOK is 1, so the wait below can tell the two apart.
    int answer = 0;
    recorder().handler = [&](HWND w, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Once the window is gone, a further WM_SIZE must neither destroy it again nor open a
        // second box.
        if (msg != WM_SIZE || !IsWindow(w)) return std::nullopt;
        DestroyWindow(w);
        // The press has to be arranged beforehand, because MessageBox runs its own loop and does
        // not return until the box is closed.
        quazel_test::when_box_active([] { quazel_test::box_press(IDOK); });
        answer = MessageBox(HWND(), "Gone", "Quazel", MB_OK);
        return 0;
    };
    quazel_test::post_user_resize(h, 420, 310);
    // Waits for the answer and not for the window to go: the window is destroyed before the box
    // opens, while the handler is still running.
    ASSERT_TRUE(dispatch_until([&] { return answer != 0; }));
    dispatch_pending();
    EXPECT_EQ(answer, IDOK);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(count_of(WM_DESTROY), 1u);
}

TEST_F(WindowLife, DefaultProcedure) {
    HWND h = make();
    // The default agrees to the end of the session; the unknown message below gets the ordinary 0.
    EXPECT_EQ(DefWindowProc(h, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(DefWindowProc(h, WM_USER + 7, 1, 2), 0);
    InvalidateRect(h, nullptr, TRUE);
    DefWindowProc(h, WM_PAINT, 0, 0);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, h, WM_PAINT, WM_PAINT, PM_NOREMOVE)); // validated
    // Called directly, so the window is destroyed before DefWindowProc returns and no pump is
    // needed.
    DefWindowProc(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowLife, WindowTextRoundTripsAndIsCutOnACharacterBoundary) {
    HWND h = make();
    SetWindowText(h, "Quazel (Load) – 読み込み");
    char buf[64];
    const int length = GetWindowText(h, buf, sizeof buf);
    // The result counts bytes without the terminator, not characters: the dash and each Japanese
    // character take three bytes.
    EXPECT_EQ(length, static_cast<int>(std::strlen(buf)));
    EXPECT_STREQ(buf, "Quazel (Load) – 読み込み");
    // "Quazel (Load) " is 14 bytes, the dash 3: a 17-byte buffer holds 16 bytes of text.
    char small[17];
    // 14 + 3 is 17, one byte more than fits beside the terminator, so the whole dash is dropped
    // and 14 bytes remain.
    GetWindowText(h, small, sizeof small);
    EXPECT_STREQ(small, "Quazel (Load) ");
    // Filled beforehand so that the empty string below shows that the call writes a terminator
    // even for a window that is gone.
    char stale[8] = "x";
    DestroyWindow(h);
    EXPECT_EQ(GetWindowText(h, stale, sizeof stale), 0);
    EXPECT_STREQ(stale, "");
}

TEST_F(WindowLife, EnableWindowReportsThePreviousStateAndDisablesTheWholeWindow) {
    HWND h = make();
    EXPECT_TRUE(quazel_test::window_enabled(h));
    EXPECT_FALSE(EnableWindow(h, FALSE)); // was enabled
    EXPECT_FALSE(quazel_test::window_enabled(h));
    // A disabled window's close box does nothing.
    quazel_test::post_close_box(h);
    dispatch_pending();
    EXPECT_EQ(count_of(WM_CLOSE), 0u);
    EXPECT_TRUE(EnableWindow(h, TRUE)); // was disabled
    EXPECT_TRUE(quazel_test::window_enabled(h));
}

TEST_F(WindowLife, FocusFollowsSetFocus) {
    HWND h = make();
    SetFocus(h);
    EXPECT_EQ(GetFocus(), h);
    EXPECT_EQ(SetFocus(HWND()), h);
}

TEST_F(WindowLife, PaletteChangesReachEveryTopLevelWindowWithTheRealizer) {
    HWND a = make();
    // This one stays hidden, yet it is told as well and can itself be the realizer.
    HWND b = make(false);
    struct Entry {
        HWND to;
        WPARAM realizer;
    };
    std::vector<Entry> seen;
    recorder().handler = [&](HWND w, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_PALETTECHANGED) seen.push_back({w, wp});
        return std::nullopt;
    };
    // Has the layout of a LOGPALETTE with one entry: two 16-bit words, then the four bytes of the
    // entry. The count must agree with the number of entries that follow.
    struct {
        WORD version = 0x300, count = 1;
        PALETTEENTRY e{12, 34, 56, 0};
    } lp;
    HPALETTE pal = CreatePalette(reinterpret_cast<const LOGPALETTE *>(&lp));
    HDC dc = GetDC(b);
    // The stock palette first, so that ours differs from the one last realised.
    SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    RealizePalette(dc);
    // Forgets what realising the stock palette sent, so that the two entries below come from our
    // palette.
    seen.clear();
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    ASSERT_EQ(seen.size(), 2u);
    // The windows are told in the order of their creation, the realizer included; wParam carries
    // the raw handle value of the window whose DC was used.
    EXPECT_EQ(seen[0].to, a);
    EXPECT_EQ(seen[1].to, b);
    EXPECT_EQ(seen[0].realizer, b.v);
    EXPECT_EQ(seen[1].realizer, b.v);
    // The same palette again changes nothing.
    seen.clear();
    RealizePalette(dc);
    EXPECT_TRUE(seen.empty());
    // The DC goes first, because the palette is still selected into it.
    ReleaseDC(b, dc);
    DeleteObject(pal);
}

TEST_F(WindowLife, TheDisplaySizeIsThePrimaryScreens) {
    HWND h = make();
    HDC dc = GetDC(h);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // QScreen::size() is in device-independent pixels, so on a scaled display the program is told
    // the scaled size, not the physical one.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), screen.width());
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), screen.height());
    ReleaseDC(h, dc);
}

TEST_F(WindowLife, TheSessionEndsOnlyWhenEveryWindowAgrees) {
    // Made first and therefore asked first: round one asks both windows, round two stops here,
    // which makes 2 + 1 = 3 messages. Were the other asked first, there would be four.
    HWND refusing = make();
    make(false);
    EXPECT_TRUE(plat::qt::query_end_session());
    recorder().handler = [&](HWND w, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_QUERYENDSESSION && w == refusing) return 0;
        return std::nullopt;
    };
    EXPECT_FALSE(plat::qt::query_end_session());
    // Both asked the first time; the refusal ends the second round at once.
    EXPECT_EQ(count_of(WM_QUERYENDSESSION), 3u);
}

TEST_F(WindowLife, IconsComeFromTheProgramsResourcesInTheDefaultColours) {
    const HICON icon = LoadIcon(quazel_test::program_instance(), "ZQ11");
    if (!icon) GTEST_SKIP() << "the program's icon is not in the resources yet";
    // Names are matched without regard to case, and a second load gives the same handle again.
    EXPECT_EQ(LoadIcon(quazel_test::program_instance(), "zq11"), icon);
    EXPECT_FALSE(LoadIcon(quazel_test::program_instance(), "NOSUCH"));
    EXPECT_TRUE(LoadIcon(HINSTANCE(), IDI_APPLICATION));
    // The frame is entry 8 (light grey), the ground entry 4 (dark blue).
    const QImage image = plat::qt::icon_of(icon).pixmap(32, 32).toImage();
    ASSERT_EQ(image.width(), 32);
    // The mask drops the alpha byte, which QImage::pixel returns above the colour.
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x000080u);
    // A class with the icon gives it to its windows.
    WNDCLASS wc{};
    wc.lpfnWndProc = recording_proc;
    wc.hIcon = icon;
    wc.lpszClassName = "QTTESTICON";
    RegisterClass(&wc);
    HWND h = CreateWindow("QTTESTICON", "", WS_OVERLAPPED, 0, 0, 100, 100, HWND(), HMENU(),
                          HINSTANCE(), nullptr);
    windows_.push_back(h);
    EXPECT_FALSE(plat::qt::window_widget(h)->windowIcon().isNull());
}

} // namespace
