/*
 * Turns a command line into pictures and every outcome into an exit status. render_main answers
 * help and version itself, then passes the parsed options to join, which assembles parts, or to
 * run, which renders. run takes its values from a drawing or from defaults, lays the options over
 * them, checks the result, settles the colours and only then opens files and renders. The picture
 * is described twice, as binary numbers in ZqParams and as decimal text in DeepSpec, and the two
 * must be changed together.
 */
#include "render/render_cli.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/dib.h"
#include "codec/zqfile.h"
#include "deep/deep_decimal.h"
#include "deep/deep_view.h"
#include "deep/deep_zqd.h"
#include "render/render.h"
#include "render/render_conflict.h"
#include "render/render_file.h"
#include "render/render_movie.h"
#include "render/render_options.h"
#include "render/render_part.h"
#include "render/render_progress.h"
#include "render/render_read.h"
#include "quazel_version.h"

// For example, "a/spiral.zqd" gives "a/spiral.bmp", in the drawing's own directory.
std::string render_default_out(const std::string &drawing) {
    return drawing.substr(0, extension_at(drawing)) + ".bmp";
}

namespace {

// For a request that cannot be carried out as given: the usage text follows the message. Returning
// the status lets callers report and leave in one statement.
int usage_error(std::FILE *err, const std::string &message) {
    std::fprintf(err, "quazel-render: %s\n%s", message.c_str(), render_usage().c_str());
    return RENDER_USAGE_ERROR;
}

int file_error(std::FILE *err, const std::string &message) {
    std::fprintf(err, "quazel-render: %s\n", message.c_str());
    return RENDER_FILE_ERROR;
}

// The commit is tried only after a complete write, and error is touched only on failure.
bool write_out(SafeFile &f, const void *data, std::size_t size, std::string &error) {
    const bool ok = f.write(data, size) && f.commit();
    if (!ok) error = f.error();
    return ok;
}

// The options given over the drawing's values.
void apply_options(const RenderOptions &o, ZqParams &p, DeepSpec &pic) {
    // Numbers are stored as doubles in p and as text in pic, so digits beyond a double's precision
    // survive for the deep path.
    if (o.zq_flag) {
        p.zq_flag = static_cast<std::int16_t>(*o.zq_flag);
        // With any other flag the drawing's own ca and cb stay in force.
        if (*o.zq_flag == 1) {
            p.ca = o.ca;
            p.cb = o.cb;
            pic.a = *o.a_text;
            pic.b = *o.b_text;
        }
    }
    // One option stands for its whole group: cy and both texts are read without a test, so the
    // parser has to set them together.
    if (o.cx) {
        p.cx = *o.cx;
        p.cy = *o.cy;
        pic.re = *o.re_text;
        pic.im = *o.im_text;
    }
    if (o.width) {
        p.w = *o.width;
        pic.width = *o.width_text;
    }
    if (o.size_x) {
        // The casts keep the value only up to 32767, which is RENDER_MAX_SIZE.
        p.comp_x = static_cast<std::int16_t>(*o.size_x);
        p.comp_y = static_cast<std::int16_t>(*o.size_y);
    }
}

// The order matters: whatever can be refused from the options and inputs is refused before a side
// file is opened, and side files are opened before rendering starts.
int run(const RenderOptions &o, std::FILE *err) {
    RenderJob job;
    ZqParams &p = job.params;
    RenderRun r;
    DeepSpec &pic = r.pic;
    int drawing_colors = 0; // a location file's colour mode
    std::string error;
    // Without o.out the name is built from the drawing, so one of the two must be set.
    r.out = o.out ? std::string(o.out) : render_default_out(o.drawing);
    if (std::optional<std::string> conflict = render_same_file_conflict(o, r.out))
        return usage_error(err, *conflict + "; refusing to overwrite it");
    if (has_other_extension(r.out, ".bmp", ".png"))
        return usage_error(err, "the output " + r.out + ": " + RENDER_PICTURE_NAMES);
    // Overwriting the picture Save wrote beside the drawing must leave a pair Load takes.
    std::optional<std::string> companion;
    // Left empty for location files and movies, which turns off both the size check and the reuse
    // of the picture's palette further down.
    if (o.drawing && !has_extension(o.drawing, ".zqd") && !o.frames)
        companion = render_companion(o.drawing, r.out);
    std::uint32_t limit;
    if (o.drawing && has_extension(o.drawing, ".zqd")) {
        if (!render_read_location(o.drawing, p, pic, drawing_colors, error))
            return file_error(err, error);
        limit = pic.max_count;
    } else {
        if (o.drawing) {
            if (!render_read_drawing(o.drawing, p, error)) return file_error(err, error);
        } else {
            p = ZqParams{0.0, 0.0, -0.75, 0.0, 4.0, 50, 0, 0, 0};
        }
        // A parameter file's doubles at their own precision: every double is a decimal.
        pic.re = deep_exact_decimal(p.cx);
        pic.im = deep_exact_decimal(p.cy);
        pic.width = deep_exact_decimal(p.w);
        pic.a = deep_exact_decimal(p.ca);
        pic.b = deep_exact_decimal(p.cb);
        // max_count is a signed field holding an unsigned limit: 40000 is stored as -25536, and
        // the cast brings 40000 back. Without it the limit would widen to a huge number.
        limit = static_cast<std::uint16_t>(p.max_count);
    }
    // Kept before the options overwrite them, for the comparison with the companion picture.
    const int drawing_x = p.comp_x, drawing_y = p.comp_y;
    apply_options(o, p, pic);
    // The deep path's limit has 31 bits, the parameters' 16.
    if (o.limit) limit = static_cast<std::uint32_t>(*o.limit);
    if (limit > 0xFFFF && !o.deep)
        return file_error(err, std::string(o.drawing) + ": a limit above 65535 needs --deep");
    if (limit > 0xFFFF && o.write_zq)
        return usage_error(err, "--write-zq: a parameter file holds a limit of at most 65535");
    // A deep limit of 100000 is clamped to 65535 here; the full value travels in pic.max_count.
    p.max_count = static_cast<std::int16_t>(static_cast<std::uint16_t>(std::min(limit, 0xFFFFu)));
    if (companion && (p.comp_x != drawing_x || p.comp_y != drawing_y))
        return usage_error(err, r.out + " is the picture of " + o.drawing + ", which is " +
                                    std::to_string(drawing_x) + "x" + std::to_string(drawing_y) +
                                    ": another size would leave a pair the program cannot "
                                    "load; name another output");
    if (o.drawing) {
        // Checked after the options are applied, so a size given there is judged in place of the
        // drawing's.
        if (const char *bad = zq_check_params(p, RENDER_MAX_SIZE))
            return file_error(err, std::string(o.drawing) + ": unusable drawing: " + bad);
    }
    // Any flag but 1 becomes 0 in the location.
    pic.zq_flag = p.zq_flag == 1 ? 1 : 0;
    pic.max_count = limit;
    pic.comp_x = p.comp_x;
    pic.comp_y = p.comp_y;
    r.deep = o.deep;
    r.frames = o.frames;
    r.part = o.part;
    if (o.zoom) r.zoom = *o.zoom;
    // Judges the run as a whole, so r must be completely filled by now.
    if (const char *bad = render_run_check(r)) return usage_error(err, bad);
    // A location file holds the numbers as given; one the renderer would refuse to read is
    // not written, and found before any work.
    if (o.write_zqd) {
        if (const char *bad = deep_check(pic))
            return usage_error(err, std::string("--write-zqd ") + o.write_zqd + ": " + bad);
    }

    // The palette comes from the named file, else from the companion picture if no colour count
    // was asked for, else from the defaults. A companion that cannot be used is no error and falls
    // through to the defaults.
    if (o.palette) {
        int count = 0;
        if (!render_read_palette(o.palette, job.palette, &count, error))
            return file_error(err, error);
        // Zero means no count was given. A 256-colour palette with a count of 16 is refused, not
        // reduced.
        if (o.colors && o.colors != count)
            return usage_error(err, "--colors " + std::to_string(o.colors) + " contradicts " +
                                        o.palette + ", which has " + std::to_string(count) +
                                        " colours");
        job.color_flag = count;
    } else if (o.colors || !companion ||
               !render_read_companion(companion->c_str(), p.comp_x, p.comp_y, job.palette,
                                      &job.color_flag)) {
        // The option wins over the location file's mode, and 256 is used when neither names one.
        job.color_flag = o.colors         ? static_cast<int>(o.colors)
                         : drawing_colors ? drawing_colors
                                          : 256;
        if (job.color_flag == 16)
            dib_default_palette16(job.palette);
        else
            dib_default_palette256(job.palette);
    }
    job.ndp = o.ndp;
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; one thread is used then.
    job.threads = o.threads ? static_cast<unsigned>(o.threads) : cores ? cores : 1;

    // The drawing's own files are opened before any work, so a target that cannot be
    // written is known before the picture is computed. Of a job's parts the first writes them.
    SafeFile zq, zqd;
    // Parts 2 and up skip these files, so parts run side by side do not write the same target.
    const bool own_files = o.part.index <= 1;
    if (own_files && o.write_zq && !zq.open(o.write_zq)) return file_error(err, zq.error());
    if (own_files && o.write_zqd && !zqd.open(o.write_zqd)) return file_error(err, zqd.error());
    // The bar is drawn only on a terminal, which keeps it out of redirected output.
    r.bar = !o.quiet && isatty(fileno(err));
    // As Save: one picture and its parameter file go in as a pair; a movie's frames, and a
    // part of a picture (the join writes the picture), have none of their own, so the file
    // follows them.
    if (own_files && o.write_zq) {
        // Written now but not committed: that happens with the picture, or after render_pictures
        // when there is no pair.
        std::uint8_t records[ZQ_FILE_SIZE];
        zq_write_records(p, records);
        if (!zq.write(records, sizeof records)) return file_error(err, zq.error());
    }
    SafeFile *pair = own_files && o.write_zq && o.frames == 0 && !o.part.count ? &zq : nullptr;
    if (!render_pictures(job, r, err, error, pair)) return file_error(err, error);
    // Reached only once the pictures have succeeded, so a failed movie or part leaves this file
    // uncommitted.
    if (own_files && o.write_zq && !pair && !zq.commit()) return file_error(err, zq.error());
    if (own_files && o.write_zqd) {
        // Records the colour count actually used, which may differ from the one in the location
        // file read.
        const std::string text = zqd_format(pic, job.color_flag);
        if (!write_out(zqd, text.data(), text.size(), error)) return file_error(err, error);
    }
    return RENDER_OK;
}

int join(const RenderOptions &o, std::FILE *err) {
    std::optional<ProgressBar> bar;
    // bar stays empty when quiet or when err is not a terminal; progress_to receives it either
    // way.
    if (!o.quiet && isatty(fileno(err))) bar.emplace(err);
    std::string error;
    return render_join(o.join, progress_to(bar), error) ? RENDER_OK : file_error(err, error);
}

} // namespace

int render_main(int argc, const char *const *argv, std::FILE *err) {
    // Looked at before the options are parsed, so a request for help is answered even if the rest
    // of the line is wrong.
    switch (render_request(argc, argv)) {
    case RenderRequest::Help: std::fputs(render_usage().c_str(), stdout); return RENDER_OK;
    case RenderRequest::Version:
        std::printf("quazel-render %s\n", QUAZEL_VERSION);
        return RENDER_OK;
    case RenderRequest::None: break;
    }
    RenderOptions o;
    if (std::optional<std::string> bad = render_parse(argc, argv, o)) return usage_error(err, *bad);
    try {
        // bad_alloc is itself a std::exception, so its handler has to come first or its message
        // would never be used.
        return o.join ? join(o, err) : run(o, err);
    } catch (const std::bad_alloc &) {
        // What grows with the work is the deep path's reference: its orbit and linear steps.
        return file_error(err, "out of memory (a deep reference orbit takes about 1 KB an "
                               "iteration up to the limit)");
    } catch (const std::exception &e) {
        return file_error(err, e.what());
    }
}
