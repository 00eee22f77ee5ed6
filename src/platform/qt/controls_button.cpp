// Push buttons, radio buttons, check boxes and group boxes.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/texts.h"
#include "platform/qt/controls_kinds.h"

namespace plat::qt {

namespace {

// Any button kind; `automatic` ones check themselves when clicked, the others leave their
// mark to the program.
template <class Base> class ButtonControl final : public Base, public Control {
  public:
    ButtonControl(HWND self, HWND dialog, QWidget *parent, bool automatic)
        : Base(parent), Control(self, dialog), automatic_(automatic) {
        QObject::connect(this, &QAbstractButton::clicked, this, [this] { notify(BN_CLICKED); });
    }
    QWidget *widget() override { return this; }

  protected:
    void nextCheckState() override {
        if (automatic_) Base::nextCheckState();
    }
    // The whole control takes the click, not only its mark and text.
    bool hitButton(const QPoint &pos) const override { return this->rect().contains(pos); }

  private:
    void show_text(const QString &text) override { this->setText(shown_text(text)); }

    bool automatic_;
};

class GroupBoxControl final : public QGroupBox, public Control {
  public:
    GroupBoxControl(HWND self, HWND dialog, QWidget *parent)
        : QGroupBox(parent), Control(self, dialog) {}
    QWidget *widget() override { return this; }

  private:
    void show_text(const QString &text) override { setTitle(shown_text(text)); }
};

QAbstractButton *button_widget(Control *c) {
    return c ? qobject_cast<QAbstractButton *>(c->widget()) : nullptr;
}

} // namespace

Control *make_button(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent) {
    switch (t.style & 0x0F) {
    case BS_GROUPBOX: return new GroupBoxControl(self, dialog, parent);
    case BS_AUTORADIOBUTTON:
    case BS_RADIOBUTTON: {
        auto *b = new ButtonControl<QRadioButton>(self, dialog, parent,
                                                  (t.style & 0x0F) == BS_AUTORADIOBUTTON);
        // Grouping is by runs of the template, never by parent widget.
        b->setAutoExclusive(false);
        return b;
    }
    case BS_AUTOCHECKBOX:
    case BS_CHECKBOX:
        return new ButtonControl<QCheckBox>(self, dialog, parent,
                                            (t.style & 0x0F) == BS_AUTOCHECKBOX);
    default: {
        auto *b = new ButtonControl<QPushButton>(self, dialog, parent, false);
        // Enter belongs to the dialog procedure, never to Qt's default-button logic.
        b->setAutoDefault(false);
        b->setDefault((t.style & 0x0F) == BS_DEFPUSHBUTTON);
        return b;
    }
    }
}

bool set_button_check(Control *c, bool checked) {
    QAbstractButton *b = button_widget(c);
    if (!b || !b->isCheckable()) return false;
    // An exclusive group refuses to clear its checked button; the program may.
    QButtonGroup *group = b->group();
    const bool exclusive = group && group->exclusive();
    if (exclusive) group->setExclusive(false);
    b->setChecked(checked);
    if (exclusive) group->setExclusive(true);
    return true;
}

bool button_checked(Control *c) {
    QAbstractButton *b = button_widget(c);
    return b && b->isChecked();
}

} // namespace plat::qt
