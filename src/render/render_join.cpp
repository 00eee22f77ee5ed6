// The join: every part checked before a byte is written, then the picture's rows streamed in
// order, stripe after stripe from part after part (checksums checked on the way), then the
// parts removed.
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

// A part as checked: where its next stripe starts and the checksum of its bytes up to there.
// No file is held open between stripes, so a join of many parts needs no more descriptors.
struct Part {
    std::string name;
    RenderStripes rows{};
    unsigned left = 0; // rows still to take
    off_t at = 0;
    std::uint64_t hash = 0;
    dev_t dev = 0; // the file checked, the one its stripes are read from
    ino_t ino = 0;
};

struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() {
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

bool open_part(const std::string &name, Fd &fd, std::string &error) {
    struct stat st;
    // The type is checked first: a FIFO would wait for a writer.
    if (stat(name.c_str(), &st) != 0) {
        error = "cannot open file " + name + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = name + ": not a regular file";
        return false;
    }
    fd.fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd.fd < 0) {
        error = "cannot open file " + name + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Whether the checksum at part.at is that of the part's bytes before it; error names the part
// when not.
bool checksum_matches(const Fd &fd, const Part &part, std::string &error) {
    char trailer[PART_TRAILER_BYTES];
    ByteReader r{trailer, 0, sizeof trailer};
    r.ok = read_at(fd.fd, trailer, sizeof trailer, part.at);
    if (r.get(PART_TRAILER_BYTES) != part.hash || !r.ok) {
        error = part.name + " is damaged: its checksum does not match its bytes";
        return false;
    }
    return true;
}

// Reads and checks part (index of count) against the first part's picture (empty for the
// first, which fills it and job); the size of the file must be its header, rows and checksum.
// Error names the part.
bool check_part(Part &part, const RenderPart &want, const std::string &first, std::string &picture,
                RenderJob &job, bool &png, std::string &error) {
    Fd fd;
    if (!open_part(part.name, fd, error)) return false;
    const auto damaged = [&part, &error](const std::string &why) {
        error = part.name + " is damaged: " + why;
        return false;
    };
    std::uint8_t fixed[PART_FIXED_BYTES];
    if (!read_at(fd.fd, fixed, sizeof fixed, 0)) return damaged("too short for a part file");
    const std::size_t head_bytes = part_header_bytes(fixed);
    if (!head_bytes) {
        error = part.name + (std::memcmp(fixed, PART_MAGIC, PART_KIND_BYTES) == 0
                                 ? ": a part file of another version of quazel-render"
                                 : ": not a part file");
        return false;
    }
    std::string head_bytes_read(head_bytes, '\0');
    PartHeader h;
    if (!read_at(fd.fd, head_bytes_read.data(), head_bytes, 0) ||
        part_read_header(head_bytes_read, h))
        return damaged("its header is cut short");
    if (h.part.index != want.index || h.part.count != want.count)
        return damaged("it says it is part " + std::to_string(h.part.index) + " of " +
                       std::to_string(h.part.count));
    if (picture.empty()) {
        if (const char *why = part_job(h.picture, job, png)) return damaged(why);
        picture = std::move(h.picture);
    } else if (h.picture != picture) {
        error = part.name + " is a part of another picture than " + first;
        return false;
    }
    part.rows = render_part_stripes(static_cast<unsigned>(job.params.comp_y), want);
    if (h.rows.stripe != part.rows.stripe || h.rows.height != part.rows.height)
        return damaged("its rows are not those of its stripes");
    struct stat st;
    fstat(fd.fd, &st);
    const std::uint64_t size =
        head_bytes + std::uint64_t{part.rows.height} * render_row_stride(job) + PART_TRAILER_BYTES;
    if (static_cast<std::uint64_t>(st.st_size) != size)
        return damaged(std::to_string(st.st_size) + " bytes where " + std::to_string(size) +
                       " belong");
    part.left = part.rows.height;
    part.at = static_cast<off_t>(head_bytes);
    part.hash = bytes_hash(BYTES_HASH_START, head_bytes_read.data(), head_bytes);
    part.dev = st.st_dev;
    part.ino = st.st_ino;
    // A part with no rows has nothing more to stream: its checksum is checked here.
    return part.left > 0 || checksum_matches(fd, part, error);
}

// Streams the picture's rows to rows in order, each stripe from its part, each part's checksum
// checked at its end. Memory is one stripe.
bool stream_parts(std::vector<Part> &parts, std::size_t stride, const RenderRows &rows,
                  const RenderProgress &progress, unsigned total, std::string &error) {
    const unsigned stripe = parts.front().rows.stripe;
    std::vector<std::uint8_t> buffer(stripe * stride);
    for (unsigned done = 0, s = 0; done < total; ++s) {
        Part &part = parts[s % parts.size()];
        const unsigned n = std::min(stripe, part.left);
        Fd fd;
        if (!open_part(part.name, fd, error)) return false;
        struct stat st;
        if (fstat(fd.fd, &st) != 0 || st.st_dev != part.dev || st.st_ino != part.ino) {
            error = part.name + " was replaced while it was joined";
            return false;
        }
        if (!read_at(fd.fd, buffer.data(), n * stride, part.at)) {
            error = "cannot read file " + part.name + ": " +
                    (errno ? std::strerror(errno) : "it became shorter");
            return false;
        }
        part.hash = bytes_hash(part.hash, buffer.data(), n * stride);
        part.at += static_cast<off_t>(n * stride);
        part.left -= n;
        if (part.left == 0 && !checksum_matches(fd, part, error)) return false;
        if (!rows(buffer.data(), n)) return false;
        done += n;
        if (progress) progress(done, total);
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
    std::string picture;
    for (unsigned i = 1; i <= count; ++i)
        if (!check_part(parts[i - 1], {i, count}, parts[0].name, picture, job, png, error))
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
