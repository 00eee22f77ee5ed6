/*
 * Gives up a file: the entry leaves the table first, then its replacement is abandoned or its
 * plain descriptor closed.
 */
#include "platform/classic_user.h"

#include "platform/file/file_replace.h"
#include "platform/file/file_table.h"

#include <unistd.h>

HFILE _labandon(HFILE file) {
    std::optional<OpenFileEntry> entry = file_table_take(file);
    if (!entry) return HFILE_ERROR;
    if (!entry->target_path.empty()) {
        abandon_replace(*entry);
        return 0;
    }
    return close(entry->fd) == 0 ? 0 : HFILE_ERROR;
}
