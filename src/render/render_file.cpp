#include "render/render_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t BUFFER_BYTES = 1 << 20;
constexpr int TEMP_ATTEMPTS = 100;

std::string resolve_link(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char real[PATH_MAX];
    // A dangling link is replaced like a missing file.
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

} // namespace

SafeFile::~SafeFile() {
    discard();
}

bool SafeFile::fail(const char *what, int err) {
    error_ = std::string(what) + " " + name_ + ": " + std::strerror(err);
    discard();
    return false;
}

void SafeFile::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty() && !committed_) unlink(temp_.c_str());
    temp_.clear();
}

bool SafeFile::open(const std::string &target) {
    discard();
    committed_ = false;
    error_.clear();
    name_ = target;
    target_ = resolve_link(target);
    buffer_.clear();
    buffer_.reserve(BUFFER_BYTES);

    struct stat st;
    bool exists = stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fail("cannot create file", EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        return fd_ >= 0 || fail("cannot open file", errno);
    }
    if (exists) {
        // Renaming would replace a file that its permissions protect from writing.
        int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) return fail("cannot create file", errno);
        close(probe);
    }
    for (int n = 0; n < TEMP_ATTEMPTS && fd_ < 0; ++n) {
        temp_ = target_;
        if (n > 0)
            temp_.append(".")
                .append(std::to_string(getpid()))
                .append("-")
                .append(std::to_string(n));
        temp_.append(".tmp");
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        int err = errno;
        temp_.clear();
        return fail("cannot create file", err);
    }
    // Best effort: the new file keeps the old one's permissions.
    if (exists) (void)fchmod(fd_, st.st_mode & 07777);
    return true;
}

bool SafeFile::flush() {
    const char *p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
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
    if (!temp_.empty() && fsync(fd_) != 0) return fail("cannot write file", errno);
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) return fail("cannot write file", errno);
    if (!temp_.empty() && rename(temp_.c_str(), target_.c_str()) != 0)
        return fail("cannot replace file", errno);
    committed_ = true;
    temp_.clear();
    return true;
}
