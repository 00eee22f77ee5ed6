// The test interface of real message boxes: reading them and pressing through their widgets.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

#include "platform/qt/layer.h"
#include "platform/qt/msgbox.h"
#include "platform/qt/window.h"
#include "platform/testapi.h"

using namespace plat::qt;

namespace {

// Null also while the box has no native window yet. Keys and close events are posted to this
// window so that they take Qt's usual route to the widgets.
QWindow *box_window() {
    QDialog *box = shown_box();
    return box ? box->windowHandle() : nullptr;
}

} // namespace

namespace quazel_test {

// message_box blocks until the box is answered, so a test arms the action beforehand and does its
// reading and pressing from inside it.
void when_box_active(std::function<void()> action) {
    when_next_box_active(std::move(action));
}

bool box_showing() {
    return shown_box() != nullptr;
}

std::string box_text() {
    QDialog *box = shown_box();
    // The name must match the object name BoxDialog gives its label; "icon" below is tied in the
    // same way.
    QLabel *l = box ? box->findChild<QLabel *>("text") : nullptr;
    return l ? l->text().toStdString() : std::string();
}

std::string box_caption() {
    QDialog *box = shown_box();
    return box ? box->windowTitle().toStdString() : std::string();
}

bool box_has_icon() {
    QDialog *box = shown_box();
    return box && box->findChild<QLabel *>("icon");
}

std::vector<std::string> box_button_texts() {
    std::vector<std::string> out;
    if (QDialog *box = shown_box())
        for (int answer : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
            if (QAbstractButton *b = box_button(box, answer))
                out.push_back(b->text().toStdString());
    return out;
}

// True says only that the click was posted. The answer is set later, when the box's loop handles
// the events.
bool box_press(int answer) {
    QDialog *box = shown_box();
    QAbstractButton *b = box ? box_button(box, answer) : nullptr;
    QWindow *w = box_window();
    if (!b || !w) return false;
    // In the box's coordinates, because the events are addressed to the box and not to the button.
    const QPoint at = b->mapTo(box, b->rect().center());
    post_window_mouse(box, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    post_window_mouse(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    return true;
}

void box_key(int qt_key) {
    if (QWindow *w = box_window()) {
        // Qt owns posted events and drops those whose receiver is deleted, so a release left over
        // after the press has ended the box does no harm.
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, qt_key, Qt::NoModifier));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, qt_key, Qt::NoModifier));
    }
}

POINT box_offset_from_owner(HWND owner) {
    QDialog *box = shown_box();
    QWidget *top = window_widget(owner);
    // Stands for "no box or no owner window", which an offset of 0 could not express.
    if (!box || !top) return POINT{32767, 32767};
    // QRect rounds centres down: a box 266 wide at x 267 has its centre at 399, so one placed
    // around 400 gives -1 and not 0.
    const QPoint d = box->geometry().center() - top->geometry().center();
    const qreal dpr = box->devicePixelRatioF();
    // Scaled to device pixels: a distance of 10 at a ratio of 1.5 becomes 15.
    return POINT{static_cast<std::int16_t>(qRound(d.x() * dpr)),
                 static_cast<std::int16_t>(qRound(d.y() * dpr))};
}

FrameButtons box_frame_buttons() {
    QDialog *box = shown_box();
    if (!box) return {};
    // These are the hints set_modal_frame asked for, not what the window manager draws.
    const Qt::WindowFlags f = box->windowFlags();
    return {bool(f & Qt::WindowCloseButtonHint), bool(f & Qt::WindowMinimizeButtonHint),
            bool(f & Qt::WindowMaximizeButtonHint)};
}

void box_close() {
    // Ends in BoxDialog::closeEvent, so a box without an escape answer stays open.
    if (QWindow *w = box_window()) QCoreApplication::postEvent(w, new QCloseEvent);
}

} // namespace quazel_test
