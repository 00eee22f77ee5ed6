// quazel-render: renders a drawing to a BMP without a window.
#include <cstdio>

#include "render/render_cli.h"

int main(int argc, char **argv) {
    return render_main(argc, argv, stderr);
}
