// Stands in for the PNG writer where the build has no libpng (a cross build): a PNG output
// is refused with a message, and BMP works as everywhere.
#include <stdexcept>

#include "render/render_png.h"

bool render_png_from(const RenderJob &, const RenderSink &, const RenderRowSource &) {
    throw std::runtime_error("this quazel-render was built without PNG output; write a .bmp");
}

bool render_png(const RenderJob &job, const RenderSink &sink, const RenderProgress &) {
    return render_png_from(job, sink, nullptr);
}
