// The application object and the layer's start and end.
#pragma once

#include "platform/classic_user.h"

namespace plat::qt {

// Creates the QApplication unless one exists and readies the layer on it: the drawing
// half's hooks (message boxes, beeps, palette changes, screen size), the style, the
// translations of the standard button texts, the end-of-session question and the program
// instance. Later calls do nothing.
void start_layer(int &argc, char **argv);

// Deletes every widget the layer still holds, then the QApplication if start_layer made it.
void stop_layer();

// The program's instance handle, as WINMAIN gets it; LoadCursor and LoadIcon find the
// program's resources through it.
HINSTANCE program_instance();

// Asks every top-level window whether the session may end (WM_QUERYENDSESSION); false as
// soon as one answers 0.
bool query_end_session();

} // namespace plat::qt
