// Posted messages, then WM_PAINT for a window with an update region, once the queue is
// empty; sent messages go straight to the procedure.
#include "platform/qt/queue.h"

#include <QWidget>
#include <chrono>
#include <deque>

#include "platform/qt/layer.h"
#include "platform/qt/pump.h"
#include "platform/qt/window.h"

namespace plat::qt {

namespace {

std::deque<MSG> &queue() {
    static std::deque<MSG> q;
    return q;
}

POINT last_pointer{};

DWORD now_ms() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

bool in_range(UINT msg, UINT first, UINT last) {
    return (first == 0 && last == 0) || (msg >= first && msg <= last);
}

// The first enlisted window (oldest first) that needs painting: shown, not minimised,
// with a procedure and an update region.
HWND window_to_paint(HWND filter) {
    for (HWND h : enlisted_windows()) {
        if (filter && h != filter) continue;
        WindowRec *w = lookup<WindowRec>(h);
        if (!w || w->destroyed || !w->proc || !(w->style & WS_VISIBLE) || w->update.empty())
            continue;
        if (QWidget *top = window_widget(h); top && top->isMinimized()) continue;
        return h;
    }
    return HWND();
}

} // namespace

void post_input(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt) {
    last_pointer = pt;
    std::deque<MSG> &q = queue();
    MSG m{hwnd, msg, wParam, lParam, now_ms(), pt};
    if (msg == WM_MOUSEMOVE && !q.empty() && q.back().message == WM_MOUSEMOVE &&
        q.back().hwnd == hwnd)
        q.back() = m;
    else
        q.push_back(m);
}

void requeue_front(const MSG &msg) {
    queue().push_front(msg);
}

bool messages_waiting() {
    return !queue().empty() || window_to_paint(HWND());
}

} // namespace plat::qt

using namespace plat::qt;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    plat::WindowRec *w = plat::lookup<plat::WindowRec>(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    queue().push_back(MSG{hwnd, msg, wParam, lParam, now_ms(), last_pointer});
    return TRUE;
}

void PostQuitMessage(int code) {
    queue().push_back(MSG{HWND(), WM_QUIT, static_cast<WPARAM>(code), 0, now_ms(), last_pointer});
}

BOOL PeekMessage(MSG *msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) return FALSE;
    pump_events();
    std::deque<MSG> &q = queue();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if ((hwnd && it->hwnd != hwnd) || !in_range(it->message, first, last)) continue;
        *msg = *it;
        if (remove & PM_REMOVE) q.erase(it);
        return TRUE;
    }
    // A window stays to be painted until its update region is validated.
    if (in_range(WM_PAINT, first, last)) {
        if (HWND p = window_to_paint(hwnd)) {
            *msg = MSG{p, WM_PAINT, 0, 0, now_ms(), last_pointer};
            return TRUE;
        }
    }
    return FALSE;
}

void WaitMessage() {
    // After a round that handled something, what it set off may already be waiting.
    if (take_pump_busy() || messages_waiting()) return;
    wait_events();
}

BOOL GetMessage(MSG *msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) return FALSE;
    while (!PeekMessage(msg, hwnd, first, last, PM_REMOVE))
        WaitMessage();
    return msg->message != WM_QUIT;
}

// The layer queues no keyboard messages (menus and dialogs take keys through Qt), so there
// is nothing to translate.
BOOL TranslateMessage(const MSG *) {
    return FALSE;
}

LRESULT DispatchMessage(const MSG *msg) {
    if (!msg) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
    return proc;
}

void FreeProcInstance(FARPROC) {}
