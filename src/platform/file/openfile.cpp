#include "platform/classic_user.h"

#include "platform/file/file_replace.h"
#include "platform/file/file_table.h"
#include "platform/file/name_match.h"
#include "platform/file/path_resolve.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr UINT access_mask = 0x0003;
constexpr UINT known_modes = access_mask | OF_CREATE | OF_EXIST | OF_REOPEN;

// Where a name leads: the directory part made absolute and free of links (followed as the
// protected-links rule allows), the last part as written or, when that does not exist, as
// the one entry differing only in case spells it.
struct Location {
    fs::path path;
    bool exists = false;
};

// The one entry of dir whose name differs from leaf only in letter case. With none the name
// is new; with several the spelling cannot be guessed and the name is refused.
std::optional<std::string> unique_case_variant(const fs::path &dir, const std::string &leaf,
                                               bool *ambiguous) {
    std::optional<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; it != end; it.increment(ec)) {
        const std::string name = it->path().filename();
        if (!names_equal_folded(name, leaf)) continue;
        if (found) {
            *ambiguous = true;
            return std::nullopt;
        }
        found = name;
    }
    if (ec) return std::nullopt;
    return found;
}

std::optional<Location> locate(const std::string &name, int *error) {
    const fs::path given(name);
    const fs::path leaf = given.filename();
    if (leaf.empty() || leaf == "." || leaf == "..") {
        *error = name.empty() ? ENOENT : EISDIR;
        return std::nullopt;
    }
    const fs::path parent = given.parent_path();
    const std::optional<fs::path> dir =
        resolve_links(parent.empty() ? fs::path(".") : parent, error);
    if (!dir) return std::nullopt;
    struct stat st;
    if (stat(dir->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = ENOTDIR;
        return std::nullopt;
    }
    Location where{*dir / leaf};
    if (lstat(where.path.c_str(), &st) == 0) {
        where.exists = true;
        return where;
    }
    if (errno != ENOENT) {
        *error = errno;
        return std::nullopt;
    }
    bool ambiguous = false;
    if (const auto variant = unique_case_variant(*dir, leaf.native(), &ambiguous)) {
        where.path = *dir / *variant;
        where.exists = true;
    } else if (ambiguous) {
        *error = ENOENT;
        return std::nullopt;
    }
    return where;
}

// Opens an existing regular file in place. Its type is checked before the open, since
// merely opening a device can act on it; the open itself follows no further link and does
// not wait (a FIFO put there meanwhile), and must reach the very file that was checked.
int open_existing(const fs::path &name, UINT access, int *error) {
    const std::optional<fs::path> path = resolve_links(name, error);
    if (!path) return -1;
    struct stat before;
    if (lstat(path->c_str(), &before) != 0) {
        *error = errno;
        return -1;
    }
    if (!S_ISREG(before.st_mode)) {
        *error = EISDIR;
        return -1;
    }
    const int flags = access == OF_READ ? O_RDONLY : access == OF_WRITE ? O_WRONLY : O_RDWR;
    const int fd = open(path->c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev ||
        st.st_ino != before.st_ino) {
        *error = EISDIR;
    } else if (access != OF_READ && (st.st_mode & 0222) == 0) {
        // Read-only by its bits, whoever asks: the program never writes a file so marked.
        *error = EACCES;
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

HFILE open_located(const Location &where, UINT mode, int *error) {
    const UINT access = mode & access_mask;
    if (mode & OF_CREATE) {
        std::optional<OpenFileEntry> entry = begin_replace(where.path, error);
        if (!entry) return HFILE_ERROR;
        // A test must not empty the file, so the replacement is only tried, never made.
        if (mode & OF_EXIST) {
            abandon_replace(*entry);
            return file_table_spend_handle();
        }
        const HFILE h = file_table_insert(*entry);
        if (h == HFILE_ERROR) {
            abandon_replace(*entry);
            *error = EMFILE;
        }
        return h;
    }
    if (!where.exists) {
        *error = ENOENT;
        return HFILE_ERROR;
    }
    const int fd = open_existing(where.path, access, error);
    if (fd < 0) return HFILE_ERROR;
    if (mode & OF_EXIST) {
        close(fd);
        return file_table_spend_handle();
    }
    OpenFileEntry entry;
    entry.fd = fd;
    const HFILE h = file_table_insert(std::move(entry));
    if (h == HFILE_ERROR) {
        close(fd);
        *error = EMFILE;
    }
    return h;
}

} // namespace

HFILE OpenFile(LPCSTR name, OFSTRUCT *of, UINT mode) {
    if (!of) return HFILE_ERROR;
    std::string text;
    if (mode & OF_REOPEN) {
        if (std::memchr(of->szPathName, '\0', sizeof of->szPathName)) text = of->szPathName;
    } else if (name) {
        text = name;
    }
    of->cBytes = sizeof(OFSTRUCT);
    of->fFixedDisk = 1;
    of->nErrCode = 0;
    // Cleared first: a later reopen must never find the path of an earlier file here.
    of->szPathName[0] = '\0';

    int error = EINVAL;
    HFILE h = HFILE_ERROR;
    if ((mode & ~known_modes) == 0 && (mode & access_mask) != access_mask) {
        if (const std::optional<Location> where = locate(text, &error)) {
            // The path is recorded even when the open fails, so that a create through the
            // record after a failed test makes the file the name meant. Never truncated.
            const std::string &full = where->path.native();
            if (full.size() < sizeof of->szPathName) {
                std::memcpy(of->szPathName, full.c_str(), full.size() + 1);
                h = open_located(*where, mode, &error);
            } else {
                error = ENAMETOOLONG;
            }
        }
    }
    if (h == HFILE_ERROR) of->nErrCode = static_cast<WORD>(error);
    return h;
}

BOOL IsSameFile(LPCSTR a, LPCSTR b) {
    int error = 0;
    const std::optional<Location> x = locate(a ? a : "", &error), y = locate(b ? b : "", &error);
    if (!x || !y) return FALSE;
    if (x->path.parent_path() == y->path.parent_path() &&
        names_equal_folded(x->path.filename().native(), y->path.filename().native()))
        return TRUE;
    struct stat sx, sy;
    return stat(x->path.c_str(), &sx) == 0 && stat(y->path.c_str(), &sy) == 0 &&
           sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino;
}
