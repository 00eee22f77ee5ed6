// Cursors and icons: the program's from its resources, the system's from Qt.
#pragma once

#include <QCursor>
#include <QIcon>

#include "platform/gdi/objects.h"

class QWidget;

namespace plat::qt {

struct CursorRec : Object {
    static constexpr int Kind = handle_kind::Cursor;
    QCursor cursor;
};

struct IconRec : Object {
    static constexpr int Kind = handle_kind::Icon;
    QIcon icon;
};

// The icon behind a handle; an empty icon (Qt's default) for none.
QIcon icon_of(HICON icon);

// The client area under the pointer, which SetCursor shapes.
void pointer_entered(QWidget *client);
void pointer_left(QWidget *client);

} // namespace plat::qt
