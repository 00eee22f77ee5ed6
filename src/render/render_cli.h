// The command line of quazel-render.
#pragma once

#include <cstdio>
#include <string>

// Exit statuses.
constexpr int RENDER_OK = 0;
constexpr int RENDER_FILE_ERROR = 1; // a bad input file or a failed write
constexpr int RENDER_USAGE_ERROR = 2;

// Runs quazel-render with argv[1 .. argc-1]; messages and the progress bar (only when err is
// a terminal) go to err. Returns the exit status.
int render_main(int argc, const char *const *argv, std::FILE *err);

// OUT when only the drawing is named: its last component's extension replaced by ".bmp", or
// ".bmp" appended when it has none.
std::string render_default_out(const std::string &drawing);
