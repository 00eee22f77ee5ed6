// The makers of the single control kinds, for make_control.
#pragma once

#include "platform/qt/controls.h"

namespace plat::qt {

Control *make_button(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent);
Control *make_edit(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent);
Control *make_list_box(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent);
Control *make_static(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent);
Control *make_scroll_bar(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent);

} // namespace plat::qt
