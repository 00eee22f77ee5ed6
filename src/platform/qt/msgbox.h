// Message boxes of our own on the layer's nested loop, modal for the whole program.
#pragma once

#include <functional>

#include "platform/classic_user.h"

class QAbstractButton;
class QDialog;

namespace plat::qt {

// The drawing half's message box hook: records the box for the test interface and takes a
// queued answer if there is one; otherwise shows the box and returns the button's answer.
// An owner that is no window any more gets 0 at once, and nothing is shown or recorded.
int message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// For the test interface: the innermost box on screen, the button that gives an answer, and
// an action to run inside the next box's loop once that box is active.
QDialog *shown_box();
QAbstractButton *box_button(QDialog *box, int answer);
void when_next_box_active(std::function<void()> action);

} // namespace plat::qt
