// Creating a file without risking the old one: the data goes to a temporary file in the
// target's directory, which replaces the target only when everything was written.
#pragma once

#include "platform/file/file_table.h"

#include <filesystem>
#include <optional>

// Prepares the replacement of target. Symbolic links are followed as the kernel's
// protected-links rule would (path_resolve.h), so a link stays a link. Fails with *error set
// when an existing target is not a regular file, is not writable, or may not be renamed
// over (another user's file in a sticky directory): a target without a write bit for anyone
// counts as read-only even for a user whom the system would let write it. The temporary
// file is unnamed where the filesystem allows (so not even kill -9 leaves it behind), else
// a hidden ".quazel-" file that the fatal signals remove (temp_files.h). It gets the
// target's permission bits, and its owner and group where the process may set them; a new
// file gets what the process's umask (or the directory's default ACL) gives.
std::optional<OpenFileEntry> begin_replace(const std::filesystem::path &target, int *error);

// Puts the written data in place: true only when no write failed, the data reached the
// disk (fsync and close succeeded), the rename succeeded and the directory was synced after
// it; otherwise false with *error set, the temporary file removed and the target left as it
// was (but for a failed sync of the directory, which is reported with the file in place).
bool commit_replace(OpenFileEntry &entry, int *error);

// Puts two prepared files in place as one pair, a picture (first) and the parameter file
// that describes it (second): both are complete and on the disk before either target
// changes; the renames run under an advisory lock of the targets' directories, which every
// writer of a pair takes, and without being cut by a signal the process catches; the old
// first target is kept until the second is in and put back if the second cannot be. Returns
// 0, or 1 or 2 for the one that failed, with *error set; neither target has then changed
// (but for a failed sync of a directory after the renames, reported as 2 with both in
// place). Both entries are finished either way.
int commit_replace_pair(OpenFileEntry &first, OpenFileEntry &second, int *error);

// Drops the temporary file; the target is not touched.
void abandon_replace(OpenFileEntry &entry);
