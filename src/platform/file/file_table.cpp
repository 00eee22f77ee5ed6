/*
 * Maps handle numbers to open-file entries behind one mutex. Inserting an entry and spending a
 * number draw on the same rotating counter, so a freed number comes round again only after the
 * counter has passed through the others. Taking an entry moves it out of the table, which leaves
 * the caller to close its descriptor and settle its temporary file.
 */
#include "platform/file/file_table.h"

#include <mutex>
#include <unordered_map>

namespace {

constexpr HFILE highest_handle = 32767;

std::mutex table_mutex;
std::unordered_map<HFILE, OpenFileEntry> table;
HFILE next_handle = 1;

HFILE after(HFILE h) {
    return h == highest_handle ? 1 : h + 1;
}

HFILE take_number_locked() {
    // The caller holds table_mutex. This test must come first: with every number in use the search
    // below would never end.
    if (table.size() >= static_cast<std::size_t>(highest_handle)) return HFILE_ERROR;
    while (table.contains(next_handle))
        next_handle = after(next_handle);
    const HFILE h = next_handle;
    // Moving on even for a number that is never stored is what makes a spent handle stay unknown.
    // After 32767 comes 1, so 0 is not handed out.
    next_handle = after(h);
    return h;
}

} // namespace

HFILE file_table_insert(OpenFileEntry entry) {
    std::lock_guard lock(table_mutex);
    const HFILE h = take_number_locked();
    if (h != HFILE_ERROR) table.emplace(h, std::move(entry));
    return h;
}

bool file_table_use(HFILE handle, const std::function<void(OpenFileEntry &)> &use) {
    std::lock_guard lock(table_mutex);
    const auto it = table.find(handle);
    if (it == table.end()) return false;
    // The mutex is not recursive, so use must not call back into the table.
    use(it->second);
    return true;
}

std::optional<OpenFileEntry> file_table_take(HFILE handle) {
    std::lock_guard lock(table_mutex);
    const auto it = table.find(handle);
    if (it == table.end()) return std::nullopt;
    OpenFileEntry entry = std::move(it->second);
    table.erase(it);
    return entry;
}

HFILE file_table_spend_handle() {
    std::lock_guard lock(table_mutex);
    return take_number_locked();
}
