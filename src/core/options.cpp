// The options quazel answers without opening its window.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/zq11.h"
#include "platform/qt/entry.h"
#include "quazel_version.h"

namespace {

const char USAGE[] =
    "usage: quazel [--threads N] [DRAWING.zq]\n"
    "Draws the Mandelbrot set and Julia sets of z -> z^2 + c by escape-time iteration.\n"
    "  DRAWING.zq   open a saved drawing (its picture is DRAWING.bmp beside it)\n"
    "  --threads N  threads computing the picture, 1 to 1024 (default: all cores;\n"
    "               1 computes each row between messages, on the window's own thread)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "Drag over the picture to zoom; Operation > Condition sets the view, Operation > Size\n"
    "the picture's size. The Help menu has the rest; quazel-render draws without a window.\n";

// A whole number from 1 to 1024, else -1.
int thread_count(const char *s) {
    int n = 0;
    for (const char *p = s; *p; ++p) {
        if (*p < '0' || *p > '9' || n > 1024) return -1;
        n = n * 10 + (*p - '0');
    }
    return *s && n >= 1 && n <= 1024 ? n : -1;
}

} // namespace

int early_options(int &argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--threads") == 0) {
            const int n = i + 1 < argc ? thread_count(argv[i + 1]) : -1;
            if (n < 0) {
                std::fputs("quazel: --threads needs a whole number from 1 to 1024\n", stderr);
                return 2;
            }
            threads = static_cast<short>(n);
            std::copy(argv + i + 2, argv + argc + 1, argv + i); // argv[argc] is null
            argc -= 2;
            --i;
            continue;
        }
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
