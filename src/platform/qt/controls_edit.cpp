// Single-line edit fields.
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include "platform/qt/controls_kinds.h"

namespace plat::qt {

namespace {

class EditControl;

// What the user may type: at most the limit of characters and, without automatic
// horizontal scrolling, no more than the field shows. The program's own texts are not
// checked, as QLineEdit::setText bypasses the validator.
class TypingRule final : public QValidator {
  public:
    explicit TypingRule(EditControl *edit);
    State validate(QString &text, int &) const override;
    void set_limit(int chars) { limit_ = chars; }

  private:
    EditControl *edit_;
    int limit_ = 0; // 0: no limit
};

class EditControl final : public QLineEdit, public Control {
  public:
    EditControl(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent)
        : QLineEdit(parent), Control(self, dialog), scrolls_(t.style & ES_AUTOHSCROLL),
          rule_(new TypingRule(this)) {
        setFrame(t.style & WS_BORDER);
        switch (t.style & 0x03) {
        case ES_CENTER: setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); break;
        case ES_RIGHT: setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
        default: setAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
        }
        setValidator(rule_);
        // A key the field cannot take rings, as at a full field of the classic edit.
        connect(this, &QLineEdit::inputRejected, this, [] { MessageBeep(0); });
        connect(this, &QLineEdit::textChanged, this, [this](const QString &now) {
            text_changed_by_user(now);
            notify(EN_CHANGE);
        });
    }
    QWidget *widget() override { return this; }

    LRESULT message(UINT msg, WPARAM wParam, LPARAM) override {
        if (msg != EM_LIMITTEXT) return 0;
        rule_->set_limit(wParam);
        return 0;
    }

    bool fits(const QString &text) const {
        if (scrolls_) return true;
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        // The inner margin of QLineEdit's text, and room for the cursor after the text.
        constexpr int text_margin = 2, cursor = 1;
        const QRect room =
            style()->subElementRect(QStyle::SE_LineEditContents, &opt, this) - textMargins();
        return fontMetrics().horizontalAdvance(text) <= room.width() - 2 * text_margin - cursor;
    }

  private:
    void show_text(const QString &text) override { setText(text); }

    bool scrolls_;
    TypingRule *rule_; // a child of the edit
};

TypingRule::TypingRule(EditControl *edit) : QValidator(edit), edit_(edit) {}

QValidator::State TypingRule::validate(QString &text, int &) const {
    if (limit_ > 0 && text.toUcs4().size() > limit_) return Invalid;
    return edit_->fits(text) ? Acceptable : Invalid;
}

} // namespace

Control *make_edit(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent) {
    return new EditControl(t, self, dialog, parent);
}

} // namespace plat::qt
