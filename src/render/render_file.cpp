/*
 * Collects output in a buffer and passes it to a descriptor that belongs either to a replacement
 * file or, for a device or pipe, to the target itself. The order is open, any number of writes,
 * then commit; open first drops whatever an earlier use left uncommitted. A failing step records
 * its message and discards the output, after which write and commit return false until the next
 * successful open. The free functions at the end judge names by their extension alone.
 */
#include "render/render_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file/file_replace.h"
#include "platform/file/path_resolve.h"

namespace {
constexpr std::size_t BUFFER_BYTES = 1 << 20;
}

SafeFile::~SafeFile() {
    discard();
}

bool SafeFile::fail(const char *what, int err) {
    error_ = std::string(what) + " " + name_ + ": " + file_error_text(err);
    discard();
    return false;
}

void SafeFile::discard() {
    // fd_ is a copy of the descriptor in replace_, so just one of these branches may dispose of
    // it.
    if (replace_)
        abandon_replace(*replace_);
    else if (fd_ >= 0)
        close(fd_);
    replace_.reset();
    fd_ = -1;
}

bool SafeFile::open(const std::string &target) {
    discard();
    error_.clear();
    name_ = target;
    buffer_.clear();
    buffer_.reserve(BUFFER_BYTES);

    // A device or pipe has nothing to lose and cannot be renamed over: written in place.
    // The links on the way are held to the same rule as for a file; the kernel follows the
    // rest (such as /dev/stdout, which ends in a pipe that has no name).
    int err = 0;
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        if (!resolve_links(target, &err) && err == ERROR_UNSAFE_LINK)
            return fail("cannot open file", err);
        fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        return fd_ >= 0 || fail("cannot open file", errno);
    }
    replace_ = begin_replace(target, &err);
    if (!replace_) return fail("cannot create file", err);
    fd_ = replace_->fd;
    return true;
}

bool SafeFile::flush() {
    const char *p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        // A write may take fewer bytes than asked, and the loop then goes on from p. A result of 0
        // sets no errno, so it is reported as EIO.
        if (n <= 0) return fail("cannot write file", n < 0 ? errno : EIO);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return true;
}

bool SafeFile::write(const void *data, std::size_t size) {
    if (fd_ < 0) return false;
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        // The buffer is never full here, so n is at least 1. With 1.5 MiB and an empty buffer,
        // 1048576 bytes are copied and flushed, then 524288 wait for commit.
        std::size_t n = std::min(size, BUFFER_BYTES - buffer_.size());
        buffer_.insert(buffer_.end(), p, p + n);
        p += n;
        size -= n;
        if (buffer_.size() == BUFFER_BYTES && !flush()) return false;
    }
    return true;
}

bool SafeFile::commit() {
    if (fd_ < 0 || !flush()) return false;
    if (replace_) {
        bool ok = commit_replace(*replace_);
        // Saved before the cleanup can change errno. replace_ and fd_ are cleared before fail,
        // whose discard would otherwise abandon an entry already committed.
        int err = errno;
        replace_.reset();
        fd_ = -1;
        return ok || fail("cannot write file", err ? err : EIO);
    }
    int fd = fd_;
    // Cleared before close, so that the discard in fail does not close the same number again.
    fd_ = -1;
    return close(fd) == 0 || fail("cannot write file", errno);
}

bool has_extension(const char *name, const char *ext) {
    const std::size_t n = std::strlen(name);
    // Setting bit 0x20 lowers an ASCII letter: 'B' (0x42) becomes 'b' (0x62). The length test
    // keeps n - 4 from wrapping.
    return n >= 4 && name[n - 4] == '.' && (name[n - 3] | 0x20) == ext[1] &&
           (name[n - 2] | 0x20) == ext[2] && (name[n - 1] | 0x20) == ext[3];
}

std::size_t extension_at(const std::string &name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    // A dot in a folder name does not count: for a.b/c, base is 4 and dot is 1, so the result is
    // the size, 5.
    return dot != std::string::npos && dot >= base ? dot : name.size();
}

bool has_other_extension(const std::string &name, const char *a, const char *b) {
    const std::size_t at = extension_at(name);
    if (at == name.size()) return false;
    const char *ext = name.c_str() + at;
    return strcasecmp(ext, a) != 0 && strcasecmp(ext, b) != 0;
}

bool render_is_picture_name(const char *name) {
    return has_extension(name, ".bmp") || has_extension(name, ".png");
}
