// The program's entry routine, which the process entry calls once the layer is ready.
#pragma once

#include <string>

#include "platform/classic_user.h"

int WINMAIN(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

// Answers the options that need no display, before the layer starts: the exit status, or -1
// when the program is to run. Each program on this entry supplies it.
int early_options(int argc, char **argv);

// Checks what the layer left of the arguments (its own options taken), before any window:
// the exit status of a usage error, or -1 with the program's command line in command_line.
// Each program on this entry supplies it.
int program_arguments(int argc, char **argv, std::string &command_line);
