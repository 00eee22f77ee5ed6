// The windows of the Qt layer: classes, the enlisted records, activation as the program
// sees it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QEvent>
#include <QPoint>
#include <QPointF>

#include "platform/qt/companion.h"

namespace plat::qt {

class MainWidget;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WindowProcFn proc = nullptr;
    HICON icon;
    HBRUSH background;
    std::string menu; // empty: no menu
};

// A registered class by name (letter case does not matter), or nullptr.
const WindowClass *find_class(std::string_view name);

// The records the pump looks after, oldest first.
const std::vector<HWND> &enlisted_windows();

// The widget of a top-level window made by CreateWindow, or nullptr for any other handle.
MainWidget *main_widget(HWND hwnd);

// Activation as the program sees it: the window that last got WM_ACTIVATE with 1. A new
// active window first tells the old one (WM_ACTIVATE with 0); messages go out only for a
// change, so Qt's late reports of what the layer did itself pass unnoticed.
HWND active_window();
void window_became_active(HWND hwnd);
void window_became_inactive(HWND hwnd); // deactivated, hidden or destroyed
// Makes a window active on screen and for the program.
void activate_window(HWND hwnd);

// Test interface: a mouse event for a top-level widget's Qt window at `at` (its
// coordinates), delivered through the window at the next pump as a user's would be.
void post_window_mouse(QWidget *top, QEvent::Type type, QPointF at, Qt::MouseButton button,
                       Qt::MouseButtons buttons);

} // namespace plat::qt
