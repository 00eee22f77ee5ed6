/*
 * Builds a Qt menu bar from a menu template and finds its commands again by id. The template is
 * walked recursively, and each command's action stores its id as data. Choosing the action posts
 * that id to the window, while the lookup searches the same tree of actions for it.
 */
#include "platform/qt/menu.h"

#include <QMenu>
#include <QMenuBar>

namespace plat::qt {

namespace {

// Container is the QMenuBar at the top level and a QMenu below it.
template <class Container>
void add_item(Container *into, const MenuItem &item, const QString &text, HWND hwnd) {
    if (item.separator) {
        into->addSeparator();
        return;
    }
    if (!item.popup.empty()) {
        QMenu *popup = into->addMenu(text);
        for (const MenuItem &i : item.popup)
            add_item(popup, i, QString::fromStdString(i.text), hwnd);
        return;
    }
    QAction *a = into->addAction(text);
    a->setData(item.id);
    const WPARAM id = static_cast<WPARAM>(item.id);
    // Posting lets the menu's own handler finish before the program acts on the command.
    QObject::connect(a, &QAction::triggered, a,
                     [hwnd, id] { PostMessage(hwnd, WM_COMMAND, id, 0); });
}

QAction *find_in(const QList<QAction *> &actions, int id) {
    for (QAction *a : actions) {
        if (QMenu *m = a->menu()) {
            // A popup without the id must not end the search; its later siblings still count.
            if (QAction *found = find_in(m->actions(), id)) return found;
        } else if (!a->isSeparator() && a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

QMenuBar *build_menu_bar(const MenuTemplate &menu, HWND hwnd, QWidget *parent) {
    auto *bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false); // the window's geometry counts the bar
    bool right = false;
    for (const MenuItem &item : menu.items) {
        QString text = QString::fromStdString(item.text);
        if (text.startsWith(QChar(0x08))) {
            // The layer's style right-aligns what follows a separator of the bar, so one
            // bar still leads the keyboard and the mouse through all its menus.
            if (!right) bar->addSeparator();
            right = true;
            text.remove(0, 1);
        }
        add_item(bar, item, text, hwnd);
    }
    return bar;
}

QAction *find_menu_command(QMenuBar *bar, int id) {
    return bar ? find_in(bar->actions(), id) : nullptr;
}

} // namespace plat::qt
