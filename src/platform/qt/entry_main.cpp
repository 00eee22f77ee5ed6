// The process entry: the layer first, then the program's own entry routine, whose WM_QUIT
// parameter becomes the exit status.
#include <string>

#include "platform/qt/app.h"
#include "platform/qt/entry.h"

int main(int argc, char **argv) {
    if (const int code = early_options(argc, argv); code >= 0) return code;
    plat::qt::start_layer(argc, argv);
    std::string command_line;
    if (const int code = program_arguments(argc, argv, command_line); code >= 0) {
        plat::qt::stop_layer();
        return code;
    }
    // No other instance of the program is ever visible to this one.
    const int code =
        WINMAIN(plat::qt::program_instance(), HINSTANCE(), command_line.data(), SW_SHOWNORMAL);
    plat::qt::stop_layer();
    return code;
}
