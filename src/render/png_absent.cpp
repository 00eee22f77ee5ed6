// Stands in for the PNG writer where the build has no libpng (a cross build): a PNG output
// is refused with a message, and BMP works as everywhere.
#include <stdexcept>

#include "render/render_png.h"

bool render_png(const RenderJob &, const RenderSink &, const RenderProgress &) {
    throw std::runtime_error("this quazel-render was built without PNG output; write a .bmp");
}
