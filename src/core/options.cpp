// The options quazel answers without opening its window.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qt/entry.h"
#include "quazel_version.h"

namespace {

// Goes to stdout for --help and, after the error line, to stderr through usage_error.
const char USAGE[] =
    "usage: quazel [DRAWING.zq]\n"
    "Draws the Mandelbrot set and Julia sets of z -> z^2 + c by escape-time iteration.\n"
    "  DRAWING.zq   open a saved drawing (its picture is DRAWING.bmp beside it)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "Drag over the picture to zoom; Operation > Condition sets the view, Operation > Size\n"
    "the picture's size. The Help menu has the rest; quazel-render draws without a window.\n";

// The 2 is handed on by program_arguments, where -1 stands for no error.
int usage_error(const std::string &message) {
    std::fprintf(stderr, "quazel: %s\n%s", message.c_str(), USAGE);
    return 2;
}

} // namespace

// Acts on the first option it knows and passes over whatever stands before it. 0 means the request
// was answered, -1 that start-up goes on; unknown options are left to program_arguments.
int early_options(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        // What follows -- is a name: "quazel -- --help" shows no help.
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

// The toolkit has taken its own options (-platform, -session …); anything else that looks
// like an option, or a second name, would otherwise be taken for a file name.
int program_arguments(int argc, char **argv, std::string &command_line) {
    std::vector<const char *> files;
    bool options_done = false;
    // A lone "-" counts as a name, since its second character is the NUL; so does whatever follows
    // the first "--", even another "--".
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!options_done && std::strcmp(arg, "--") == 0)
            options_done = true;
        else if (!options_done && arg[0] == '-' && arg[1] != '\0')
            return usage_error(std::string("unknown option ") + arg);
        else
            files.push_back(arg);
    }
    // With three or more names the message shows the first two and an ellipsis.
    if (files.size() > 1)
        return usage_error(std::string("one drawing at a time: ") + files[0] + ", " + files[1] +
                           (files.size() > 2 ? " …" : ""));
    // No name gives an empty string and is not an error.
    command_line = files.empty() ? "" : files[0];
    return -1;
}
