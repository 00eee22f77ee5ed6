// The nested loop of boxes and dialogs, and modality for the whole program.
#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QTimer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/qt/layer.h"
#include "platform/qt/queue.h"

namespace plat::qt {

// True once done() holds, false when a WM_QUIT cut the loop short. done() can run twice in a
// round, so it has to bear repeated calls.
bool run_modal_loop(const std::function<bool()> &done) {
    while (!done()) {
        MSG msg;
        if (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Put back so that the enclosing loop meets it too and ends in turn.
                requeue_front(msg);
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else if (!done()) {
            // PeekMessage has just run Qt events, and one of them may have met the condition;
            // hence the second done() before a call that can block.
            WaitMessage();
        }
    }
    return true;
}

ProgramModal::ProgramModal(QWidget *modal, HWND owner) : owner_(owner) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Windows already disabled are left out of the list. With a second box over a first, the
        // inner one enables only the first box again and the main window stays disabled.
        if (top == modal || !top->isEnabled()) continue;
        // Menus and tips come and go with their windows.
        if (top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip) continue;
        const HWND hwnd = window_of_widget(top);
        if (hwnd)
            EnableWindow(hwnd, FALSE);
        else
            top->setEnabled(false);
        disabled_.emplace_back(top, hwnd);
    }
}

ProgramModal::~ProgramModal() {
    for (auto &[widget, hwnd] : disabled_) {
        // The window may have been destroyed while the loop ran, so the handle is checked afresh.
        if (hwnd && IsWindow(hwnd))
            EnableWindow(hwnd, TRUE);
        else if (widget)
            widget->setEnabled(true);
    }
    // Qt hands activation to some other window when the modal one goes.
    if (QWidget *top = window_widget(owner_)) {
        top->raise();
        top->activateWindow();
    }
}

void set_modal_frame(QWidget *modal, bool close_box) {
    // CustomizeWindowHint drops Qt's default title bar buttons, leaving those named here. Call
    // this before showing: setWindowFlags hides a visible widget.
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (close_box) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    modal->setWindowFlags(f);
}

bool refuse_minimise(QWidget *modal, QEvent *e) {
    if (e->type() != QEvent::WindowStateChange || !(modal->windowState() & Qt::WindowMinimized))
        return false;
    // Runs after the current state change has been dealt with. With modal as context object, Qt
    // cancels the call if the box is destroyed first.
    QTimer::singleShot(0, modal, [modal] {
        modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        modal->activateWindow();
    });
    return true;
}

QAbstractButton *mnemonic_button(const QList<QAbstractButton *> &buttons, int key) {
    if (key < Qt::Key_0 || key > Qt::Key_Z) return nullptr;
    for (QAbstractButton *b : buttons) {
        if (!b->isEnabled() || !b->isVisible()) continue;
        // "&Yes" has the mnemonic Alt+Y, so the bare key Y is compared with Alt added. Of two
        // buttons with the same letter the first wins.
        if (QKeySequence::mnemonic(b->text()) == QKeySequence(Qt::ALT | Qt::Key(key))) return b;
    }
    return nullptr;
}

void set_owner_window(QWidget *modal, HWND owner) {
    // Set before the early return, so a box without an owner is modal as well.
    modal->setWindowModality(Qt::ApplicationModal);
    QWidget *top = window_widget(owner);
    if (!top) return;
    modal->winId(); // the native window, which carries the transient parent
    if (QWindow *w = modal->windowHandle()) w->setTransientParent(top->windowHandle());
}

} // namespace plat::qt
