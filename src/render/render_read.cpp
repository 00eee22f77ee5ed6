/*
 * Loads the renderer's inputs from disk: a drawing, a location, a palette, and the colours of an
 * existing BMP. The first three go through one bounded reader that takes the whole file into
 * memory; a decoder then judges the bytes, and a failure becomes a message that starts with the
 * file's name or contains it. The BMP is handled apart: its head is read from the open stream, and
 * failure is a plain false with no message.
 */
#include "render/render_read.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "codec/bmpcheck.h"
#include "codec/lpfile.h"
#include "codec/numtext.h"
#include "deep/deep_zqd.h"
#include "render/render.h"

namespace {

// Indexed by the same k as the records, so the order must match theirs; used just for the error
// text, where k = 5 gives "record 6 (max_count)".
const char *const RECORD_KEYS[ZQ_RECORDS] = {"ca",        "cb",      "cx",     "cy",    "w",
                                             "max_count", "zq_flag", "comp_x", "comp_y"};

// Reads at most max bytes of a regular file. The type is checked before the open, since
// merely opening a device can act on it and a FIFO would wait for a writer.
bool read_file(const char *name, std::size_t max, std::vector<std::uint8_t> &data,
               std::string &error) {
    struct stat st;
    if (stat(name, &st) != 0) {
        error = std::string("cannot open file ") + name + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string("cannot open file ") + name + ": not a regular file";
        return false;
    }
    std::FILE *f = std::fopen(name, "rb");
    if (!f) {
        error = std::string("cannot open file ") + name + ": " + std::strerror(errno);
        return false;
    }
    // The buffer takes its full size before the read and shrinks to what arrived, so a short file
    // is no error here: callers judge the length.
    data.resize(max);
    std::size_t n = std::fread(data.data(), 1, max, f);
    bool failed = std::ferror(f);
    // Saved before fclose, which may change errno.
    int err = errno;
    std::fclose(f);
    if (failed) {
        error = std::string("cannot read file ") + name + ": " + std::strerror(err);
        return false;
    }
    data.resize(n);
    return true;
}

} // namespace

bool render_read_drawing(const char *name, ZqParams &p, std::string &error) {
    std::vector<std::uint8_t> data;
    // Bytes past the fixed size are never read, so a longer file is accepted on its first records.
    if (!read_file(name, ZQ_FILE_SIZE, data, error)) return false;
    if (data.size() < ZQ_FILE_SIZE) {
        error = std::string(name) + ": not a parameter file (" + std::to_string(data.size()) +
                " bytes, 720 expected)";
        return false;
    }
    for (std::size_t k = 0; k < ZQ_RECORDS; ++k) {
        const char *rec = reinterpret_cast<const char *>(data.data() + k * ZQ_RECORD);
        // Records go straight into p, so after a failure p may hold the earlier ones.
        if (!zq_scan_record(rec, ZQ_RECORD, static_cast<int>(k), p)) {
            error = std::string(name) + ": record " + std::to_string(k + 1) + " (" +
                    RECORD_KEYS[k] + ") cannot be read";
            return false;
        }
    }
    return true;
}

bool render_read_location(const char *name, ZqParams &p, DeepSpec &pic, int &colors,
                          std::string &error) {
    std::vector<std::uint8_t> data;
    // One byte over the limit is asked for, so that a file of exactly the limit passes while a
    // larger one shows itself without being read whole.
    if (!read_file(name, ZQD_MAX_BYTES + 1, data, error)) return false;
    if (data.size() > ZQD_MAX_BYTES) {
        error = std::string(name) + ": not a location file (larger than 1 MiB)";
        return false;
    }
    const std::string why =
        zqd_parse(std::string(data.begin(), data.end()), RENDER_MAX_SIZE, pic, colors);
    if (!why.empty()) {
        error = std::string(name) + ": " + why;
        return false;
    }
    const std::string *texts[] = {&pic.a, &pic.b, &pic.re, &pic.im, &pic.width};
    double *values[] = {&p.ca, &p.cb, &p.cx, &p.cy, &p.w};
    for (int k = 0; k < 5; ++k)
        scan_decimal(texts[k]->c_str(), texts[k]->size(), values[k]);
    // Keeps the low 16 bits: 40000 is stored as -25536 and reads back as 40000 through uint16_t,
    // but 70000 becomes 4464. The full limit stays in pic.
    p.max_count = static_cast<std::int16_t>(pic.max_count);
    p.zq_flag = static_cast<std::int16_t>(pic.zq_flag);
    p.comp_x = static_cast<std::int16_t>(pic.comp_x);
    p.comp_y = static_cast<std::int16_t>(pic.comp_y);
    return true;
}

bool render_read_palette(const char *name, PALETTEENTRY *entries, int *count, std::string &error) {
    std::vector<std::uint8_t> data;
    if (!read_file(name, lp_file_size(256), data, error)) return false;
    switch (lp_decode(data.data(), data.size(), entries, count)) {
    case LpStatus::Ok: return true;
    case LpStatus::Short: error = std::string(name) + ": palette file too short"; break;
    case LpStatus::BadVersion: error = std::string(name) + ": not a palette file"; break;
    case LpStatus::BadCount:
        error = std::string(name) + ": palette file with a count other than 16 or 256";
        break;
    }
    return false;
}

namespace {

// Counts the bytes the head reader consumes, which gives the offset where the pixel rows begin.
struct CountedFile {
    std::FILE *f;
    std::uint64_t taken = 0;
};

std::size_t read_counted(void *ctx, void *buf, std::size_t n) {
    auto *c = static_cast<CountedFile *>(ctx);
    const std::size_t got = std::fread(buf, 1, n, c->f);
    c->taken += got;
    return got;
}

} // namespace

bool render_read_companion(const char *name, int width, int height, PALETTEENTRY *entries,
                           int *count) {
    struct stat st;
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    CountedFile file{std::fopen(name, "rb")};
    if (!file.f) return false;
    BmpHead head;
    // The head is parsed into a local, so entries and count stay untouched until every check has
    // passed.
    const bool ok = bmp_read_head({read_counted, &file}, width, height, &head) == BmpOk;
    std::fclose(file.f);
    // Load also wants every row there.
    if (!ok || static_cast<std::uint64_t>(st.st_size) < file.taken + head.bit_size) return false;
    for (int i = 0; i < head.color_count; ++i)
        entries[i] = {head.colors[i].rgbRed, head.colors[i].rgbGreen, head.colors[i].rgbBlue, 0};
    *count = head.color_count;
    return true;
}
