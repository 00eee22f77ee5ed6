// What the Qt half of the layer offers its own parts beyond the classic calls: window
// records shown on screen, teardown that is safe inside event handlers, the nested loop,
// program-wide modality and classic scroll bars. Dialogs and their controls build on it.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/qt/companion.h"
#include "platform/qt/scrollbar.h"

class QAbstractButton;
class QEvent;
class QWidget;
template <typename T> class QList;

namespace plat::qt {

// ---- Window records on screen ----

// Allocates the handle of a record that the Qt layer shows, and enlists it with the pump:
// from then on the pump puts its changed client surface on screen through its Companion
// (set `toolkit` once the companion exists), produces WM_PAINT for its update region while
// it has WS_VISIBLE and a procedure, and — when it has no parent — sends it
// WM_PALETTECHANGED and WM_QUERYENDSESSION. The null handle when the table is full.
HWND adopt_window(std::unique_ptr<WindowRec> rec);

// Takes an enlisted record out without any message: the pump forgets it, its handle is
// refused from now on and `toolkit` is cleared (the companion's owner deletes the
// companion). The record's memory lasts until the next safe point, so a procedure still
// running for it reads no freed memory.
void release_window(HWND hwnd);

// Hides a widget and deletes it at the next safe point, when no Qt event handler can be
// running. Use it for a widget whose own handler may be on the stack (a dialog ended from
// its button's click).
void retire_widget(QWidget *w);

// The top-level widget that shows a window record (its own window, or the window of the
// control), or nullptr.
QWidget *window_widget(HWND hwnd);

// The enlisted record whose companion shows `w` or one of its ancestors (controls first,
// then the window a top-level record shows); null when there is none.
HWND window_of_widget(const QWidget *w);

// ---- Nested loop and modality ----

// Takes and dispatches messages as the program's own loop does, and waits without using
// the processor when nothing is to be done, until done() is true (tested before every
// message). A WM_QUIT ends it early and stays queued for the loop outside: then false.
bool run_modal_loop(const std::function<bool()> &done);

// Makes `modal` modal for the whole program while it lives: every other top-level window
// is disabled (records through EnableWindow, so they carry WS_DISABLED). At its end they
// are enabled again and the owner's window is activated. Qt disables the children of a
// disabled widget, windows included, so `modal` must not be a Qt child of a window it
// disables: give it no parent and call set_owner_window.
class ProgramModal {
  public:
    ProgramModal(QWidget *modal, HWND owner);
    ~ProgramModal();
    ProgramModal(const ProgramModal &) = delete;
    ProgramModal &operator=(const ProgramModal &) = delete;

  private:
    std::vector<std::pair<QPointer<QWidget>, HWND>> disabled_;
    HWND owner_;
};

// The frame of a box or dialog: a caption, and a close box only where `close_box` (a
// template with a system menu, a box that Escape answers). Never minimise or maximise.
void set_modal_frame(QWidget *modal, bool close_box);
// Puts a box or dialog back at once when it is minimised on its own; true if it was.
bool refuse_minimise(QWidget *modal, QEvent *e);

// The button among `buttons` whose mnemonic is the letter of `key` (a plain key press),
// or nullptr.
QAbstractButton *mnemonic_button(const QList<QAbstractButton *> &buttons, int key);

// Keeps a parentless window above its owner's window (the window manager's transient
// parent) and makes it application-modal for Qt. Without a live owner it only becomes
// modal.
void set_owner_window(QWidget *modal, HWND owner);

} // namespace plat::qt
