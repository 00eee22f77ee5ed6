// The table of files open by handle. Handles are small positive numbers handed out in
// turn, so a closed handle is not reused until the numbers wrap and stays refused; no
// handle is ever taken for a raw descriptor.
#pragma once

#include "platform/classic_user.h"

#include <functional>
#include <optional>
#include <string>

struct OpenFileEntry {
    int fd = -1;
    // For a file being created: the file it replaces on close (empty for a file opened in
    // place), and the name of the temporary file written, empty while that has none.
    std::string target_path;
    std::string temp_path;
    int temp_slot = -1; // where the signal handlers find temp_path (temp_files.h)
    // A write was refused or short: the replacement must not happen.
    bool write_failed = false;
};

// HFILE_ERROR when every handle is in use.
HFILE file_table_insert(OpenFileEntry entry);

// Runs use on the entry of handle while the table is locked; false for an unknown handle.
bool file_table_use(HFILE handle, const std::function<void(OpenFileEntry &)> &use);

// Removes the entry of handle from the table and gives it to the caller.
std::optional<OpenFileEntry> file_table_take(HFILE handle);

// A handle number that is taken and given back at once, as after an existence test: it is
// positive but refused by every later call until the numbers wrap.
HFILE file_table_spend_handle();
