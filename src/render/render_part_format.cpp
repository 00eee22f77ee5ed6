/*
 * Converts between a render job and the bytes that describe it in a part file. part_picture and
 * part_job mirror each other, as do part_header and part_read_header: a field added, moved or
 * resized in one must change in the other. A reader first gets the header's length from
 * part_header_bytes, then passes the whole header to part_read_header and its picture to part_job.
 */
#include "render/render_part_format.h"

#include <cstring>

#include "render/render_bytes.h"

std::string part_picture(const RenderJob &job, bool png, const std::string &drawing) {
    const ZqParams &p = job.params;
    std::string s;
    bytes_put(s, png ? 1 : 0, 1);
    for (double v : {p.ca, p.cb, p.cx, p.cy, p.w})
        bytes_put_f64(s, v);
    for (std::int16_t v : {p.max_count, p.zq_flag, p.comp_x, p.comp_y})
        bytes_put(s, static_cast<std::uint16_t>(v), 2);
    bytes_put(s, static_cast<std::uint16_t>(job.color_flag), 2);
    bytes_put(s, job.ndp ? 1 : 0, 1);
    // A flag of its own, because 0 is a possible limit and could not stand for "none".
    bytes_put(s, job.deep_limit ? 1 : 0, 1);
    bytes_put(s, job.deep_limit.value_or(0), 4);
    for (int i = 0; i < job.color_flag; ++i) {
        const PALETTEENTRY &e = job.palette[i];
        // peFlags is widened to unsigned before the shift, as a value of 128 or more would
        // overflow an int.
        bytes_put(s,
                  e.peRed | e.peGreen << 8 | e.peBlue << 16 |
                      static_cast<std::uint32_t>(e.peFlags) << 24,
                  4);
    }
    bytes_put_text(s, drawing);
    return s;
}

// Returns nullptr on success. On a message job may be partly overwritten, while png is still
// untouched.
const char *part_job(const std::string &picture, RenderJob &job, bool &png) {
    ByteReader r{picture.data(), 0, picture.size()};
    const std::uint64_t format = r.get(1);
    ZqParams &p = job.params;
    for (double *v : {&p.ca, &p.cb, &p.cx, &p.cy, &p.w})
        *v = r.get_f64();
    for (std::int16_t *v : {&p.max_count, &p.zq_flag, &p.comp_x, &p.comp_y})
        *v = r.get_i16();
    job.color_flag = static_cast<int>(r.get(2));
    const std::uint64_t ndp = r.get(1), deep = r.get(1);
    const std::uint32_t deep_limit = static_cast<std::uint32_t>(r.get(4));
    if (!r.ok || format > 1 || ndp > 1 || deep > 1) return "not a part file";
    // Has to precede the palette loop, which uses this count as its bound.
    if (job.color_flag != 16 && job.color_flag != 256) return "a colour count other than 16 or 256";
    // Sizes are read as signed 16-bit numbers, so a stored 40000 arrives negative and is refused
    // here.
    if (p.comp_x < 1 || p.comp_y < 1) return "a picture size below 1";
    for (int i = 0; i < job.color_flag; ++i) {
        const std::uint64_t v = r.get(4);
        job.palette[i] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8),
                          static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
    }
    // Read only to move past the drawing's text, so that the next test can refuse leftover bytes.
    r.get_text();
    if (!r.ok || r.at != picture.size()) return "not a part file";
    png = format == 1;
    job.ndp = ndp == 1;
    // job may hold a limit from earlier use.
    job.deep_limit.reset();
    if (deep) job.deep_limit = deep_limit;
    return nullptr;
}

std::string part_header(const PartHeader &h) {
    std::string s(PART_MAGIC, PART_MAGIC_BYTES);
    bytes_put(s, PART_FIXED_BYTES + h.picture.size(), 4);
    for (unsigned v : {h.part.index, h.part.count, h.rows.stripe, h.rows.height})
        bytes_put(s, v, 4);
    bytes_put_text(s, h.picture);
    return s;
}

// fixed must hold the magic and the 4 length bytes after it. 0 means no acceptable header; the
// bounds keep a damaged length from being used.
std::size_t part_header_bytes(const std::uint8_t *fixed) {
    if (std::memcmp(fixed, PART_MAGIC, PART_MAGIC_BYTES) != 0) return 0;
    ByteReader r{reinterpret_cast<const char *>(fixed), PART_MAGIC_BYTES, PART_MAGIC_BYTES + 4};
    const std::size_t n = r.get(4);
    return n >= PART_FIXED_BYTES && n <= PART_MAX_HEADER ? n : 0;
}

const char *part_read_header(const std::string &bytes, PartHeader &h) {
    // Starts behind the magic and length, which part_header_bytes checks.
    ByteReader r{bytes.data(), PART_MAGIC_BYTES + 4, bytes.size()};
    h.part.index = static_cast<unsigned>(r.get(4));
    h.part.count = static_cast<unsigned>(r.get(4));
    h.rows.stripe = static_cast<unsigned>(r.get(4));
    h.rows.height = static_cast<unsigned>(r.get(4));
    // first and every are not stored but derived: part 2 of 3 with stripe 10 starts at row 10 and
    // repeats every 30.
    h.rows.first = (h.part.index - 1) * h.rows.stripe;
    h.rows.every = h.part.count * h.rows.stripe;
    h.picture = r.get_text();
    return r.ok && r.at == bytes.size() ? nullptr : "not a part file";
}
