#include "render/render_png.h"

#include <charconv>
#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <stdexcept>
#include <string>

#include "engine/dib.h"
#include "render/render_rows.h"
#include "quazel_version.h"

namespace {

// libpng reports its own errors by longjmp, which must not cross C++ frames: each call into
// it sits in a function of its own that holds nothing to destroy, and a failure becomes a
// flag. The sink's refusal is a flag too, so libpng never sees a failed write.
struct PngOut {
    const RenderSink *sink;
    bool refused = false;
};

void write_data(png_structp png, png_bytep data, png_size_t size) {
    auto *out = static_cast<PngOut *>(png_get_io_ptr(png));
    // After the first refusal further bytes are dropped without calling the sink; step notices the
    // flag once the libpng call has returned.
    if (!out->refused && !(*out->sink)(data, size)) out->refused = true;
}

// Given no flush function, libpng would use its own, which takes the io pointer for a FILE.
void flush_data(png_structp) {}

// libpng requires that an error handler does not return; the jump lands in whichever write
// function made the call.
void on_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

bool write_head(png_structp png, png_infop info, const RenderJob &job, png_colorp colors,
                png_textp text, int texts) {
    // Each write function sets the jump point anew, since one set in a function that has returned
    // must not be jumped to.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.params.comp_x),
                 static_cast<png_uint_32>(job.params.comp_y), dib_bit_count(job.color_flag),
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colors, job.color_flag);
    png_set_text(png, info, text, texts);
    png_write_info(png, info);
    return true;
}

bool write_rows(png_structp png, const std::uint8_t *rows, unsigned count, std::size_t stride) {
    if (setjmp(png_jmpbuf(png))) return false;
    // libpng reads just the bytes the width and depth need, 5 for 10 pixels at 4 bits, and the
    // rest of the stride is passed over.
    for (unsigned i = 0; i < count; ++i)
        png_write_row(png, rows + i * stride);
    return true;
}

bool write_end(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

struct PngWriter {
    // info is made from png, so png must stay declared first. Either may end up null, which the
    // destructor's call accepts and render_png tests for.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// What the picture shows: the parameter file's own lines, so that they can be read back.
std::string drawing_text(const ZqParams &p) {
    std::string text;
    char rec[ZQ_RECORD];
    for (std::size_t k = 0; k < ZQ_RECORDS; ++k) {
        zq_format_record(p, static_cast<int>(k), rec);
        text += rec;
    }
    return text;
}

// The shortest decimal that reads back as the same double: the digits a person wrote, not
// the binary noise of 17 significant digits.
std::string shortest(double v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string signed_shortest(double v) {
    const std::string t = shortest(v);
    return t[0] == '-' ? t : "+" + t;
}

std::string description(const RenderJob &job) {
    const ZqParams &p = job.params;
    const unsigned limit =
        job.deep_limit ? *job.deep_limit : static_cast<std::uint16_t>(p.max_count);
    char line[256];
    if (p.zq_flag == 1)
        std::snprintf(line, sizeof line, "Julia set of z^2 + c, c = %s%si", shortest(p.ca).c_str(),
                      signed_shortest(p.cb).c_str());
    else
        std::snprintf(line, sizeof line, "Mandelbrot set");
    std::string text = line;
    std::snprintf(line, sizeof line, ", centre %s%si, width %s, limit %u, %d colours, %s path",
                  shortest(p.cx).c_str(), signed_shortest(p.cy).c_str(), shortest(p.w).c_str(),
                  limit, job.color_flag,
                  job.deep_limit ? "deep"
                  : job.ndp      ? "extended-float"
                                 : "fixed-point");
    return text + line;
}

} // namespace

bool render_png(const RenderJob &job, const RenderSink &sink, const RenderProgress &progress) {
    return render_png_from(job, sink, [&job, &progress](const RenderRows &rows) {
        return render_rows(job, true, rows, progress);
    });
}

bool render_png_from(const RenderJob &job, const RenderSink &sink, const RenderRowSource &source) {
    PngWriter w;
    if (!w.png || !w.info) throw std::runtime_error("out of memory for the PNG writer");
    PngOut out{&sink};
    png_set_write_fn(w.png, &out, write_data, flush_data);

    png_color colors[256];
    for (int i = 0; i < job.color_flag; ++i)
        colors[i] = {job.palette[i].peRed, job.palette[i].peGreen, job.palette[i].peBlue};
    std::string software = std::string("quazel-render ") + QUAZEL_VERSION;
    std::string desc = description(job), drawing = drawing_text(job.params);
    png_text text[3] = {};
    const std::pair<const char *, std::string *> chunks[3] = {
        {"Software", &software}, {"Description", &desc}, {"Quazel drawing", &drawing}};
    for (int i = 0; i < 3; ++i) {
        text[i].compression = PNG_TEXT_COMPRESSION_NONE;
        text[i].key = const_cast<char *>(chunks[i].first);
        text[i].text = chunks[i].second->data();
    }

    // A refused write ends the work quietly (the sink knows why); a fault of libpng's own
    // is an error to report.
    bool fault = false;
    auto step = [&out, &fault](bool done) {
        fault = fault || !done;
        return done && !out.refused;
    };
    const std::size_t stride = render_row_stride(job);
    // The parameter records hold a 16-bit limit: a deep limit past it would be misread there.
    const int texts = job.deep_limit.value_or(0) > 0xFFFFu ? 2 : 3;
    const bool ok = step(write_head(w.png, w.info, job, colors, text, texts)) &&
                    source([&w, &step, stride](const std::uint8_t *rows, unsigned count) {
                        return step(write_rows(w.png, rows, count, stride));
                    }) &&
                    step(write_end(w.png, w.info));
    if (fault) throw std::runtime_error("the PNG writer failed");
    return ok;
}
