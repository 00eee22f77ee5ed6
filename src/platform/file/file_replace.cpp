#include "platform/file/file_replace.h"

#include "platform/file/file_faults.h"
#include "platform/file/path_resolve.h"
#include "platform/file/temp_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int name_tries = 100;

// A hidden name beside the target that is unlikely to exist: ".quazel-" and 8 letters.
std::string hidden_name(const fs::path &dir) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> letter(0, sizeof letters - 2);
    std::string leaf = ".quazel-";
    for (int k = 0; k < 8; ++k)
        leaf += letters[letter(pick)];
    return (dir / leaf).native();
}

// A fresh named temporary, created exclusively. mode is handed to the kernel, which takes
// the umask (or a default ACL) off it: no need to read the umask, which cannot be read
// without setting it for every thread at once. The name is in the signal handlers' table
// before the file exists, so no moment is left in which a signal would miss it.
int create_named(const fs::path &dir, mode_t mode, OpenFileEntry *entry, int *error) {
    for (int attempt = 0; attempt < name_tries; ++attempt) {
        entry->temp_path = hidden_name(dir);
        entry->temp_slot = temp_file_remember(entry->temp_path.c_str());
        const int fd = open(entry->temp_path.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        *error = errno;
        temp_file_forget(entry->temp_slot);
        entry->temp_path.clear();
        if (*error != EEXIST) break;
    }
    return -1;
}

// An unnamed file in dir, which no crash can leave behind; it is linked under a name only
// at the rename (through /proc, which an unprivileged process may link from). -1 with
// *error set, and EOPNOTSUPP where the filesystem or the system has no such files.
int create_unnamed(const fs::path &dir, mode_t mode, int *error) {
    if (named_temporaries_only.load() || access("/proc/self/fd", X_OK) != 0) {
        *error = EOPNOTSUPP;
        return -1;
    }
    const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) *error = errno == EISDIR || errno == EINVAL ? EOPNOTSUPP : errno;
    return fd;
}

// Links the unnamed temporary of entry under a fresh hidden name beside its target.
bool give_name(OpenFileEntry &entry, int *error) {
    const std::string self = "/proc/self/fd/" + std::to_string(entry.fd);
    const fs::path dir = fs::path(entry.target_path).parent_path();
    for (int attempt = 0; attempt < name_tries; ++attempt) {
        const std::string name = hidden_name(dir);
        const int slot = temp_file_remember(name.c_str());
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            entry.temp_path = name;
            entry.temp_slot = slot;
            return true;
        }
        *error = errno;
        temp_file_forget(slot);
        if (*error != EEXIST) break;
    }
    return false;
}

// Owner and group of the old file where the process may set them: both for the superuser,
// the group alone for its owner when the process belongs to that group.
void keep_owner(int fd, const struct stat &old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// Whether a file of the given owner may be renamed over in dir: in a sticky directory only
// by its owner, the directory's owner or the superuser.
bool may_replace_in(const fs::path &dir, uid_t file_owner) {
    struct stat d;
    if (stat(dir.c_str(), &d) != 0 || !(d.st_mode & S_ISVTX)) return true;
    const uid_t me = geteuid();
    return me == 0 || me == file_owner || me == d.st_uid;
}

void discard(OpenFileEntry &entry) {
    if (entry.fd >= 0) close(entry.fd);
    entry.fd = -1;
    if (!entry.temp_path.empty()) {
        unlink(entry.temp_path.c_str());
        temp_file_forget(entry.temp_slot);
        entry.temp_path.clear();
    }
}

// Everything before the rename: the data written in full and on the disk, the file closed
// and under its temporary name. Otherwise the temporary is gone.
bool make_ready(OpenFileEntry &entry, int *error) {
    bool ok = true;
    if (entry.write_failed) {
        *error = EIO;
        ok = false;
    } else if (fsync(entry.fd) != 0) {
        *error = errno;
        ok = false;
    } else if (entry.temp_path.empty() && !give_name(entry, error)) {
        ok = false;
    }
    if (close(entry.fd) != 0 && ok) {
        *error = errno;
        ok = false;
    }
    entry.fd = -1;
    if (!ok) discard(entry);
    return ok;
}

// rename(2) with the test hook's planted failure.
bool rename_file(const std::string &from, const std::string &to, int *error) {
    const int left = rename_failure_after.load();
    if (left == 0) {
        rename_failure_after.store(-1);
        *error = EACCES;
        return false;
    }
    if (left > 0) rename_failure_after.store(left - 1);
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *error = errno;
    return false;
}

// The temporary of a ready entry over its target; the temporary is gone either way.
bool put_in_place(OpenFileEntry &entry, int *error) {
    const bool ok = rename_file(entry.temp_path, entry.target_path, error);
    if (!ok) unlink(entry.temp_path.c_str());
    temp_file_forget(entry.temp_slot);
    entry.temp_path.clear();
    return ok;
}

// So that the renames survive a power cut. A filesystem that cannot sync a directory
// (EINVAL) has nothing to sync.
bool sync_directory(const fs::path &dir, int *error) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true; // a directory that may not be read: its writer's business
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    if (!ok) *error = errno;
    close(fd);
    return ok;
}

std::vector<fs::path> directories_of(const OpenFileEntry &a, const OpenFileEntry &b) {
    std::vector<fs::path> dirs{fs::path(a.target_path).parent_path()};
    const fs::path other = fs::path(b.target_path).parent_path();
    if (other != dirs[0]) dirs.push_back(other);
    return dirs;
}

// Exclusive advisory locks on the directories of a pair, so that the program and the renderer
// put one pair in place one at a time. Taken in the order of the directories' identities, so
// two writers locking the same two never wait for each other. A directory that may not be
// read (and so not locked) goes unlocked.
class DirectoryLocks {
  public:
    explicit DirectoryLocks(const std::vector<fs::path> &dirs) {
        std::vector<std::pair<std::pair<dev_t, ino_t>, int>> opened;
        for (const fs::path &dir : dirs) {
            const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st;
            if (fd < 0) continue;
            if (fstat(fd, &st) != 0) {
                close(fd);
                continue;
            }
            opened.push_back({{st.st_dev, st.st_ino}, fd});
        }
        std::sort(opened.begin(), opened.end());
        for (std::size_t i = 0; i < opened.size(); ++i) {
            if (i > 0 && opened[i].first == opened[i - 1].first) {
                close(opened[i].second);
                continue;
            }
            while (flock(opened[i].second, LOCK_EX) != 0 && errno == EINTR) {
            }
            fds_.push_back(opened[i].second);
        }
    }
    ~DirectoryLocks() {
        for (auto it = fds_.rbegin(); it != fds_.rend(); ++it)
            close(*it); // closing releases the lock
    }
    DirectoryLocks(const DirectoryLocks &) = delete;
    DirectoryLocks &operator=(const DirectoryLocks &) = delete;

  private:
    std::vector<int> fds_;
};

// The old first target kept under a hidden name while the pair goes in: a second link where
// the filesystem has them, else the file itself moved aside. Empty when there is none.
std::optional<std::string> keep_old(const std::string &target, int *error) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::string();
        *error = errno;
        return std::nullopt;
    }
    const fs::path dir = fs::path(target).parent_path();
    for (int attempt = 0; attempt < name_tries; ++attempt) {
        const std::string name = hidden_name(dir);
        if (link(target.c_str(), name.c_str()) == 0) return name;
        if (errno == EEXIST) continue;
        if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) break;
        if (std::rename(target.c_str(), name.c_str()) == 0) return name;
        break;
    }
    *error = errno;
    return std::nullopt;
}

// The two renames of a pair, with the old first target put back when the second fails.
// 0, or which of the two failed.
int rename_pair(OpenFileEntry &first, OpenFileEntry &second, int *error) {
    const std::optional<std::string> old = keep_old(first.target_path, error);
    if (!old) {
        discard(first);
        discard(second);
        return 1;
    }
    const auto put_back = [&] {
        if (old->empty())
            unlink(first.target_path.c_str());
        else
            std::rename(old->c_str(), first.target_path.c_str());
    };
    if (!put_in_place(first, error)) {
        discard(second);
        // After a move aside the target is missing; after a second link it is untouched.
        struct stat st;
        if (!old->empty() && lstat(first.target_path.c_str(), &st) != 0)
            put_back();
        else if (!old->empty())
            unlink(old->c_str());
        return 1;
    }
    if (const int ms = pause_between_pair_renames.load(); ms > 0) usleep(1000u * ms);
    if (!put_in_place(second, error)) {
        put_back();
        return 2;
    }
    if (!old->empty()) unlink(old->c_str());
    return 0;
}

} // namespace

std::optional<OpenFileEntry> begin_replace(const fs::path &target, int *error) {
    const std::optional<fs::path> file = resolve_links(target, error);
    if (!file) return std::nullopt;
    const fs::path dir = file->parent_path();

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
        if (!may_replace_in(dir, st.st_uid)) {
            *error = EPERM;
            return std::nullopt;
        }
        exists = true;
    } else if (errno != ENOENT) {
        *error = errno;
        return std::nullopt;
    }

    OpenFileEntry entry;
    // Private until it has the old file's owner and bits, so no one else can open it early.
    const mode_t mode = exists ? 0600 : 0666;
    entry.fd = create_unnamed(dir, mode, error);
    if (entry.fd < 0 && *error == EOPNOTSUPP) entry.fd = create_named(dir, mode, &entry, error);
    if (entry.fd < 0) return std::nullopt;
    if (exists) {
        keep_owner(entry.fd, st);
        // Only the permission bits: a set-user-ID bit must not pass to new content.
        if (fchmod(entry.fd, st.st_mode & 0777) != 0) {
            *error = errno;
            discard(entry);
            return std::nullopt;
        }
    }
    entry.target_path = file->native();
    return entry;
}

bool commit_replace(OpenFileEntry &entry, int *error) {
    return make_ready(entry, error) && put_in_place(entry, error) &&
           sync_directory(fs::path(entry.target_path).parent_path(), error);
}

int commit_replace_pair(OpenFileEntry &first, OpenFileEntry &second, int *error) {
    if (!make_ready(first, error)) {
        discard(second);
        return 1;
    }
    if (!make_ready(second, error)) {
        discard(first);
        return 2;
    }
    const std::vector<fs::path> dirs = directories_of(first, second);
    int failed;
    {
        const DirectoryLocks locks(dirs);
        temp_files_hold();
        failed = rename_pair(first, second, error);
        temp_files_release();
    }
    for (const fs::path &dir : dirs)
        if (failed == 0 && !sync_directory(dir, error)) failed = 2;
    return failed;
}

void abandon_replace(OpenFileEntry &entry) {
    discard(entry);
}
