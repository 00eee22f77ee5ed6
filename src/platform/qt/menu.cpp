#include "platform/qt/menu.h"

#include <QMenu>
#include <QMenuBar>

namespace plat::qt {

namespace {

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
    QObject::connect(a, &QAction::triggered, a,
                     [hwnd, id] { PostMessage(hwnd, WM_COMMAND, id, 0); });
}

QAction *find_in(const QList<QAction *> &actions, int id) {
    for (QAction *a : actions) {
        if (QMenu *m = a->menu()) {
            if (QAction *found = find_in(m->actions(), id)) return found;
        } else if (!a->isSeparator() && a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

QMenuBar *right_bar(QMenuBar *bar) {
    return qobject_cast<QMenuBar *>(bar->cornerWidget(Qt::TopRightCorner));
}

} // namespace

QMenuBar *build_menu_bar(const MenuTemplate &menu, HWND hwnd, QWidget *parent) {
    auto *bar = new QMenuBar(parent);
    bar->setNativeMenuBar(false); // the window's geometry counts the bar
    QMenuBar *into = bar;
    for (const MenuItem &item : menu.items) {
        QString text = QString::fromStdString(item.text);
        if (text.startsWith(QChar(0x08)) && into == bar) {
            // QMenuBar aligns nothing to the right; a second bar in its corner does.
            into = new QMenuBar(bar);
            into->setNativeMenuBar(false);
            bar->setCornerWidget(into, Qt::TopRightCorner);
            text.remove(0, 1);
        }
        add_item(into, item, text, hwnd);
    }
    return bar;
}

QAction *find_menu_command(QMenuBar *bar, int id) {
    if (!bar) return nullptr;
    if (QAction *a = find_in(bar->actions(), id)) return a;
    QMenuBar *right = right_bar(bar);
    return right ? find_in(right->actions(), id) : nullptr;
}

} // namespace plat::qt
