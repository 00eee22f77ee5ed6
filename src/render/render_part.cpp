#include "render/render_part.h"

#include "render/render_file.h"
#include "render/render_rows.h"
#include "render/render_bytes.h"
#include "render/render_part_format.h"

bool render_part_has_frame(const RenderPart &part, long k) {
    return part.count == 0 || (k - 1) % part.count == part.index - 1;
}

RenderBand render_part_band(unsigned rows, const RenderPart &part) {
    const auto at = [rows, &part](unsigned i) {
        return static_cast<unsigned>(std::uint64_t{rows} * i / part.count);
    };
    return {at(part.index - 1), at(part.index) - at(part.index - 1)};
}

std::string render_part_name(const std::string &out, const RenderPart &part) {
    return out + ".part-" + std::to_string(part.index) + "-of-" + std::to_string(part.count);
}

bool render_write_part(const RenderJob &job, const std::string &drawing, const std::string &out,
                       const RenderPart &part, const RenderProgress &progress, std::string &error) {
    const bool png = has_extension(out.c_str(), ".png");
    PartHeader h{part, render_part_band(static_cast<unsigned>(job.params.comp_y), part),
                 part_picture(job, png, drawing)};
    const std::string head = part_header(h);
    SafeFile file;
    std::uint64_t hash = bytes_hash(BYTES_HASH_START, head.data(), head.size());
    const std::size_t stride = render_row_stride(job);
    const bool ok = file.open(render_part_name(out, part)) &&
                    file.write(head.data(), head.size()) &&
                    render_band(
                        job, png, h.band.first, h.band.height,
                        [&file, &hash, stride](const std::uint8_t *rows, unsigned count) {
                            hash = bytes_hash(hash, rows, count * stride);
                            return file.write(rows, count * stride);
                        },
                        progress);
    std::string trailer;
    bytes_put(trailer, hash, PART_TRAILER_BYTES);
    if (!ok || !file.write(trailer.data(), trailer.size()) || !file.commit()) {
        error = file.error();
        return false;
    }
    return true;
}
