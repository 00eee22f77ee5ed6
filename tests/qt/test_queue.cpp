// The application queue: sent messages at once, posted ones in order, WM_PAINT only when
// nothing else waits, the quit message, and waiting without spinning.
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <thread>

#include "test_window_support.h"

namespace {

using Queue = WindowTest;

TEST_F(Queue, SentMessagesRunAtOncePostedOnesAtTheNextTakeInOrder) {
    HWND h = make();
    ASSERT_TRUE(PostMessage(h, WM_USER + 1, 1, 10));
    ASSERT_TRUE(PostMessage(h, WM_USER + 2, 2, 20));
    SendMessage(h, WM_USER + 3, 3, 30);
    EXPECT_EQ(recorder().log, (std::vector<Msg>{{WM_USER + 3, 3, 30}}));
    dispatch_pending();
    const std::vector<Msg> expected{
        {WM_USER + 3, 3, 30, false},
        {WM_USER + 1, 1, 10, true},
        {WM_USER + 2, 2, 20, true},
    };
    EXPECT_EQ(recorder().log, expected);
}

TEST_F(Queue, PaintComesOnlyWhenTheQueueIsEmptyAndStaysUntilValidated) {
    HWND h = make();
    InvalidateRect(h, nullptr, FALSE);
    PostMessage(h, WM_USER, 0, 0);
    MSG m = take_queued();
    EXPECT_EQ(m.message, WM_USER);
    m = take_queued();
    EXPECT_EQ(m.message, WM_PAINT);
    EXPECT_EQ(m.hwnd, h);
    // Taking WM_PAINT does not validate: it comes again until the window paints.
    m = take_queued();
    EXPECT_EQ(m.message, WM_PAINT);
    ValidateRect(h, nullptr);
    EXPECT_FALSE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
}

TEST_F(Queue, PeekLeavesTheMessageWithoutRemoveAndHonoursFilters) {
    HWND a = make();
    HWND b = make();
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessage(&m, HWND(), WM_USER + 2, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b);
    EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    EXPECT_EQ(m.message, WM_USER + 1u);
}

TEST_F(Queue, TheQuitMessageEndsGetMessageWithItsCode) {
    HWND h = make();
    PostMessage(h, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(GetMessage(&m, HWND(), 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3);
    EXPECT_FALSE(m.hwnd);
}

TEST_F(Queue, PostingToAWindowThatIsGoneFails) {
    HWND h = make();
    DestroyWindow(h);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    // Posted before it went: taken, but dispatched to nobody.
    HWND g = make();
    PostMessage(g, WM_USER, 0, 0);
    DestroyWindow(g);
    recorder().log.clear();
    MSG m = take_queued();
    EXPECT_EQ(DispatchMessage(&m), 0);
    EXPECT_TRUE(recorder().log.empty());
}

TEST_F(Queue, DispatchGoesToTheWindowsProcedureAndProcInstancesAreThemselves) {
    HWND h = make();
    recorder().handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return msg == WM_USER ? std::optional<LRESULT>(42) : std::nullopt;
    };
    MSG m{h, WM_USER, 0, 0, 0, {}};
    EXPECT_EQ(DispatchMessage(&m), 42);
    EXPECT_FALSE(TranslateMessage(&m));
    auto proc = reinterpret_cast<FARPROC>(&recording_proc);
    EXPECT_EQ(MakeProcInstance(proc, quazel_test::program_instance()), proc);
}

// WaitMessage must not wait while there is something to take, nor after a round of events
// that handled something; otherwise it sleeps until an event comes. A far-off timer is
// the witness: had WaitMessage blocked, only that timer would have woken it.
TEST_F(Queue, WaitMessageReturnsAtOnceWhenWorkIsThereAndSleepsOtherwise) {
    HWND h = make();
    bool woken_by_watchdog = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { woken_by_watchdog = true; });
    watchdog.start(3000);

    PostMessage(h, WM_USER, 0, 0);
    WaitMessage(); // a message waits
    InvalidateRect(h, nullptr, FALSE);
    MSG m = take_queued();
    EXPECT_EQ(m.message, WM_USER);
    WaitMessage(); // a paint waits
    ValidateRect(h, nullptr);

    // A Qt event handled by the last round: the next wait returns at once.
    QObject target;
    bool handled = false;
    QMetaObject::invokeMethod(
        &target, [&] { handled = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
    EXPECT_TRUE(handled);
    WaitMessage();
    EXPECT_FALSE(woken_by_watchdog);

    // Nothing at all: it sleeps until an event arrives, here one posting a message.
    QTimer::singleShot(20, [h] { PostMessage(h, WM_USER + 1, 0, 0); });
    while (!PeekMessage(&m, HWND(), 0, 0, PM_REMOVE))
        WaitMessage();
    EXPECT_EQ(m.message, WM_USER + 1u);
    EXPECT_FALSE(woken_by_watchdog);
}

// Another thread ends a wait with nothing in the queue and no Qt event, and a wake that
// comes before the wait is kept for it. The watchdog would end a lost wait after 3 s.
TEST_F(Queue, WakeMessageFromAnotherThreadEndsTheWait) {
    make();
    bool woken_by_watchdog = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { woken_by_watchdog = true; });
    watchdog.start(3000);
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
    }

    std::thread early([] { WakeMessage(); });
    early.join();
    WaitMessage();
    EXPECT_FALSE(woken_by_watchdog);

    std::thread late([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WakeMessage();
    });
    WaitMessage();
    late.join();
    EXPECT_FALSE(woken_by_watchdog);
}

TEST_F(Queue, ChangedPixelsReachTheScreenAtTheNextPump) {
    HWND h = make();
    dispatch_pending();
    EXPECT_EQ(quazel_test::screen_pixel(h, 10, 5), 0x808080u);
    HDC dc = GetDC(h);
    for (int x = 0; x < 30; ++x)
        SetPixel(dc, x, 5, RGB(0, 200, 0));
    ReleaseDC(h, dc);
    EXPECT_EQ(quazel_test::screen_pixel(h, 10, 5), 0x808080u); // not before the pump
    MSG m;
    PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE);
    EXPECT_EQ(quazel_test::screen_pixel(h, 10, 5), 0x00C800u);
    EXPECT_EQ(quazel_test::screen_pixel(h, 10, 6), 0x808080u);
}

} // namespace
