/*
 * Deals a job out to its parts and writes one part of a picture to its file. The stripe height
 * follows from the rows and the part count alone, so parts run separately agree on who holds which
 * rows. render_write_part puts a header first, then the rendered rows, then a hash of both.
 */
#include "render/render_part.h"

#include <algorithm>

#include "render/render_file.h"
#include "render/render_rows.h"
#include "render/render_bytes.h"
#include "render/render_part_format.h"

bool render_part_has_frame(const RenderPart &part, long k) {
    // Testing count first avoids a modulo by 0. Part 2 of 3 gets frames 2, 5, 8.
    return part.count == 0 || (k - 1) % part.count == part.index - 1;
}

unsigned render_part_stripe(unsigned rows, unsigned count) {
    // 4800 rows in 4 parts give 4800 / 128 = 37 rows a stripe. count must not be 0.
    return static_cast<unsigned>(
        std::clamp<std::uint64_t>(rows / (std::uint64_t{32} * count), 1, 64));
}

RenderStripes render_part_stripes(unsigned rows, const RenderPart &part) {
    const unsigned stripe = render_part_stripe(rows, part.count);
    const unsigned stripes = (rows + stripe - 1) / stripe, mine = part.index - 1;
    RenderStripes r{mine * stripe, 0, stripe, part.count * stripe};
    // Also keeps the unsigned stripes - mine below from wrapping.
    if (mine >= stripes) return r;
    // 1000 rows in 2 parts make 67 stripes of 15: part 1 holds 34, or 510 rows less the 5 missing
    // from the last, part 2 holds 495.
    r.height = (stripes - mine + part.count - 1) / part.count * stripe;
    // The picture's last stripe may be short.
    if ((stripes - 1) % part.count == mine) r.height -= stripes * stripe - rows;
    return r;
}

std::string render_part_name(const std::string &out, const RenderPart &part) {
    return out + ".part-" + std::to_string(part.index) + "-of-" + std::to_string(part.count);
}

bool render_write_part(const RenderJob &job, const std::string &drawing, const std::string &out,
                       const RenderPart &part, const RenderProgress &progress, std::string &error) {
    const bool png = has_extension(out.c_str(), ".png");
    PartHeader h{part, render_part_stripes(static_cast<unsigned>(job.params.comp_y), part),
                 part_picture(job, png, drawing)};
    const std::string head = part_header(h);
    SafeFile file;
    std::uint64_t hash = bytes_hash(BYTES_HASH_START, head.data(), head.size());
    const std::size_t stride = render_row_stride(job);
    const bool ok = file.open(render_part_name(out, part)) &&
                    file.write(head.data(), head.size()) &&
                    render_stripes(
                        job, png, h.rows,
                        [&file, &hash, stride](const std::uint8_t *rows, unsigned count) {
                            hash = bytes_hash(hash, rows, count * stride);
                            return file.write(rows, count * stride);
                        },
                        progress);
    std::string trailer;
    bytes_put(trailer, hash, PART_TRAILER_BYTES);
    // commit comes last, so a failed render or write never replaces the file.
    if (!ok || !file.write(trailer.data(), trailer.size()) || !file.commit()) {
        error = file.error();
        return false;
    }
    return true;
}
