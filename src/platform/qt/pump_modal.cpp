// The nested loop of boxes and dialogs, and modality for the whole program.
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/qt/layer.h"
#include "platform/qt/queue.h"

namespace plat::qt {

bool run_modal_loop(const std::function<bool()> &done) {
    while (!done()) {
        MSG msg;
        if (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                requeue_front(msg);
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else if (!done()) {
            WaitMessage();
        }
    }
    return true;
}

ProgramModal::ProgramModal(QWidget *modal, HWND owner) : owner_(owner) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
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

void set_owner_window(QWidget *modal, HWND owner) {
    modal->setWindowModality(Qt::ApplicationModal);
    QWidget *top = window_widget(owner);
    if (!top) return;
    modal->winId(); // the native window, which carries the transient parent
    if (QWindow *w = modal->windowHandle()) w->setTransientParent(top->windowHandle());
}

} // namespace plat::qt
