// The options quazel answers without opening its window.
#include <cstdio>
#include <cstring>

#include "platform/qt/entry.h"
#include "quazel_version.h"

namespace {

const char USAGE[] =
    "usage: quazel [DRAWING.zq]\n"
    "Draws the Mandelbrot set and Julia sets of z -> z^2 + c by escape-time iteration.\n"
    "  DRAWING.zq   open a saved drawing (its picture is DRAWING.bmp beside it)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "Drag over the picture to zoom; Operation > Condition sets the view, Operation > Size\n"
    "the picture's size (the wheel and the arrow keys scroll a larger one; F10 opens the\n"
    "menu). The Help menu has the rest; quazel-render draws without a window.\n";

} // namespace

int early_options(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quazel %s\n", QUAZEL_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
    }
    return -1;
}
