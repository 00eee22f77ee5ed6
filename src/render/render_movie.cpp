// One picture or a zoom movie, on any path. A movie's frames share one reference orbit: it is
// computed once at the precision the deepest frame needs, which serves every shallower one.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

#include "deep/deep_decimal.h"
#include "deep/deep_zqd.h"
#include "engine/zq11sub.h"
#include "render/render_movie.h"
#include "render/render_bmp.h"
#include "render/render_file.h"
#include "render/render_part.h"
#include "render/render_png.h"
#include "render/render_progress.h"
#include "render/render_reference.h"

namespace {

// Width of frame k (0-based): w·zoom^k, as a decimal of 40 significant digits past the first.
std::string frame_width(const RenderRun &run, long k) {
    // Returned as given: the first width keeps all its digits, and zoom, which a single picture
    // need not have, is not read.
    if (k == 0) return run.pic.width;
    constexpr long PREC = 256;
    Mp w(PREC), f(PREC);
    deep_set_decimal(w, run.pic.width);
    deep_set_decimal(f, run.zoom);
    // Each power is worked out afresh, so rounding does not build up from frame to frame. Width 3
    // and zoom 0.5 give 0.75 at k = 2.
    mpfr_pow_si(f.get(), f.get(), k, MPFR_RNDN);
    mpfr_mul(w.get(), w.get(), f.get(), MPFR_RNDN);
    return deep_mp_decimal(w);
}

// The frame whose width is the smallest.
long deepest_frame(const RenderRun &run) {
    if (run.frames <= 1) return 0;
    Mp f(64);
    deep_set_decimal(f, run.zoom);
    // The widths w·zoom^k run in one direction, so the smallest is at an end: the last frame for
    // zoom 0.5, the first for zoom 1 or 2.
    return mpfr_cmp_ui(f.get(), 1) < 0 ? run.frames - 1 : 0;
}

bool render_one(const RenderJob &job, const std::string &out, bool bar, SafeFile *companion,
                std::FILE *err, std::string &error) {
    SafeFile file;
    if (!file.open(out)) {
        error = file.error();
        return false;
    }
    bool written;
    {
        std::optional<ProgressBar> progress;
        if (bar) progress.emplace(err);
        const RenderSink sink = [&file](const std::uint8_t *d, std::size_t n) {
            return file.write(d, n);
        };
        const RenderProgress shown = progress_to(progress);
        // A name ending in .png gives a PNG, any other a BMP.
        written = has_extension(out.c_str(), ".png") ? render_png(job, sink, shown)
                                                     : render_bmp(job, sink, shown);
    }
    if (!written || !(companion ? file.commit_pair(*companion) : file.commit())) {
        error = file.error();
        return false;
    }
    return true;
}

std::shared_ptr<const DeepReference> computed_reference(const RenderRun &run, long prec,
                                                        std::FILE *err) {
    // Deep down and with a high limit this alone takes a while.
    if (run.bar) std::fprintf(err, "reference orbit at %ld bits\n", prec);
    return std::make_shared<const DeepReference>(run.pic, prec);
}

// A movie's parts keep the reference beside the frames for one another. One that cannot be
// kept is computed all the same.
std::shared_ptr<const DeepReference> shared_reference(const RenderRun &run, long prec,
                                                      std::FILE *err) {
    const std::string name = render_reference_name(run.out);
    if (auto kept = render_read_reference(name, run.pic, prec)) return kept;
    auto ref = computed_reference(run, prec, err);
    std::string error;
    if (!render_write_reference(*ref, name, error))
        std::fprintf(err, "quazel-render: the reference orbit is not kept: %s\n", error.c_str());
    return ref;
}

} // namespace

std::string render_frame_name(const std::string &out, long k, long frames) {
    const std::size_t dot = extension_at(out);
    std::string number = std::to_string(k);
    const std::size_t digits = std::max<std::size_t>(4, std::to_string(frames).size());
    number.insert(0, digits - std::min(digits, number.size()), '0');
    return out.substr(0, dot) + "-" + number + out.substr(dot);
}

const char *render_run_check(const RenderRun &run) {
    if (run.deep) {
        if (const char *bad = deep_check(run.pic)) return bad;
    }
    if (run.frames > 0) {
        if (!deep_is_decimal(run.zoom)) return "the zoom is not a decimal number";
        Mp f(64);
        deep_set_decimal(f, run.zoom);
        if (mpfr_sgn(f.get()) <= 0) return "the zoom must be above 0";
        // Without the deep path deep_check has not seen the width, and frame_width below parses
        // it.
        if (!deep_is_decimal(run.pic.width)) return "the width is not a decimal number";
        // As the widths only grow or only shrink with k, the first and last frames bound all those
        // between.
        for (long k : {0L, run.frames - 1})
            if (!deep_is_decimal(frame_width(run, k)))
                return "the zoom takes the width out of the range of decimal exponents";
    }
    return nullptr;
}

bool render_pictures(RenderJob &job, const RenderRun &run, std::FILE *err, std::string &error,
                     SafeFile *companion) {
    const long frames = std::max(run.frames, 1L);
    std::vector<long> mine; // this part's frames, 0-based
    for (long k = 0; k < frames; ++k)
        if (run.frames == 0 || render_part_has_frame(run.part, k + 1)) mine.push_back(k);
    std::shared_ptr<const DeepReference> ref;
    if (run.deep && !mine.empty()) {
        const long deepest = deepest_frame(run);
        const long prec = deep_precision(frame_width(run, deepest), run.pic.comp_x);
        ref = run.part.count && run.frames > 0 ? shared_reference(run, prec, err)
                                               : computed_reference(run, prec, err);
    }
    const std::uint32_t mask = zq_index_mask(static_cast<std::uint16_t>(job.color_flag));
    for (long k : mine) {
        DeepSpec pic = run.pic;
        pic.width = frame_width(run, k);
        if (run.deep) {
            // The previous frame's tables go before the next one's are built: a movie needs
            // the memory of one picture, not two.
            job.rows = nullptr;
            auto frame = std::make_shared<const DeepFrame>(ref, pic);
            job.deep_limit = pic.max_count;
            job.rows = [frame, mask](int cj, std::uint32_t *rec) {
                frame->row(cj, rec);
                for (int i = 0; i < frame->comp_x(); ++i)
                    rec[i] = zq_count_record(rec[i], mask);
            };
        } else if (k > 0) {
            Mp w(64);
            deep_set_decimal(w, pic.width);
            job.params.w = mpfr_get_d(w.get(), MPFR_RNDN);
        }
        const std::string out =
            run.frames > 0 ? render_frame_name(run.out, k + 1, frames) : run.out;
        if (run.bar && run.frames > 0) {
            Mp w(64);
            deep_set_decimal(w, pic.width);
            char shown[64];
            mpfr_snprintf(shown, sizeof shown, "%.6Rg", w.get());
            std::fprintf(err, "frame %ld/%ld, width %s\n", k + 1, frames, shown);
        }
        if (run.frames == 0 && run.part.count) {
            std::optional<ProgressBar> bar;
            if (run.bar) bar.emplace(err);
            const std::string drawing = run.deep ? zqd_format(pic, job.color_flag) : "";
            if (!render_write_part(job, drawing, run.out, run.part, progress_to(bar), error))
                return false;
        } else if (!render_one(job, out, run.bar, companion, err, error)) {
            return false;
        }
    }
    return true;
}
