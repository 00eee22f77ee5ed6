// quazel-render: renders a drawing to a BMP without a window.
#include <csignal>
#include <cstdio>

#include "render/render_cli.h"

int main(int argc, char **argv) {
    // A reader that goes away (quazel-render ... /dev/stdout | head) makes the write fail
    // with a message naming the output, instead of ending the process unannounced.
    std::signal(SIGPIPE, SIG_IGN);
    // Likewise a file-size limit (ulimit -f): the write fails with a message, exit status 1.
    std::signal(SIGXFSZ, SIG_IGN);
    return render_main(argc, argv, stderr);
}
