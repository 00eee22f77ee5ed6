// One M-th of a job, for a scheduler that runs the M parts wherever it likes: the frames of a
// movie round-robin, or a picture's rows in stripes dealt round-robin, in a part file that says
// which picture and which rows it holds. The join puts the picture together from all of its parts.
#pragma once

#include <cstdio>
#include <string>

#include "render/render.h"
#include "render/render_rows.h"

// Most parts a job may be cut into.
constexpr unsigned RENDER_MAX_PARTS = 99999;

struct RenderPart {
    unsigned index = 0, count = 0; // part index of count (1 .. count); count 0: the whole job
};

// Whether frame k (1 .. frames) of a movie is this part's: (k - 1) mod count = index - 1.
bool render_part_has_frame(const RenderPart &part, long k);

// Rows a stripe of a picture of rows rows in count parts: at least 32 stripes a part, so that
// every part samples the whole height finely enough that the rows through the set (the slow
// ones) are shared out evenly (at 8 the poster's parts still differed by 16%, at 32 by 3%);
// at most 64 rows, so that even a few parts share them finely and the join's stripe stays
// small; 1 when the parts outnumber a thirty-second of the rows.
unsigned render_part_stripe(unsigned rows, unsigned count);
// The rows of the file (0 is its first row) that part holds of rows in all: the stripes s with
// s mod count = index - 1, in order. Parts past the rows hold none.
RenderStripes render_part_stripes(unsigned rows, const RenderPart &part);

// OUT.part-I-of-M
std::string render_part_name(const std::string &out, const RenderPart &part);

// Writes the job's stripes of part as the part file of out, replaced only when complete. drawing
// is what else tells this picture from another with the same parameters (a deep drawing's
// exact decimals). Returns false with error set when the file cannot be written.
bool render_write_part(const RenderJob &job, const std::string &drawing, const std::string &out,
                       const RenderPart &part, const RenderProgress &progress, std::string &error);

// Assembles out (a BMP or a PNG, as its name says) from all the part files beside it, the
// bytes one run would have written, then removes the parts. A part missing, damaged or of
// another picture is refused with error naming it, and out is left as it was.
bool render_join(const std::string &out, const RenderProgress &progress, std::string &error);
