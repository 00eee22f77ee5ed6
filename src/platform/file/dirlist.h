// The listing behind DlgDirList and DlgDirSelect, free of list-box controls: the dialog
// layer puts the entries into its list box and the directory into the path field.
#pragma once

#include "platform/classic_user.h"

#include <string>
#include <vector>

// The text of a listing split at its last "/": "dir/sub/*.zq" gives "dir/sub" and "*.zq"; "dir/"
// gives "dir" and ""; "/x" gives "/" and "x"; "*.zq" gives "" and "*.zq". There are no
// drives, so ":" is an ordinary character.
struct PathParts {
    std::string directory;
    std::string pattern;
};
PathParts split_path(const char *path);

struct DirEntry {
    std::string name; // ".." for the parent directory
    bool is_directory = false;
};

struct DirListing {
    // Files first, then directories ("..", when listed, first of those); each group sorted
    // by name, byte by byte.
    std::vector<DirEntry> entries;
    std::string directory; // the current directory afterwards, absolute
};

// Does the work of DlgDirList on path (NUL-terminated, changed in place):
// - a directory part, if any, becomes the current directory, and stays so afterwards;
// - the entries are those of the current directory. Unless kind has DDL_EXCLUSIVE, the
//   ordinary files whose names match the file-name part ("*" and "?", ASCII case folded;
//   an empty part matches every file); files whose names start with "." are hidden, as
//   is the temporary file of a save in progress. With DDL_DIRECTORY, every subdirectory,
//   unfiltered by the pattern, dot-directories included, and ".." unless the directory is
//   "/". DDL_DRIVES adds nothing: there are no drives. Links count as what they lead to;
//   a dangling link is not listed;
// - path is cut down to its file-name part.
// Returns false and changes nothing (neither the current directory, nor path, nor out)
// when the directory part, or the current directory without one, cannot be entered and read.
bool list_directory(char *path, UINT kind, DirListing *out);

// The text a list box shows for an entry: a file by its name, a directory as "[name]".
std::string dir_entry_text(const DirEntry &entry);

// The text DlgDirSelect gives for an entry: a file by its name, a directory as "name/".
std::string dir_select_text(const DirEntry &entry);
