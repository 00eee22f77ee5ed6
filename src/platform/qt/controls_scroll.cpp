// Scroll bar controls: the layer's classic scroll bar, reporting to the dialog with the
// control's handle, and answering SetScrollRange and SetScrollPos for SB_CTL.
#include "platform/qt/controls_kinds.h"
#include "platform/qt/scrollbar.h"

namespace plat::qt {

namespace {

class ScrollBarControl final : public ClassicScrollBar, public Control, public ScrollHost {
  public:
    ScrollBarControl(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent)
        : ClassicScrollBar((t.style & 0x01) == SBS_VERT ? Qt::Vertical : Qt::Horizontal, parent),
          Control(self, dialog) {
        set_target(dialog, self);
    }
    QWidget *widget() override { return this; }
    ClassicScrollBar *scroll_bar(int bar) override { return bar == SB_CTL ? this : nullptr; }

    void detach() override {
        Control::detach();
        set_target(HWND(), HWND());
    }

  private:
    void show_text(const QString &) override {}
};

} // namespace

Control *make_scroll_bar(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent) {
    return new ScrollBarControl(t, self, dialog, parent);
}

} // namespace plat::qt
