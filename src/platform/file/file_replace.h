// Creating a file without risking the old one: the data goes to a temporary file in the
// target's directory, which replaces the target only when everything was written.
#pragma once

#include "platform/file/file_table.h"

#include <filesystem>
#include <optional>

// Prepares the replacement of target. Symbolic links are followed as the kernel's
// protected-links rule would (path_resolve.h), so a link stays a link. Fails with *error set
// when an existing target is not a regular file or is not writable: a target without a
// write bit for anyone counts as read-only even for a user whom the system would let write
// it. The temporary file gets the target's permission bits, and its owner and group where
// the process may set them; a new file gets what the process's umask (or the directory's
// default ACL) gives. SIGINT, SIGTERM and SIGHUP remove the temporary file (temp_files.h).
std::optional<OpenFileEntry> begin_replace(const std::filesystem::path &target, int *error);

// Puts the written data in place: true only when no write failed and the data reached the
// disk (fsync and close succeeded) and the rename succeeded; otherwise the temporary file
// is removed and the target is left as it was.
bool commit_replace(OpenFileEntry &entry);

// Drops the temporary file; the target is not touched.
void abandon_replace(OpenFileEntry &entry);
