// The program's entry routine, which the process entry calls once the layer is ready.
#pragma once

#include "platform/classic_user.h"

int WINMAIN(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
