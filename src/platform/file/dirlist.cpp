/*
 * Reads a directory into a sorted listing and makes it the current one. list_directory splits the
 * caller's text with split_path, collects and filters entries, and only then changes directory,
 * fills out and shortens the text. The slash that dir_select_text appends makes split_path read
 * the name back as a directory.
 */
#include "platform/file/dirlist.h"

#include "platform/file/name_match.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool by_name(const DirEntry &a, const DirEntry &b) {
    return a.name < b.name;
}

} // namespace

PathParts split_path(const char *path) {
    // Stepping by characters keeps a byte inside a multibyte character from passing for "/".
    const char *last_slash = nullptr;
    for (const char *p = path; *p; p = AnsiNext(p))
        if (*p == '/') last_slash = p;
    if (!last_slash) return {"", path};
    // Keeps the root's own slash: an empty directory would make list_directory read the current
    // directory instead.
    const char *dir_end = last_slash == path ? path + 1 : last_slash;
    return {std::string(path, dir_end), std::string(last_slash + 1)};
}

bool list_directory(char *path, UINT kind, DirListing *out) {
    const PathParts parts = split_path(path);
    const fs::path dir = parts.directory.empty() ? fs::path(".") : fs::path(parts.directory);

    std::vector<DirEntry> files, dirs;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; it != end; it.increment(ec)) {
        const fs::directory_entry &e = *it;
        const std::string name = e.path().filename();
        // Separate from ec, so an entry whose type cannot be read is skipped without failing the
        // listing.
        std::error_code type_ec;
        if (e.is_directory(type_ec)) {
            // Hidden directories are left out as hidden files are; ".." is added below.
            if ((kind & DDL_DIRECTORY) && name[0] != '.') dirs.push_back({name, true});
        } else if (e.is_regular_file(type_ec)) {
            const bool wanted = !(kind & DDL_EXCLUSIVE) && name[0] != '.' &&
                                (parts.pattern.empty() ||
                                 name_matches_pattern(parts.pattern.c_str(), name.c_str()));
            if (wanted) files.push_back({name, false});
        }
    }
    // A failed open or increment also ends the loop, so ec tells an error from a finished listing.
    if (ec) return false;
    // Comes after the loop because a relative dir, and the entry paths built from it, resolve
    // against the old current directory.
    if (!parts.directory.empty() && chdir(dir.c_str()) != 0) return false;

    std::sort(files.begin(), files.end(), by_name);
    std::sort(dirs.begin(), dirs.end(), by_name);
    DirListing listing;
    listing.directory = fs::current_path(ec).native();
    listing.entries = std::move(files);
    if ((kind & DDL_DIRECTORY) && listing.directory != "/") listing.entries.push_back({"..", true});
    listing.entries.insert(listing.entries.end(), dirs.begin(), dirs.end());
    *out = std::move(listing);

    std::memmove(path, path + (std::strlen(path) - parts.pattern.size()), parts.pattern.size() + 1);
    return true;
}

std::string dir_entry_text(const DirEntry &entry) {
    return entry.is_directory ? "[" + entry.name + "]" : entry.name;
}

std::string dir_select_text(const DirEntry &entry) {
    return entry.is_directory ? entry.name + "/" : entry.name;
}
