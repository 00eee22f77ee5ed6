// The join: every part checked before a byte is written, then the rows streamed part after
// part into the picture's file (checksums checked on the way), then the parts removed.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "render/render_bmp.h"
#include "render/render_rows.h"
#include "render/render_file.h"
#include "render/render_part.h"
#include "render/render_bytes.h"
#include "render/render_part_format.h"
#include "render/render_png.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t CHUNK_BYTES = 1 << 20;

// A part file held open: its header and where its rows start.
struct Part {
    std::string name;
    int fd = -1;
    PartHeader head;
    std::string head_bytes;
    Part() = default;
    Part(const Part &) = delete;
    Part &operator=(const Part &) = delete;
    Part(Part &&o) noexcept
        : name(std::move(o.name)), fd(std::exchange(o.fd, -1)), head(std::move(o.head)),
          head_bytes(std::move(o.head_bytes)) {}
    ~Part() {
        if (fd >= 0) close(fd);
    }
};

// All of n bytes at offset, or false (a short file counts as failed with errno 0).
bool read_at(int fd, void *data, std::size_t n, off_t offset) {
    auto *p = static_cast<char *>(data);
    while (n > 0) {
        const ssize_t got = pread(fd, p, n, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = 0;
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// The number after prefix in name up to stop (digits only, no leading zero), or 0.
unsigned number_in(const std::string &s, std::size_t &at, char stop) {
    unsigned long v = 0;
    const std::size_t from = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && v <= RENDER_MAX_PARTS)
        v = v * 10 + static_cast<unsigned>(s[at++] - '0');
    const bool ok = at > from && s[from] != '0' && v <= RENDER_MAX_PARTS &&
                    (stop ? at < s.size() && s[at] == stop : at == s.size());
    return ok ? static_cast<unsigned>(v) : 0;
}

// The parts of out in its directory, by their count: name "OUT.part-I-of-M".
std::map<unsigned, std::vector<std::string>> parts_beside(const std::string &out,
                                                          std::string &error) {
    std::map<unsigned, std::vector<std::string>> found;
    const fs::path p(out);
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string prefix = p.filename().string() + ".part-";
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n.compare(0, prefix.size(), prefix) != 0) continue;
        std::size_t at = prefix.size();
        const unsigned i = number_in(n, at, '-');
        if (!i || n.compare(at, 4, "-of-") != 0) continue;
        at += 4;
        const unsigned m = number_in(n, at, 0);
        if (m && i <= m) found[m].push_back((dir / n).string());
    }
    if (ec) error = "cannot list " + dir.string() + ": " + ec.message();
    return found;
}

bool open_part(Part &part, std::string &error) {
    struct stat st;
    // The type is checked first: a FIFO would wait for a writer.
    if (stat(part.name.c_str(), &st) != 0) {
        error = "cannot open file " + part.name + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = part.name + ": not a regular file";
        return false;
    }
    part.fd = open(part.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (part.fd < 0) {
        error = "cannot open file " + part.name + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Reads and checks part (index of count) against the first part, whose job is job; the size
// of the file must be its header, band and checksum. Error names the part.
bool check_part(Part &part, const RenderPart &want, const Part *first, RenderJob &job, bool &png,
                std::string &error) {
    if (!open_part(part, error)) return false;
    const auto damaged = [&part, &error](const std::string &why) {
        error = part.name + " is damaged: " + why;
        return false;
    };
    std::uint8_t fixed[PART_FIXED_BYTES];
    if (!read_at(part.fd, fixed, sizeof fixed, 0)) return damaged("too short for a part file");
    const std::size_t head_bytes = part_header_bytes(fixed);
    if (!head_bytes) {
        error = part.name + ": not a part file";
        return false;
    }
    part.head_bytes.resize(head_bytes);
    if (!read_at(part.fd, part.head_bytes.data(), head_bytes, 0) ||
        part_read_header(part.head_bytes, part.head))
        return damaged("its header is cut short");
    const PartHeader &h = part.head;
    if (h.part.index != want.index || h.part.count != want.count)
        return damaged("it says it is part " + std::to_string(h.part.index) + " of " +
                       std::to_string(h.part.count));
    if (first && h.picture != first->head.picture) {
        error = part.name + " is a part of another picture than " + first->name;
        return false;
    }
    if (!first) {
        if (const char *why = part_job(h.picture, job, png)) return damaged(why);
    }
    const RenderBand band = render_part_band(static_cast<unsigned>(job.params.comp_y), want);
    if (h.band.first != band.first || h.band.height != band.height)
        return damaged("its rows are not those of its band");
    struct stat st;
    fstat(part.fd, &st);
    const std::uint64_t size =
        head_bytes + std::uint64_t{band.height} * render_row_stride(job) + PART_TRAILER_BYTES;
    if (static_cast<std::uint64_t>(st.st_size) != size)
        return damaged(std::to_string(st.st_size) + " bytes where " + std::to_string(size) +
                       " belong");
    return true;
}

// Streams the rows of every part to rows, each part's checksum checked at its end.
bool stream_parts(std::vector<Part> &parts, std::size_t stride, const RenderRows &rows,
                  const RenderProgress &progress, unsigned total, std::string &error) {
    const std::size_t per_chunk = std::max<std::size_t>(1, CHUNK_BYTES / stride);
    std::vector<std::uint8_t> chunk(per_chunk * stride);
    unsigned done = 0;
    for (Part &part : parts) {
        std::uint64_t hash =
            bytes_hash(BYTES_HASH_START, part.head_bytes.data(), part.head_bytes.size());
        off_t at = static_cast<off_t>(part.head_bytes.size());
        for (unsigned left = part.head.band.height; left > 0;) {
            const unsigned n = static_cast<unsigned>(std::min<std::size_t>(left, per_chunk));
            if (!read_at(part.fd, chunk.data(), n * stride, at)) {
                error = "cannot read file " + part.name + ": " +
                        (errno ? std::strerror(errno) : "it became shorter");
                return false;
            }
            hash = bytes_hash(hash, chunk.data(), n * stride);
            if (!rows(chunk.data(), n)) return false;
            at += static_cast<off_t>(n * stride);
            left -= n;
            done += n;
            if (progress) progress(done, total);
        }
        char trailer[PART_TRAILER_BYTES];
        ByteReader r{trailer, 0, sizeof trailer};
        r.ok = read_at(part.fd, trailer, sizeof trailer, at);
        if (r.get(PART_TRAILER_BYTES) != hash || !r.ok) {
            error = part.name + " is damaged: its checksum does not match its bytes";
            return false;
        }
    }
    return true;
}

} // namespace

bool render_join(const std::string &out, const RenderProgress &progress, std::string &error) {
    const std::map<unsigned, std::vector<std::string>> found = parts_beside(out, error);
    if (!error.empty()) return false;
    if (found.empty()) {
        error = "no parts of " + out + " (" + out + ".part-I-of-M) found";
        return false;
    }
    if (found.size() > 1) {
        error = "parts of " + out + " from different splits:";
        for (const auto &[count, names] : found)
            error += " " + names.front();
        return false;
    }
    const unsigned count = found.begin()->first;
    std::vector<Part> parts(count);
    std::string missing;
    for (unsigned i = 1; i <= count; ++i) {
        parts[i - 1].name = render_part_name(out, {i, count});
        if (!fs::exists(fs::symlink_status(parts[i - 1].name)))
            missing += (missing.empty() ? "" : ", ") + parts[i - 1].name;
    }
    if (!missing.empty()) {
        error = "parts of " + out + " missing: " + missing;
        return false;
    }
    RenderJob job;
    bool png = false;
    for (unsigned i = 1; i <= count; ++i)
        if (!check_part(parts[i - 1], {i, count}, i > 1 ? &parts[0] : nullptr, job, png, error))
            return false;
    if (png != has_extension(out.c_str(), ".png")) {
        error = parts[0].name + " is a part of a " + (png ? "PNG" : "BMP") + ", not of " + out;
        return false;
    }

    SafeFile file;
    if (!file.open(out)) {
        error = file.error();
        return false;
    }
    const std::size_t stride = render_row_stride(job);
    const unsigned total = static_cast<unsigned>(job.params.comp_y);
    const RenderSink sink = [&file](const std::uint8_t *d, std::size_t n) {
        return file.write(d, n);
    };
    const RenderRowSource source = [&](const RenderRows &rows) {
        return stream_parts(parts, stride, rows, progress, total, error);
    };
    const bool written =
        png ? render_png_from(job, sink, source) : render_bmp_from(job, sink, source);
    if (!written || !file.commit()) {
        if (error.empty()) error = file.error();
        return false;
    }
    for (Part &part : parts) {
        if (unlink(part.name.c_str()) != 0) {
            error = out + " is written, but its part " + part.name +
                    " cannot be removed: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}
