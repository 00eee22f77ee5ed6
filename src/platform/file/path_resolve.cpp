/*
 * Resolves a path one component at a time, with a stack of components still to walk and a prefix
 * that is already free of links. The target of a link goes onto the same stack, so links inside it
 * meet the same ownership check and count towards the same limit. Errors are returned through the
 * error pointer, and file_error_text turns them into words.
 */
#include "platform/file/path_resolve.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// As the kernel counts symbolic links before it gives up with ELOOP.
constexpr int max_link_hops = 40;

// Components still to walk, the next one last.
void push_components(std::vector<std::string> &rest, const fs::path &p) {
    // The parts go on in reverse because the walk pops from the back: "a/b" is stored as b, a and
    // comes off as a, b. The root is dropped, so the caller must reset its prefix for an absolute
    // path.
    std::vector<std::string> parts;
    for (const fs::path &part : p.relative_path())
        parts.push_back(part.native());
    rest.insert(rest.end(), parts.rbegin(), parts.rend());
}

// dir is the directory that holds the link. Ownership matters only when it is both sticky and
// world-writable; if it cannot be examined, the link is refused.
bool link_may_be_followed(const struct stat &link, const fs::path &dir) {
    struct stat d;
    if (lstat(dir.c_str(), &d) != 0) return false;
    constexpr mode_t shared = S_ISVTX | S_IWOTH;
    if ((d.st_mode & shared) != shared) return true;
    return link.st_uid == geteuid() || link.st_uid == d.st_uid;
}

std::optional<std::string> read_link(const fs::path &p, int *error) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = readlink(p.c_str(), target.data(), target.size());
        if (n < 0) {
            *error = errno;
            return std::nullopt;
        }
        // readlink does not report truncation, so a result that fills the buffer may be cut short.
        // It is read again with twice the room.
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace

const char *file_error_text(int error) {
    // This code is the program's own, so strerror has no text for it.
    if (error == ERROR_UNSAFE_LINK)
        return "a symbolic link in a shared sticky directory that belongs to neither you nor "
               "the directory's owner is not followed";
    if (error == EPIPE) return "the reading end of the pipe was closed";
    return std::strerror(error);
}

std::optional<fs::path> resolve_links(const fs::path &path, int *error) {
    std::vector<std::string> rest;
    if (path.is_relative()) {
        std::error_code ec;
        const fs::path cwd = fs::current_path(ec);
        if (ec) {
            *error = ec.value();
            return std::nullopt;
        }
        push_components(rest, path);
        // Pushed last so that it is walked first: "a/b" in /home/x comes off as home, x, a, b. The
        // links in the working directory's path are thus checked too.
        push_components(rest, cwd);
    } else {
        push_components(rest, path);
    }
    fs::path done = "/"; // free of links at every step
    int hops = 0;
    while (!rest.empty()) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        // A trailing slash leaves an empty last component. It still counts as something to walk,
        // so "a/" fails when a is missing or is a regular file.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Going up by text alone is right here because done contains no links. At the root it
            // stays at the root.
            done = done.parent_path();
            continue;
        }
        const fs::path next = done / part;
        struct stat st;
        if (lstat(next.c_str(), &st) != 0) {
            // Only a missing last component is accepted, which lets a caller name a file yet to be
            // created. This also holds for the target of a dangling link.
            if (errno == ENOENT && rest.empty()) return next;
            *error = errno;
            return std::nullopt;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++hops > max_link_hops) {
                *error = ELOOP;
                return std::nullopt;
            }
            if (!link_may_be_followed(st, done)) {
                *error = ERROR_UNSAFE_LINK;
                return std::nullopt;
            }
            const std::optional<std::string> target = read_link(next, error);
            if (!target) return std::nullopt;
            const fs::path t(*target);
            // A relative target goes on from done, which is still the directory holding the link.
            if (t.is_absolute()) done = "/";
            push_components(rest, t);
            continue;
        }
        if (!S_ISDIR(st.st_mode) && !rest.empty()) {
            *error = ENOTDIR;
            return std::nullopt;
        }
        done = next;
    }
    return done;
}
