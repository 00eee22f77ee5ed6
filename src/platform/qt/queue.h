// The one application queue.
#pragma once

#include "platform/classic_user.h"

namespace plat::qt {

// Queues input from Qt: the message goes to the back, except that a mouse move replaces a
// move to the same window still waiting at the back, as the classic queue merges them.
// pt is the pointer in screen coordinates.
void post_input(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt);

// Puts a message taken too early back at the front (a nested loop leaving a WM_QUIT).
void requeue_front(const MSG &msg);

// Something for a loop to take: a queued message or a window to paint.
bool messages_waiting();

} // namespace plat::qt
