// Following symbolic links as the kernel's protected-links rule does, whatever the system's
// own setting: in a sticky world-writable directory (such as /tmp) a link is followed only
// when it belongs to the process's user or to the directory's owner. A link planted there by
// another user could otherwise redirect a save onto any file the saver can write.
#pragma once

#include <filesystem>
#include <optional>

// Error code of a link refused by the rule; file_error_text explains it.
constexpr int ERROR_UNSAFE_LINK = 0x7F01;

// The text of an errno value or of ERROR_UNSAFE_LINK, for messages naming a file.
const char *file_error_text(int error);

// path made absolute with every symbolic link in it resolved, "." and ".." taken as they
// then stand. The last component need not exist; every one before it must be a directory.
// Fails with *error set (ERROR_UNSAFE_LINK for a link the rule refuses, ELOOP after 40).
std::optional<std::filesystem::path> resolve_links(const std::filesystem::path &path, int *error);
