#include "platform/file/file_replace.h"

#include "platform/file/path_resolve.h"
#include "platform/file/temp_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int name_tries = 100;

// A fresh hidden name beside the target, created exclusively. mode is handed to the kernel,
// which takes the umask (or a default ACL) off it: no need to read the umask, which cannot
// be read without setting it for every thread at once. The name is in the signal handlers'
// table before the file exists, so no moment is left in which a signal would miss it.
int create_temp(const fs::path &dir, mode_t mode, std::string *name, int *slot, int *error) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<int> letter(0, sizeof letters - 2);
    for (int attempt = 0; attempt < name_tries; ++attempt) {
        std::string leaf = ".quazel-";
        for (int k = 0; k < 8; ++k)
            leaf += letters[letter(pick)];
        *name = (dir / leaf).native();
        *slot = temp_file_remember(name->c_str());
        const int fd =
            open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        *error = errno;
        temp_file_forget(*slot);
        if (*error != EEXIST) break;
    }
    return -1;
}

// Owner and group of the old file where the process may set them: both for the superuser,
// the group alone for its owner when the process belongs to that group.
void keep_owner(int fd, const struct stat &old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

void drop_temp(OpenFileEntry &entry) {
    unlink(entry.temp_path.c_str());
    temp_file_forget(entry.temp_slot);
}

} // namespace

std::optional<OpenFileEntry> begin_replace(const fs::path &target, int *error) {
    const std::optional<fs::path> file = resolve_links(target, error);
    if (!file) return std::nullopt;

    struct stat st;
    bool exists = false;
    if (lstat(file->c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            *error = EISDIR;
            return std::nullopt;
        }
        if ((st.st_mode & 0222) == 0 || access(file->c_str(), W_OK) != 0) {
            *error = EACCES;
            return std::nullopt;
        }
        exists = true;
    } else if (errno != ENOENT) {
        *error = errno;
        return std::nullopt;
    }

    OpenFileEntry entry;
    // Private until it has the old file's owner and bits, so no one else can open it early.
    entry.fd = create_temp(file->parent_path(), exists ? 0600 : 0666, &entry.temp_path,
                           &entry.temp_slot, error);
    if (entry.fd < 0) return std::nullopt;
    if (exists) {
        keep_owner(entry.fd, st);
        // Only the permission bits: a set-user-ID bit must not pass to new content.
        if (fchmod(entry.fd, st.st_mode & 0777) != 0) {
            *error = errno;
            close(entry.fd);
            drop_temp(entry);
            return std::nullopt;
        }
    }
    entry.target_path = file->native();
    return entry;
}

bool commit_replace(OpenFileEntry &entry) {
    bool ok = !entry.write_failed && fsync(entry.fd) == 0;
    if (close(entry.fd) != 0) ok = false;
    if (ok && std::rename(entry.temp_path.c_str(), entry.target_path.c_str()) != 0) ok = false;
    if (ok)
        temp_file_forget(entry.temp_slot);
    else
        drop_temp(entry);
    return ok;
}

void abandon_replace(OpenFileEntry &entry) {
    close(entry.fd);
    drop_temp(entry);
}
