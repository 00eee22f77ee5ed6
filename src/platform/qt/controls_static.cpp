// Statics: texts, and the pictures — frames, rectangles and simple statics — that show the
// control's client surface, so whatever the program draws into them stays until redrawn.
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

#include "platform/qt/texts.h"
#include "platform/qt/controls_kinds.h"

namespace plat::qt {

namespace {

class TextStatic final : public QLabel, public Control {
  public:
    TextStatic(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent)
        : QLabel(parent), Control(self, dialog) {
        // Without this QLabel would guess the format and render program text that looks like
        // markup instead of showing it as written.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        // The low five bits hold the static's type; flags such as SS_NOPREFIX lie above them and
        // must not disturb the match.
        switch (t.style & 0x1F) {
        case SS_CENTER: setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
        case SS_RIGHT: setAlignment(Qt::AlignRight | Qt::AlignTop); break;
        default: setAlignment(Qt::AlignLeft | Qt::AlignTop); break;
        }
    }
    QWidget *widget() override { return this; }

  private:
    void show_text(const QString &text) override { setText(shown_text(text)); }
};

class PictureStatic final : public QWidget, public Control {
  public:
    PictureStatic(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent)
        : QWidget(parent), Control(self, dialog), simple_((t.style & 0x1F) == SS_SIMPLE) {
        // Qt skips erasing the background, so paintEvent has to fill the exposed area from the
        // surface.
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (surrounds_others(t)) setAttribute(Qt::WA_TransparentForMouseEvents);
        // The record must have its client size by now, as add_control sees to: the look is drawn
        // once, at the size the surface has here.
        if (WindowRec *w = record()) draw_look(t.style & 0x1F, &w->client);
    }
    QWidget *widget() override { return this; }
    // The rectangle comes in surface pixels while update() takes widget units. Rounding outwards
    // keeps partly covered pixels from going stale: at a ratio of 1.5, 10 to 15 becomes 6 to 10.
    void flush(const Rect &r) override {
        const qreal dpr = devicePixelRatioF();
        const int l = qFloor(r.l / dpr), t = qFloor(r.t / dpr);
        update(l, t, qCeil(r.r / dpr) - l, qCeil(r.b / dpr) - t);
    }

  protected:
    void paintEvent(QPaintEvent *e) override {
        const WindowRec *w = record();
        if (!w) return;
        QPainter p(this);
        paint_surface(p, w->client, e->rect(), devicePixelRatioF());
        // Drawn over the surface at each paint, not into it, so a new text leaves nothing of the
        // old one behind.
        if (simple_ && !label_.isEmpty())
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label_);
    }

  private:
    // The kind's own look, until the program draws over it.
    static void draw_look(DWORD type, Surface *s) {
        const Rect all{0, 0, s->w, s->h};
        switch (type) {
        case SS_BLACKRECT: s->fill(all, 0x000000); break;
        case SS_GRAYRECT: s->fill(all, 0x808080); break;
        case SS_WHITERECT: s->fill(all, 0xFFFFFF); break;
        case SS_BLACKFRAME: outline(s, 0x000000); break;
        case SS_GRAYFRAME: outline(s, 0x808080); break;
        case SS_WHITEFRAME: outline(s, 0xFFFFFF); break;
        default: break;
        }
    }
    static void outline(Surface *s, std::uint32_t color) {
        s->fill(Rect{0, 0, s->w, 1}, color);
        s->fill(Rect{0, s->h - 1, s->w, s->h}, color);
        s->fill(Rect{0, 0, 1, s->h}, color);
        s->fill(Rect{s->w - 1, 0, s->w, s->h}, color);
    }

    void show_text(const QString &text) override {
        label_ = shown_text(text);
        update();
    }

    bool simple_;
    QString label_;
};

} // namespace

Control *make_static(const ControlTemplate &t, HWND self, HWND dialog, QWidget *parent) {
    if (shows_picture(t)) return new PictureStatic(t, self, dialog, parent);
    return new TextStatic(t, self, dialog, parent);
}

void paint_surface(QPainter &p, const Surface &s, const QRect &area, qreal scale) {
    // The extra pixel makes up for rounding the start down. At scale 1.25, x 1 and width 4 span
    // 1.25 to 6.25; 1 plus 5 would stop short of pixel 6.
    const QRect device(qFloor(area.x() * scale), qFloor(area.y() * scale),
                       qCeil(area.width() * scale) + 1, qCeil(area.height() * scale) + 1);
    // Clipping keeps the row reads below inside the surface.
    const QRect r = device.intersected(QRect(0, 0, s.w, s.h));
    if (r.isEmpty()) return;
    QImage img(r.size(), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y) {
        const std::uint32_t *src = s.row(r.top() + y) + r.left();
        auto *dst = reinterpret_cast<std::uint32_t *>(img.scanLine(y));
        for (int x = 0; x < r.width(); ++x)
            dst[x] = 0xFF000000u | src[x];
    }
    // With the ratio set, one image pixel fills one device pixel; the position goes back to widget
    // units, so at scale 2 device x 10 becomes 5.
    img.setDevicePixelRatio(scale);
    p.drawImage(QPointF(r.x() / scale, r.y() / scale), img);
}

} // namespace plat::qt
