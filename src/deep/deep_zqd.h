// Location files (.zqd): a drawing as text, one "key = value" a line, the numbers as exact
// decimals of any length:
//   re = -0.7436438870371587047521915061147749
//   im = 0.1318259042053988
//   width = 2.5e-157
//   limit = 20000            (to 2147483647; the other paths take 65535 at most)
//   set = mandelbrot          (or julia)
//   a = 0
//   b = 0
//   colors = 256              (or 16)
//   size = 1920x1080
#pragma once

#include <string>

#include "deep/deep_view.h"

// Largest .zqd read: numbers of any practical length fit many times over.
constexpr std::size_t ZQD_MAX_BYTES = 1 << 20;

std::string zqd_format(const DeepSpec &pic, int colors);

// Reads every key of text into pic and colors. Blank lines and lines starting with '#' are
// skipped, a carriage return before a line feed is taken as part of the line end. Every key
// must be there exactly once with a usable value (sizes 1 .. max_size); else returns a text
// saying what is wrong (naming the line) and leaves pic and colors as they were.
std::string zqd_parse(const std::string &text, int max_size, DeepSpec &pic, int &colors);
