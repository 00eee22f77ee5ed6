// A small program on the layer for the real-display smoke test. It runs like the real
// program (hidden window, shown, idle loop) and logs what it gets, one line per message,
// to the file named on its command line.
#include <cstdarg>
#include <cstdio>

#include "platform/classic_user.h"
#include "platform/qt/entry.h"

namespace {

FILE *log_file;

void note(const char *format, ...) __attribute__((format(printf, 1, 2)));
void note(const char *format, ...) {
    if (!log_file) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log_file, format, args);
    va_end(args);
    std::fputc('\n', log_file);
    std::fflush(log_file);
}

constexpr int window_width = 400, window_height = 300;
bool measured = false, painted = false;
HINSTANCE program;

// A band of the program's own colour across the top of the client area.
void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    for (int y = 10; y < 30; ++y)
        for (int x = 0; x < client.right; ++x)
            SetPixel(dc, x, y, RGB(30, 160, 90));
    EndPaint(hwnd, &ps);
    if (!painted) note("painted");
    painted = true;
}

LRESULT SMOKEPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE:
        note("size %u %u %u", wParam, LOWORD(lParam), HIWORD(lParam));
        if (!measured) {
            measured = true;
            // Both bars go, as the program hides them; the frame left is the menu bar.
            SetScrollRange(hwnd, SB_HORZ, 0, 0, FALSE);
            SetScrollRange(hwnd, SB_VERT, 0, 0, FALSE);
            RECT r;
            GetClientRect(hwnd, &r);
            note("client %d %d menu %d", r.right, r.bottom, window_height - r.bottom);
        }
        return 0;
    case WM_ACTIVATE: note("activate %u", wParam); return 0;
    case WM_PAINT: paint(hwnd); return 0;
    case WM_MOUSEMOVE: SetCursor(LoadCursor(program, "ZQ11")); return 0;
    case WM_LBUTTONDOWN: note("down %u %u", LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_LBUTTONUP: note("up %u %u", LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_COMMAND:
        note("command %u", wParam);
        if (wParam == 105) SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        note("destroy");
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

int early_options(int, char **) {
    return -1;
}

// The log file's name.
int program_arguments(int argc, char **argv, std::string &command_line) {
    if (argc > 1) command_line = argv[1];
    return -1;
}

int WINMAIN(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show) {
    log_file = std::fopen(command_line, "w");
    program = instance;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SMOKEPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "ZQ11");
    wc.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
    wc.lpszMenuName = "ZQ11";
    wc.lpszClassName = "SMOKE";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("SMOKE", "Quazel smoke", WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL,
                             CW_USEDEFAULT, CW_USEDEFAULT, window_width, window_height, HWND(),
                             HMENU(), instance, nullptr);
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    MSG msg;
    for (;;) {
        if (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else {
            WaitMessage();
        }
    }
    note("quit %u", msg.wParam);
    if (log_file) std::fclose(log_file);
    return msg.wParam;
}
