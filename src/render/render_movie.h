// What quazel-render renders beyond one job of the kernel's paths: the deep path, drawings
// as exact decimals, and zoom movies.
#pragma once

#include <cstdio>
#include <string>

#include "deep/deep_view.h"
#include "render/render.h"
#include "render/render_file.h"
#include "render/render_part.h"

struct RenderRun {
    DeepSpec pic; // the drawing as exact decimals; the deep path renders it
    bool deep = false;
    long frames = 0;  // 0: one picture named out; else frames out-0001 … at widths w·zoom^k
    std::string zoom; // decimal, above 0
    std::string out;
    bool bar = false; // a progress bar (and the frames with their widths) on err
    // One part of the job: the movie's frames of the part, or the picture's stripes into its
    // part file. A deep movie's parts share the reference orbit through OUT.ref.
    RenderPart part;
};

// Most frames a movie may have.
constexpr long RENDER_MAX_FRAMES = 99999;

// The name of frame k (1 .. frames) of out: "-0001" (more digits when frames needs them)
// before the extension of its last component.
std::string render_frame_name(const std::string &out, long k, long frames);

// Checks what the deep path and the movie need before any work: the decimals, and that the
// zoom keeps every frame's width within the range of decimals taken. nullptr when all is well.
const char *render_run_check(const RenderRun &run);

// Renders the picture or every frame, each into its file, replaced only when complete; one
// picture goes in together with companion, its written parameter file, when one is given.
// Returns false with error set when a file cannot be written.
bool render_pictures(RenderJob &job, const RenderRun &run, std::FILE *err, std::string &error,
                     SafeFile *companion = nullptr);
