// Test interface of the platform layer. Tests only: the program never includes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/classic_user.h"

namespace quazel_test {

// System facts.
void set_win_flags(DWORD flags);
void set_device_cap(int index, int value);
void reset_system_facts(); // back to the machine's own facts

// Far-heap blocks of at least `bytes` fail from now on; 0 turns the failure off.
void fail_allocations_from(unsigned long bytes);

// Message boxes: every box is recorded; answers are taken from the queue in order
// (an empty queue answers the box's first button).
struct BoxRecord {
    HWND owner;
    std::string text, caption;
    UINT style;
    int answer;
    int serial = 0; // the box's number in the run
};
void queue_box_answer(int answer);
std::vector<BoxRecord> take_boxes(); // the boxes since the last call
void clear_box_answers();

int beep_count();
void reset_beeps();

// A window's client surface, 0x00RRGGBB per pixel, rows top-down.
std::vector<std::uint32_t> read_client(HWND hwnd, int *width, int *height);
std::uint32_t client_pixel(HWND hwnd, int x, int y);

// Dialogs. Templates added from a resource script text are found before the program's.
bool add_dialog_templates(const char *script, std::string *error);
// fn runs once, for the next dialog of that template, when it is shown and active.
void on_dialog(const char *template_name, std::function<void(HWND dlg)> fn);
void clear_dialog_hooks();

// The helpers act through the widgets as the user does: mouse clicks at the control's
// centre go to whatever lies there, keys go to the focused control.
void type_text(HWND dlg, int id, const std::string &text); // replaces the whole text
void click(HWND dlg, int id);
void select_entry(HWND dlg, int id, int index);
void double_click_entry(HWND dlg, int id, int index);
// The wheel turns one notch over the bar, towards the user (down) or away (up).
enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Top, Bottom, WheelDown, WheelUp };
void scroll(HWND dlg, int id, ScrollAction action);
void drag_thumb(HWND dlg, int id, int position); // press, drag to position, release
void press_enter(HWND dlg);
void press_escape(HWND dlg);
void press_key(HWND dlg, int qt_key, const std::string &text); // plain, to the focus
void click_close_box(HWND dlg);

std::string control_text(HWND dlg, int id);
// Every text the dialog shows: its caption, then its labels, buttons and group titles.
std::vector<std::string> dialog_shown_texts(HWND dlg);
// What a box or a dialog shows for a text of the program's, in the session's language.
std::string shown_text_of(const std::string &program_text);
bool is_checked(HWND dlg, int id);
bool is_enabled(HWND dlg, int id);
std::vector<std::string> list_entries(HWND dlg, int id);
HWND focused_control(HWND dlg); // the control that has or will get the dialog's focus
// What the control's widget shows, 0x00RRGGBB per pixel, rows top-down.
std::vector<std::uint32_t> grab_control(HWND dlg, int id, int *width, int *height);

// The help viewer: whether it is shown, the anchor it was sent to, its document's anchors.
struct HelpView {
    bool shown = false;
    std::string place, title;
    std::vector<std::string> anchors;
    bool icon = false, can_go_back = false;
};
HelpView help_view();
// A click on the document's link to `href`, or on the viewer's Contents or Back button
// ("Contents", "Back"), as the user makes it; false when there is no such thing.
bool help_click_link(const std::string &href);
bool help_click_button(const std::string &name);

// ---- The Qt layer (tests/qt) ----

HINSTANCE program_instance();

// Runs the program's kind of loop (take, translate, dispatch; wait when idle) until cond()
// holds or timeout_ms passed; true when it holds. A WM_QUIT stops it and stays queued.
bool run_until(const std::function<bool()> &cond, int timeout_ms = 5000);
// Dispatches until nothing is queued, no window waits for paint and Qt is idle.
void run_pending();

// Input as the user gives it: posted to the window's Qt window, it travels Qt's own event
// paths (implicit mouse grab, modality) at the next pump.
// The left button at client coordinates (any value); Move keeps the button as it is.
enum class Mouse { Press, Move, Release };
void post_mouse(HWND hwnd, Mouse what, int x, int y);
// The outer size (device pixels), as a window manager sets it, whatever the size hints say.
void post_user_resize(HWND hwnd, int width, int height);
// Whether the window manager is told that the window can be resized, and the smallest
// outer size it is told (device pixels).
bool window_resizable(HWND hwnd);
void window_minimum(HWND hwnd, int *width, int *height);
enum class WindowState { Normal, Minimized, Maximized };
void post_window_state(HWND hwnd, WindowState state);
void post_close_box(HWND hwnd);
bool post_menu_command(HWND hwnd, int id); // false when the window's menu has no such item
enum class ScrollPart { LineUp, LineDown, PageUp, PageDown, Thumb };
bool post_scroll_click(HWND hwnd, int bar, ScrollPart part); // press and release on it
// Presses on the thumb, drags it by `pixels` along the bar, then `release`s it (or not).
bool post_thumb_drag(HWND hwnd, int bar, int pixels, bool release);
bool post_scroll_key(HWND hwnd, int bar, int qt_key); // press and release, as with focus
// A wheel turn at a client point (device pixels; past the client area is on a bar), in
// eighths of a degree as Qt counts them: 120 a notch, positive away from the user or left.
void post_wheel(HWND hwnd, int x, int y, int across, int down, bool shift = false);

// What is on screen.
std::uint32_t screen_pixel(HWND hwnd, int x, int y); // 0x00RRGGBB shown at a client point
int menu_bar_height(HWND hwnd);
int scroll_bar_extent(HWND hwnd, int bar);     // the bar's thickness; 0 while hidden
int scroll_thumb_position(HWND hwnd, int bar); // where the thumb is drawn
bool window_enabled(HWND hwnd);
bool window_active(HWND hwnd);      // active for Qt
int client_cursor_shape(HWND hwnd); // Qt::CursorShape of the client area
std::vector<std::string> menu_bar_titles(HWND hwnd, bool right_end);
// The window's menu bars (one with a menu), where each title lies on its bar in device
// pixels, and the title whose popup is open ("" for none).
int menu_bar_count(HWND hwnd);
struct MenuTitle {
    std::string text;
    int left, right;
};
std::vector<MenuTitle> menu_title_places(HWND hwnd);
std::string open_menu_title(HWND hwnd);
// A key press and release as the user types it into the window (Alt with `alt`).
void post_window_key(HWND hwnd, int qt_key, bool alt = false);

// Real message boxes (no answer queued). `action` runs inside the next box's own loop as
// soon as that box is on screen and active; the box_ calls act on the innermost box.
void when_box_active(std::function<void()> action);
bool box_showing();
std::string box_text();
std::string box_caption();
bool box_has_icon();
std::vector<std::string> box_button_texts();
bool box_press(int answer); // posts a click on the button that gives `answer`
void box_key(int qt_key);   // posts a key press and release to the box
void box_close();           // the box's close box
// The box's place: its centre less the centre of its owner's window (device pixels).
POINT box_offset_from_owner(HWND owner);
// Which buttons the window manager is asked to put on the frame of a box or a dialog.
struct FrameButtons {
    bool close, minimize, maximize;
};
FrameButtons box_frame_buttons();
FrameButtons dialog_frame_buttons(HWND dlg);

} // namespace quazel_test
