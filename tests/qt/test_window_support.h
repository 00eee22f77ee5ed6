// Windows whose procedure records every message it gets, for comparing with the sequence
// a classic window expects. A message taken from the queue by `dispatch_until` is marked
// queued; one sent by the layer (or the test) is not.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/classic_gdi.h"
#include "platform/classic_user.h"
#include "platform/testapi.h"

struct Msg {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool queued = false;
    int depth = 1; // nesting of this procedure's calls: 2 for a message sent inside another

    bool operator==(const Msg &o) const {
        return msg == o.msg && wParam == o.wParam && lParam == o.lParam && queued == o.queued &&
               depth == o.depth;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Msg &m) {
    return os << "{0x" << std::hex << m.msg << std::dec << ", " << m.wParam << ", ("
              << LOWORD(m.lParam) << ", " << HIWORD(m.lParam) << ")" << (m.queued ? " queued" : "")
              << " depth " << m.depth << "}";
}

// What a test window does with a message; std::nullopt passes it to DefWindowProc.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

struct Recorder {
    std::vector<Msg> log;
    std::vector<UINT> ignored{WM_CREATE, WM_SETTEXT, WM_GETTEXT};
    Handler handler;
    bool next_is_queued = false;
    int depth = 0;
};

inline Recorder &recorder() {
    static Recorder r;
    return r;
}

inline LRESULT recording_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Recorder &r = recorder();
    const bool queued = std::exchange(r.next_is_queued, false);
    ++r.depth;
    if (std::find(r.ignored.begin(), r.ignored.end(), msg) == r.ignored.end())
        r.log.push_back(Msg{msg, wParam, lParam, queued, r.depth});
    std::optional<LRESULT> result;
    if (r.handler) result = r.handler(hwnd, msg, wParam, lParam);
    const LRESULT out = result ? *result : DefWindowProc(hwnd, msg, wParam, lParam);
    --r.depth;
    return out;
}

inline const char *test_class(bool with_menu) {
    static const bool registered = [] {
        for (bool menu : {true, false}) {
            WNDCLASS wc{};
            wc.style = CS_HREDRAW | CS_VREDRAW;
            wc.lpfnWndProc = recording_proc;
            wc.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
            wc.lpszMenuName = menu ? "ZQ11" : nullptr;
            wc.lpszClassName = menu ? "QTTEST" : "QTTESTPLAIN";
            RegisterClass(&wc);
        }
        return true;
    }();
    (void)registered;
    return with_menu ? "QTTEST" : "QTTESTPLAIN";
}

// Takes and dispatches queued messages, marking them, until cond() holds; false on timeout.
// A WM_QUIT ends it and is left queued.
inline bool dispatch_until(const std::function<bool()> &cond, int timeout_ms = 5000) {
    const QDeadlineTimer deadline(timeout_ms);
    QTimer tick; // wakes WaitMessage so the deadline is seen
    tick.start(5);
    while (!cond()) {
        if (deadline.hasExpired()) return false;
        MSG m;
        if (PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE)) {
            if (m.message == WM_QUIT) return cond();
            PeekMessage(&m, HWND(), 0, 0, PM_REMOVE);
            recorder().next_is_queued = true;
            DispatchMessage(&m);
            recorder().next_is_queued = false;
        } else {
            WaitMessage();
        }
    }
    return true;
}

// Dispatches until no message waits after a round of Qt events that handled nothing.
inline void dispatch_pending() {
    for (int i = 0; i < 1000; ++i) {
        MSG m;
        if (PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE)) {
            if (m.message == WM_QUIT) return;
            PeekMessage(&m, HWND(), 0, 0, PM_REMOVE);
            recorder().next_is_queued = true;
            DispatchMessage(&m);
            recorder().next_is_queued = false;
            continue;
        }
        // A second empty look: Qt may have handled something in the first.
        if (!PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE)) return;
    }
}

inline std::size_t count_of(UINT msg) {
    const std::vector<Msg> &log = recorder().log;
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [msg](const Msg &m) { return m.msg == msg; }));
}

inline std::vector<Msg> without(std::vector<Msg> log, std::initializer_list<UINT> drop) {
    std::erase_if(log, [&](const Msg &m) {
        return std::find(drop.begin(), drop.end(), m.msg) != drop.end();
    });
    return log;
}

// A fresh test window per test, destroyed at its end; the log starts empty after creation.
class WindowTest : public ::testing::Test {
  protected:
    HWND make(bool shown = true, bool with_menu = true, int width = 400, int height = 300,
              DWORD style = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL) {
        HWND h =
            CreateWindow(test_class(with_menu), "Test", style, CW_USEDEFAULT, CW_USEDEFAULT, width,
                         height, HWND(), HMENU(), quazel_test::program_instance(), nullptr);
        windows_.push_back(h);
        if (shown) {
            ShowWindow(h, SW_SHOWNORMAL);
            EXPECT_TRUE(dispatch_until([h] { return quazel_test::window_active(h); }));
            dispatch_pending();
        }
        recorder().log.clear();
        return h;
    }

    static MSG take_queued() {
        MSG m{};
        EXPECT_TRUE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
        return m;
    }

    static RECT client_rect(HWND h) {
        RECT r{};
        GetClientRect(h, &r);
        return r;
    }

    void TearDown() override {
        recorder().handler = nullptr;
        for (HWND h : windows_)
            if (IsWindow(h)) DestroyWindow(h);
        // Nothing a test left behind reaches the next one.
        MSG m;
        while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
            if (m.message == WM_PAINT) ValidateRect(m.hwnd, nullptr);
        }
        recorder().log.clear();
        quazel_test::take_boxes();
        quazel_test::clear_box_answers();
    }

    std::vector<HWND> windows_;
};
