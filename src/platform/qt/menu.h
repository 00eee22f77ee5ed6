// Menu bars from the menu templates of the resource script.
#pragma once

#include "platform/classic_user.h"
#include "platform/res/rcparse.h"

class QAction;
class QMenuBar;
class QWidget;

namespace plat::qt {

// A choice of a command posts WM_COMMAND (id in wParam, lParam 0) to hwnd. Texts keep their
// "&" mnemonics, so Alt and the letter open a popup. A top-level popup whose title starts
// with 0x08 goes to the right end of the bar, with all that follows it, behind a separator
// (the layer's style draws none and right-aligns what follows).
QMenuBar *build_menu_bar(const MenuTemplate &menu, HWND hwnd, QWidget *parent);

// The action of a command id anywhere in the bar, or nullptr.
QAction *find_menu_command(QMenuBar *bar, int id);

} // namespace plat::qt
