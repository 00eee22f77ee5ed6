// The program's entry routine, which the process entry calls once the layer is ready.
#pragma once

#include "platform/classic_user.h"

int WINMAIN(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// Answers the options that need no display, before the layer starts: the exit status, or -1
// when the program is to run, with the options it took out of argc and argv. Each program on
// this entry supplies it.
int early_options(int &argc, char **argv);
