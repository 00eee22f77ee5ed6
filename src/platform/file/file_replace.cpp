#include "platform/file/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// As the kernel counts symbolic links before it gives up with ELOOP.
constexpr int max_link_hops = 40;

// The file a chain of symbolic links ends at (which need not exist yet).
std::optional<fs::path> follow_links(fs::path path, int *error) {
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return path;
            *error = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(st.st_mode)) return path;
        if (hops == max_link_hops) {
            *error = ELOOP;
            return std::nullopt;
        }
        std::error_code ec;
        const fs::path link = fs::read_symlink(path, ec);
        if (ec) {
            *error = ec.value();
            return std::nullopt;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
}

mode_t umask_default() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::optional<OpenFileEntry> begin_replace(const fs::path &target, int *error) {
    const std::optional<fs::path> file = follow_links(target, error);
    if (!file) return std::nullopt;

    mode_t permissions;
    struct stat st;
    if (stat(file->c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            *error = EISDIR;
            return std::nullopt;
        }
        if ((st.st_mode & 0222) == 0 || access(file->c_str(), W_OK) != 0) {
            *error = EACCES;
            return std::nullopt;
        }
        // Only the permission bits: a set-user-ID bit must not pass to new content.
        permissions = st.st_mode & 0777;
    } else if (errno == ENOENT) {
        permissions = umask_default();
    } else {
        *error = errno;
        return std::nullopt;
    }

    std::string temp = (file->parent_path() / ".quazel-XXXXXX").native();
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return std::nullopt;
    }
    if (fchmod(fd, permissions) != 0) {
        *error = errno;
        close(fd);
        unlink(temp.c_str());
        return std::nullopt;
    }
    OpenFileEntry entry;
    entry.fd = fd;
    entry.temp_path = std::move(temp);
    entry.target_path = file->native();
    return entry;
}

bool commit_replace(OpenFileEntry &entry) {
    bool ok = !entry.write_failed && fsync(entry.fd) == 0;
    if (close(entry.fd) != 0) ok = false;
    if (ok && std::rename(entry.temp_path.c_str(), entry.target_path.c_str()) != 0) ok = false;
    if (!ok) unlink(entry.temp_path.c_str());
    return ok;
}

void abandon_replace(OpenFileEntry &entry) {
    close(entry.fd);
    unlink(entry.temp_path.c_str());
}
