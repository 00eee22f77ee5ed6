/*
 * Reads, writes and closes files by handle. Reads and writes work on the table entry inside
 * file_table_use, while both closes take the entry out first, so a handle is spent even when
 * closing fails. A write that falls short marks the entry, and later writes to it fail; _lclose
 * hands an entry with a target path to commit_replace.
 */
#include "platform/classic_user.h"

#include "platform/file/file_replace.h"
#include "platform/file/file_table.h"
#include "platform/file/file_faults.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr UINT count_error = static_cast<UINT>(HFILE_ERROR);

// How many of count bytes the failure hook lets through.
UINT allowed_by_hook(UINT count) {
    const long budget = write_budget.load();
    if (budget < 0) return count;
    const UINT allowed = static_cast<UINT>(std::min<unsigned long>(count, budget));
    // With a budget of 10, a count of 8 passes whole and leaves 2; the next 8 is cut to 2 and
    // leaves 0.
    write_budget.store(budget - static_cast<long>(allowed));
    return allowed;
}

} // namespace

UINT _lread(HFILE file, void *buffer, UINT count) {
    if (!buffer && count) return count_error;
    UINT got = 0;
    bool failed = false;
    const bool known = file_table_use(file, [&](OpenFileEntry &e) {
        auto *p = static_cast<char *>(buffer);
        while (got < count) {
            const ssize_t n = read(e.fd, p + got, count - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            got += static_cast<UINT>(n);
        }
    });
    // An error after 100 bytes still returns 100, an error before the first byte gives
    // count_error, and end of file there gives 0.
    return !known || (failed && got == 0) ? count_error : got;
}

// A count of 0 writes nothing and, unlike the classic call, does not cut the file there.
UINT _lwrite(HFILE file, const void *buffer, UINT count) {
    if (!buffer && count) return count_error;
    UINT put = 0;
    bool failed = false;
    const bool known = file_table_use(file, [&](OpenFileEntry &e) {
        // Once a write of a file being created failed, its replacement is lost anyway.
        if (e.write_failed) {
            failed = true;
            return;
        }
        const UINT allowed = allowed_by_hook(count);
        const auto *p = static_cast<const char *>(buffer);
        while (put < allowed) {
            const ssize_t n = write(e.fd, p + put, allowed - put);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            put += static_cast<UINT>(n);
        }
        if (put < count) failed = e.write_failed = true;
    });
    return !known || (failed && put == 0) ? count_error : put;
}

HFILE _lclose(HFILE file) {
    std::optional<OpenFileEntry> entry = file_table_take(file);
    if (!entry) return HFILE_ERROR;
    int error = 0;
    if (!entry->target_path.empty()) return commit_replace(*entry, &error) ? 0 : HFILE_ERROR;
    return close(entry->fd) == 0 ? 0 : HFILE_ERROR;
}

HFILE _lclosepair(HFILE first, HFILE second) {
    std::optional<OpenFileEntry> a = file_table_take(first), b = file_table_take(second);
    if (!a || !b || a->target_path.empty() || b->target_path.empty()) {
        // Unless both are replacements in progress, neither is committed: a plain file is closed,
        // a replacement abandoned.
        for (std::optional<OpenFileEntry> *e : {&a, &b}) {
            if (!*e) continue;
            if ((*e)->target_path.empty())
                close((*e)->fd);
            else
                abandon_replace(**e);
        }
        return HFILE_ERROR;
    }
    int error = 0;
    const int failed = commit_replace_pair(*a, *b, &error);
    // A result of 1 names the first handle as the one that failed, any other nonzero result the
    // second.
    return failed == 0 ? 0 : failed == 1 ? first : second;
}
