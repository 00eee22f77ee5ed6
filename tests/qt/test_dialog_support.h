// What the dialog tests share: a dialog procedure that records its messages and can be
// given a behaviour, and an owner window.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/classic_user.h"
#include "platform/testapi.h"

namespace dialog_test {

struct Msg {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Msg &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Msg &m) {
    return os << "{msg 0x" << std::hex << m.msg << std::dec << ", wParam " << m.wParam << ", lo "
              << LOWORD(m.lParam) << ", hi " << HIWORD(m.lParam) << "}";
}

// Messages the procedure records; paint and activation traffic is counted apart.
inline std::vector<Msg> &traffic() {
    static std::vector<Msg> t;
    return t;
}
inline int &paint_count() {
    static int n = 0;
    return n;
}
// A test's own handling, asked after recording; answers FALSE when unset.
inline std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> &behaviour() {
    static std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> b;
    return b;
}

inline BOOL recording_proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CLOSE: traffic().push_back({msg, wParam, lParam}); break;
    case WM_PAINT: ++paint_count(); break;
    default: break;
    }
    if (behaviour()) return behaviour()(dlg, msg, wParam, lParam);
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

inline FARPROC recording_proc_instance() {
    return reinterpret_cast<FARPROC>(&recording_proc);
}

inline LPARAM command_lparam(HWND ctl, WORD code) {
    return MAKELPARAM(ctl.v, code);
}

// What the owner windows get of paint and palette traffic.
inline std::vector<Msg> &owner_traffic() {
    static std::vector<Msg> t;
    return t;
}

inline LRESULT owner_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT || msg == WM_PALETTECHANGED)
        owner_traffic().push_back({msg, wParam, static_cast<LPARAM>(hwnd.v)});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A shown top-level window of the program.
inline HWND make_window(const char *title) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = owner_proc;
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "DLGTESTOWNER";
        registered = RegisterClass(&wc);
    }
    HWND h = CreateWindow("DLGTESTOWNER", title, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, HWND(),
                          HMENU(), HINSTANCE(), nullptr);
    ShowWindow(h, SW_SHOWNORMAL);
    return h;
}

inline void add_templates(const char *script) {
    std::string error;
    ASSERT_TRUE(quazel_test::add_dialog_templates(script, &error)) << error;
}

// Each test starts with no recorded traffic, no behaviour and no hooks.
// Every dialog test runs its dialogs over a fresh owner window.
class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        traffic().clear();
        owner_traffic().clear();
        paint_count() = 0;
        behaviour() = nullptr;
        quazel_test::clear_dialog_hooks();
        quazel_test::reset_beeps();
        owner_ = make_window("owner");
    }
    void TearDown() override {
        DestroyWindow(owner_);
        behaviour() = nullptr;
        quazel_test::clear_dialog_hooks();
    }

    HWND owner_;
};

} // namespace dialog_test
