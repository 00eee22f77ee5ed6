// quazel-render's options: one table gives both the parser and the usage text.
#pragma once

#include <optional>
#include <string>

#include "render/render_part.h"

// What the command line asks for, before any file is read.
struct RenderOptions {
    const char *drawing = nullptr, *out = nullptr, *palette = nullptr, *write_zq = nullptr;
    const char *write_zqd = nullptr;
    // The numbers' texts, for the deep path
    std::optional<std::string> re_text, im_text, width_text, a_text, b_text, zoom;
    long frames = 0;
    bool deep = false;
    bool mandelbrot = false, julia = false;
    std::optional<int> zq_flag;
    double ca = 0, cb = 0; // with zq_flag 1
    std::optional<double> cx, cy, width;
    std::optional<long> limit, size_x, size_y;
    long colors = 0; // 0: not given
    long threads = 0;
    bool ndp = true, quiet = false;
    RenderPart part;            // --part I/M
    const char *join = nullptr; // --join OUT: nothing else but --quiet
};

enum class RenderRequest { None, Help, Version };

// A request for help or the version wins over anything else on the line, before the "--"
// that ends options; the first one given counts.
RenderRequest render_request(int argc, const char *const *argv);

// Fills o from argv[1 .. argc-1], or returns a message saying what is wrong.
std::optional<std::string> render_parse(int argc, const char *const *argv, RenderOptions &o);

// The usage text: the synopsis, every option of the table, the rules for file names.
const std::string &render_usage();
