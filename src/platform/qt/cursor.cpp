/*
 * Turns the program's cursor and icon resources, and a few system ones, into Qt objects behind
 * handles, and shapes the pointer. The two load functions choose between system and program, and
 * on the first request for a name build a record, whose handle later calls get from a cache.
 * SetCursor remembers the current handle and puts its shape on the client widget that
 * pointer_entered last reported and pointer_left has not cleared. The caches, the current cursor
 * and that widget are shared by the whole process.
 */
#include "platform/qt/cursor.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <utility>

#include "platform/qt/app.h"
#include "platform/res/nocase.h"
#include "platform/res/pixeltext.h"

namespace plat::qt {

namespace {

// The QPointer turns null when the widget is destroyed, so SetCursor cannot reach a dead one.
QPointer<QWidget> &under_pointer() {
    static QPointer<QWidget> w;
    return w;
}

HCURSOR current_cursor;

// Win32 passes either a string or a 16-bit number in the same pointer: 32512 is an id, while a
// real string address lies above 0xFFFF.
bool is_name(LPCSTR name) {
    return reinterpret_cast<std::uintptr_t>(name) > 0xFFFF;
}
WORD resource_id(LPCSTR name) {
    return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
}

std::string_view resource_text(LPCSTR kind, LPCSTR name) {
    std::size_t size = 0;
    const BYTE *data = FindResourceData(kind, name, &size);
    return data ? std::string_view(reinterpret_cast<const char *>(data), size) : std::string_view();
}

// Handles are made once per name and kept, as the program asks for its cursor at every
// mouse move.
template <class Rec, class Handle, class Make>
Handle cached(std::map<std::string, Handle, NoCaseLess> &cache, const std::string &key, Make make) {
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto rec = std::make_unique<Rec>();
    // A failed build is not remembered: the record is freed and the next call tries again.
    if (!make(rec.get())) return Handle();
    Handle h(handle_alloc(Rec::Kind, std::move(rec)));
    // A null handle must stay out of the cache, or the name would keep yielding it.
    if (h) cache.emplace(key, h);
    return h;
}

bool program_cursor(LPCSTR name, CursorRec *rec) {
    const std::string_view text = resource_text("CURSOR", name);
    CursorImage image;
    std::string error;
    if (text.empty() || !parse_cursor_text(text, &image, &error)) return false;
    QImage argb(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            switch (image.at(x, y)) {
            case CursorPixel::Transparent: argb.setPixel(x, y, 0x00000000); break;
            case CursorPixel::Black: argb.setPixel(x, y, 0xFF000000); break;
            case CursorPixel::White: argb.setPixel(x, y, 0xFFFFFFFF); break;
            }
        }
    rec->cursor = QCursor(QPixmap::fromImage(argb), image.hot_x, image.hot_y);
    return true;
}

// Icons have no transparent pixels here, unlike cursors: each pixel gets full alpha.
bool program_icon(LPCSTR name, IconRec *rec) {
    const std::string_view text = resource_text("ICON", name);
    IconImage image;
    std::string error;
    if (text.empty() || !parse_icon_text(text, &image, &error)) return false;
    QImage rgb(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            rgb.setPixel(x, y, 0xFF000000u | rgb_of(icon_color(image.at(x, y))));
    rec->icon = QIcon(QPixmap::fromImage(rgb));
    return true;
}

bool system_cursor(WORD id, CursorRec *rec) {
    switch (id) {
    case 32512: rec->cursor = QCursor(Qt::ArrowCursor); return true; // IDC_ARROW
    case 32514: rec->cursor = QCursor(Qt::WaitCursor); return true;  // IDC_WAIT
    default: return false;
    }
}

} // namespace

QIcon icon_of(HICON icon) {
    IconRec *rec = lookup<IconRec>(icon);
    return rec ? rec->icon : QIcon();
}

void pointer_entered(QWidget *client) {
    under_pointer() = client;
}

// The enter of a new widget may come before the leave of the old one; a late leave must not clear
// the newer widget.
void pointer_left(QWidget *client) {
    if (under_pointer() == client) under_pointer() = nullptr;
}

} // namespace plat::qt

using namespace plat::qt;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // Separate caches keep system ids, stored as decimal text, from meeting program names spelled
    // the same.
    static std::map<std::string, HCURSOR, NoCaseLess> program, system;
    if (!instance) {
        if (is_name(name)) return HCURSOR();
        const WORD id = resource_id(name);
        return cached<CursorRec>(system, std::to_string(id),
                                 [id](CursorRec *r) { return system_cursor(id, r); });
    }
    if (instance != program_instance() || !is_name(name)) return HCURSOR();
    return cached<CursorRec>(program, name,
                             [name](CursorRec *r) { return program_cursor(name, r); });
}

HCURSOR SetCursor(HCURSOR cursor) {
    CursorRec *rec = plat::lookup<CursorRec>(cursor);
    // A stale handle changes nothing, whereas a null one is valid and hides the pointer through
    // the blank cursor.
    if (cursor && !rec) return current_cursor;
    const HCURSOR previous = std::exchange(current_cursor, cursor);
    if (QWidget *w = under_pointer()) w->setCursor(rec ? rec->cursor : QCursor(Qt::BlankCursor));
    return previous;
}

// The system's application icon is Qt's default window icon.
HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    static std::map<std::string, HICON, NoCaseLess> program, system;
    if (!instance) {
        if (is_name(name) || name != IDI_APPLICATION) return HICON();
        // The record's icon is left empty on purpose, which icon_of hands on as Qt's default; one
        // fixed key is enough for the single system icon.
        return cached<IconRec>(system, "application", [](IconRec *) { return true; });
    }
    if (instance != program_instance() || !is_name(name)) return HICON();
    return cached<IconRec>(program, name, [name](IconRec *r) { return program_icon(name, r); });
}
