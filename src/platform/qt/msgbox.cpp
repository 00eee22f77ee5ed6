/*
 * Runs a modal message box on a nested loop and returns the ID of the chosen button. Calls first
 * go through the test record: a queued answer is returned without building a dialog, otherwise the
 * dialog's answer is written back under the same serial. Buttons, keys and the close box only
 * store a non-zero answer in the dialog; the loop's condition reads it, and the dialog is hidden
 * after the loop. A stack of the boxes on screen and a one-shot action let test code reach a box
 * while that loop blocks its caller.
 */
#include "platform/qt/texts.h"
#include "platform/qt/msgbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/qt/layer.h"

namespace plat::qt {

namespace {

// The answer has to be non-zero, because the loop takes 0 as nothing chosen yet.
struct Choice {
    QDialogButtonBox::StandardButton button;
    int answer;
};

// The buttons of a box, the first one the default, and the answer of Escape and of the
// close box (0: they do nothing, so the user has to choose).
struct Kind {
    std::vector<Choice> choices;
    int escape;
};

// Bits outside MB_TYPEMASK are ignored, and a type without a case gets a single OK button. Each
// kind has at least one choice, which the dialog relies on when it takes the front one as default.
Kind box_kind(UINT style) {
    using B = QDialogButtonBox;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{{B::Ok, IDOK}, {B::Cancel, IDCANCEL}}, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {{{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}}, 0};
    case MB_YESNOCANCEL: return {{{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}}, IDCANCEL};
    case MB_YESNO: return {{{B::Yes, IDYES}, {B::No, IDNO}}, 0};
    case MB_RETRYCANCEL: return {{{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}}, IDCANCEL};
    default: return {{{B::Ok, IDOK}}, IDOK};
    }
}

// Leaves *icon unset when it returns false, so callers must test the result first.
bool icon_for(UINT style, QStyle::StandardPixmap *icon) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: *icon = QStyle::SP_MessageBoxCritical; return true;
    case MB_ICONQUESTION: *icon = QStyle::SP_MessageBoxQuestion; return true;
    case MB_ICONEXCLAMATION: *icon = QStyle::SP_MessageBoxWarning; return true;
    case MB_ICONASTERISK: *icon = QStyle::SP_MessageBoxInformation; return true;
    default: return false;
    }
}

// A QDialog that never closes itself: only a button, Escape or the close box with an
// answer end the box, and the nested loop sees the answer.
class BoxDialog : public QDialog {
  public:
    // Places everything by hand. With margin 11, spacing 12, a 32-pixel icon, text of 100x16 and
    // buttons of 160x24, the text starts at x = 55, the width is max(155, 171) + 11 = 182, the
    // buttons sit at (11, 55) and the height is 55 + 24 + 11 = 90.
    BoxDialog(const QString &text, const QString &caption, UINT style) : kind_(box_kind(style)) {
        setWindowTitle(shown_text(caption));
        set_modal_frame(this, kind_.escape != 0);
        const int margin = style_metric(QStyle::PM_LayoutLeftMargin, 11);
        const int spacing = style_metric(QStyle::PM_LayoutHorizontalSpacing, 6) * 2;
        int x = margin;
        int top_height = 0;
        QStyle::StandardPixmap which;
        if (icon_for(style, &which)) {
            const int size =
                this->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            auto *icon = new QLabel(this);
            icon->setObjectName("icon");
            icon->setPixmap(this->style()->standardIcon(which, nullptr, this).pixmap(size, size));
            icon->setGeometry(margin, margin, size, size);
            x += size + spacing;
            top_height = size;
        }
        auto *label = new QLabel(this);
        label->setObjectName("text");
        // Otherwise Qt would guess the format, and text that looks like markup would be shown as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(shown_text(text));
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        const QSize ts = label->sizeHint();
        label->setGeometry(x, margin, ts.width(), ts.height());
        top_height = std::max(top_height, ts.height());

        buttons_ = new QDialogButtonBox(this);
        for (const Choice &c : kind_.choices) {
            QPushButton *b = buttons_->addButton(c.button);
            const int answer = c.answer;
            connect(b, &QAbstractButton::clicked, this, [this, answer] { answer_ = answer; });
        }
        // The default comes from the order of the choices, since QDialogButtonBox arranges its
        // buttons by platform convention.
        QPushButton *first = buttons_->button(kind_.choices.front().button);
        first->setDefault(true);
        const QSize bs = buttons_->sizeHint();
        const int width = std::max(x + ts.width(), margin + bs.width()) + margin;
        const int by = margin + top_height + spacing;
        buttons_->setGeometry(width - margin - bs.width(), by, bs.width(), bs.height());
        setFixedSize(width, by + bs.height() + margin);
        first->setFocus();
    }

    int answer() const { return answer_; }

    QAbstractButton *button(int answer) const {
        for (const Choice &c : kind_.choices)
            if (c.answer == answer) return buttons_->button(c.button);
        return nullptr;
    }

    // QDialog's accept and reject both end here, so neither can hide the box before the loop has
    // its answer.
    void done(int) override {}

  protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            if (kind_.escape) answer_ = kind_.escape;
            return;
        }
        // A button's letter alone chooses it: Y and N in a Yes/No box.
        if (e->modifiers() == Qt::NoModifier)
            if (QAbstractButton *b = mnemonic_button(buttons_->buttons(), e->key())) {
                b->click();
                return;
            }
        QDialog::keyPressEvent(e); // Enter presses the default button
    }

    void changeEvent(QEvent *e) override {
        if (!refuse_minimise(this, e)) QDialog::changeEvent(e);
    }

    void closeEvent(QCloseEvent *e) override {
        e->ignore();
        if (kind_.escape) answer_ = kind_.escape;
    }

  private:
    // A style may report a layout metric as -1 or 0, which would push the parts together or make
    // them overlap.
    int style_metric(QStyle::PixelMetric m, int fallback) const {
        const int v = style()->pixelMetric(m, nullptr, this);
        return v > 0 ? v : fallback;
    }

    Kind kind_;
    QDialogButtonBox *buttons_;
    int answer_ = 0;
};

// Innermost box last. The entries point to dialogs on run_box's stack, so each is valid only while
// its loop runs.
std::vector<BoxDialog *> &shown() {
    static std::vector<BoxDialog *> boxes;
    return boxes;
}

// A single slot: setting a new action replaces one that has not run yet.
std::function<void()> &next_box_action() {
    static std::function<void()> action;
    return action;
}

// Over the middle of the owner's window, or of the screen. The owner's geometry is the
// layer's own, known before the window manager has placed and framed it.
void place(QWidget *box, HWND owner) {
    QRect area;
    if (QWidget *top = window_widget(owner); top && top->isVisible())
        area = top->geometry();
    else if (QScreen *s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // For an owner at (100, 100) of 400x300 the centre is (299, 249), so a 182x90 box goes to
    // (208, 204).
    box->move(area.center() - QPoint(box->width() / 2, box->height() / 2));
}

int run_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    BoxDialog box(QString::fromUtf8(text ? text : ""),
                  QString::fromUtf8(caption ? caption : "Error"), style);
    set_owner_window(&box, owner);
    place(&box, owner);
    {
        ProgramModal modal(&box, owner);
        box.show();
        box.raise();
        box.activateWindow();
        shown().push_back(&box);
        run_modal_loop([&box] {
            if (next_box_action() && box.isActiveWindow()) {
                // The slot is emptied before the call, so the action can arm another one, or open
                // a further box, without being run again itself.
                const std::function<void()> action = std::move(next_box_action());
                next_box_action() = nullptr;
                action();
            }
            // Tested after the action, so a button it clicks ends the loop in the same pass.
            return box.answer() != 0;
        });
        shown().pop_back();
        box.hide();
    }
    return box.answer();
}

} // namespace

int message_box(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    // A null owner is allowed and passes this test.
    if (owner && !IsWindow(owner)) return 0;
    bool queued = false;
    int serial = 0;
    const int answer = recorded_box_answer(owner, text, caption, style, &queued, &serial);
    if (queued) return answer;
    const int given = run_box(owner, text, caption, style);
    record_box_answer(serial, given);
    return given;
}

QDialog *shown_box() {
    return shown().empty() ? nullptr : shown().back();
}

// Gives nullptr for a null box, a dialog of another class, or an answer the box has no button for.
QAbstractButton *box_button(QDialog *box, int answer) {
    auto *b = dynamic_cast<BoxDialog *>(box);
    return b ? b->button(answer) : nullptr;
}

void when_next_box_active(std::function<void()> action) {
    next_box_action() = std::move(action);
}

} // namespace plat::qt
