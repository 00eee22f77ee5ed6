// The test interface's view of the help viewer, and clicks on it.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>

#include "platform/qt/help.h"
#include "platform/testapi.h"

namespace {

// Delivers a press and then a release to the target, with `at` in the target's own coordinates.
// The release reports no held buttons, as Qt expects once the last one is up.
void click_widget(QWidget *target, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), QPointF(target->mapTo(target->window(), at)),
                      QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        // sendEvent runs the handlers before it returns, so an event on the stack is enough and
        // the click's effect can be read right after.
        QApplication::sendEvent(target, &e);
    }
}

} // namespace

namespace quazel_test {

HelpView help_view() {
    HelpView v;
    QTextBrowser *b = plat::qt::help_viewer();
    if (!b) return v;
    QWidget *window = plat::qt::help_window();
    v.shown = window->isVisible();
    v.place = b->source().fragment().toStdString();
    v.title = window->windowTitle().toStdString();
    v.icon = !window->windowIcon().isNull();
    v.can_go_back = b->isBackwardAvailable();
    // Anchor names belong to the character format of a text fragment, so every fragment of every
    // block is visited; a name carried by two fragments is listed twice.
    for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QString &name : it.fragment().charFormat().anchorNames())
                v.anchors.push_back(name.toStdString());
    return v;
}

bool help_click_link(const std::string &href) {
    QTextBrowser *b = plat::qt::help_viewer();
    if (!b) return false;
    const QString want = QString::fromStdString(href);
    for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // The href is compared as written in the document, not resolved against its source.
            if (!f.charFormat().isAnchor() || f.charFormat().anchorHref() != want) continue;
            QTextCursor c(b->document());
            // One past the fragment's start: for a link at position 40 the cursor stands at 41,
            // just after its first character.
            c.setPosition(f.position() + 1);
            b->setTextCursor(c);
            // Scrolling comes before cursorRect, whose result is in viewport coordinates and would
            // be out of date afterwards.
            b->ensureCursorVisible();
            const QRect r = b->cursorRect(c);
            // Left of the cursor lies the link's first character.
            click_widget(b->viewport(), QPoint(r.left() - 2, r.center().y()));
            // Leave at once: the click may have loaded another document, and the block and
            // iterator would no longer hold.
            return true;
        }
    return false;
}

// Matches the caption without its mnemonic mark, so "Back" finds "&Back". True means the button
// was found, even if it is disabled and Qt drops the click.
bool help_click_button(const std::string &name) {
    QWidget *window = plat::qt::help_window();
    if (!window) return false;
    for (QPushButton *p : window->findChildren<QPushButton *>())
        if (QString(p->text()).remove('&').toStdString() == name) {
            click_widget(p, p->rect().center());
            return true;
        }
    return false;
}

} // namespace quazel_test
