// Files that change only when completely written: the bytes go to a temporary file beside
// the target, which replaces the target on commit. An old file survives any failure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/file/file_table.h"

class SafeFile {
  public:
    SafeFile() = default;
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;
    ~SafeFile(); // an uncommitted file is removed

    // Prepares to replace target. A symbolic link is followed; a target that exists but may
    // not be written is refused. A device or pipe is written in place (it has nothing to lose).
    bool open(const std::string &target);
    bool write(const void *data, std::size_t size);
    // Writes out, syncs and closes, then renames over the target.
    bool commit();

    // Why the last step failed, naming the file.
    const std::string &error() const { return error_; }

  private:
    bool flush();
    bool fail(const char *what, int err);
    void discard();

    std::string name_; // as given, for messages
    int fd_ = -1;
    std::optional<OpenFileEntry> replace_; // empty when writing in place
    std::vector<char> buffer_;
    std::string error_;
};

// Whether name ends in ext, a dot and three lower-case letters, in any letter case.
bool has_extension(const char *name, const char *ext);
// Where the extension of name's last component starts (its last dot), or name.size() when it
// has none.
std::size_t extension_at(const std::string &name);
// Whether name's last component has an extension, and it is neither a nor b (any case).
bool has_other_extension(const std::string &name, const char *a, const char *b);

// Whether name ends in .bmp or .png, the pictures the renderer writes. An output without an
// extension (a device, a pipe) is written as a BMP; one with another is refused, saying this:
bool render_is_picture_name(const char *name);
constexpr const char *RENDER_PICTURE_NAMES = "a picture quazel-render writes ends in .bmp or .png";
