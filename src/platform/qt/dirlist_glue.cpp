// Directory listings in dialogs: the listing logic fills a list box and a path field.
#include <cstring>

#include "platform/file/dirlist.h"
#include "platform/qt/dialog.h"

int DlgDirList(HWND dlg, LPSTR path_spec, int list_id, int static_path_id, UINT kind) {
    plat::qt::DialogWindow *d = plat::qt::dialog_of(dlg);
    if (!d) return FALSE;
    char every_file[1] = "";
    DirListing listing;
    if (!list_directory(path_spec ? path_spec : every_file, kind, &listing)) return FALSE;
    if (list_id) plat::qt::list_fill_directory(d->control(list_id), listing.entries);
    if (static_path_id) SetDlgItemText(dlg, static_path_id, listing.directory.c_str());
    return TRUE;
}

BOOL DlgDirSelect(HWND dlg, LPSTR out, int list_id) {
    plat::qt::DialogWindow *d = plat::qt::dialog_of(dlg);
    if (!d || !out) return FALSE;
    const std::optional<DirEntry> entry = plat::qt::list_selected_entry(d->control(list_id));
    if (!entry) return FALSE;
    const std::string text = dir_select_text(*entry);
    // A name the program's buffers cannot hold is refused rather than cut into another name.
    if (text.size() >= static_cast<std::size_t>(DLGDIRSELECT_MAX)) {
        out[0] = '\0';
        return FALSE;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return entry->is_directory ? TRUE : FALSE;
}
