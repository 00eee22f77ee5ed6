#include "platform/qt/app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QScreen>
#include <QTranslator>
#include <memory>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include "platform/qt/layer.h"
#include "platform/qt/mainwidget.h"
#include "platform/qt/msgbox.h"
#include "platform/qt/pump.h"
#include "platform/qt/texts.h"
#include "platform/qt/window.h"

namespace plat::qt {

namespace {

struct InstanceRec : Object {
    static constexpr int Kind = handle_kind::Instance;
};

std::unique_ptr<QApplication> &owned_app() {
    static std::unique_ptr<QApplication> app;
    return app;
}

HINSTANCE instance;

// Buttons without icons, so that every platform draws a dialog with the same pixels; a
// separator in a menu bar right-aligns the menus after it.
class LayerStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        if (hint == SH_DrawMenuBarSeparator) return 1;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Copies first: a procedure may destroy windows.
std::vector<HWND> top_level_windows() {
    std::vector<HWND> out;
    for (HWND h : enlisted_windows())
        if (WindowRec *w = lookup<WindowRec>(h); w && !w->parent && !w->destroyed) out.push_back(h);
    return out;
}

void palette_changed(HWND realizer) {
    for (HWND h : top_level_windows())
        SendMessage(h, WM_PALETTECHANGED, realizer.v, 0);
}

void beep(UINT) {
    QApplication::beep();
}

void screen_size(int *w, int *h) {
    // In device pixels, as every size the program sees.
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        *w = qRound(s->size().width() * s->devicePixelRatio());
        *h = qRound(s->size().height() * s->devicePixelRatio());
    }
}

void install_translations() {
    auto *t = new QTranslator(qApp);
    if (t->load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(t);
    else
        delete t;
    install_program_translation();
}

} // namespace

bool query_end_session() {
    for (HWND h : top_level_windows())
        if (IsWindow(h) && SendMessage(h, WM_QUERYENDSESSION, 0, 0) == 0) return false;
    return true;
}

void start_layer(int &argc, char **argv) {
    if (!QApplication::instance()) {
        // The desktop's scale sizes the windows; the program counts in device pixels, and a
        // whole factor keeps each of them one pixel on the screen (1.5 is taken as 2).
        if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR_ROUNDING_POLICY"))
            QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
                Qt::HighDpiScaleFactorRoundingPolicy::Round);
        owned_app() = std::make_unique<QApplication>(argc, argv);
    }
    track_dispatcher(true);
    if (instance) return;
    // Docks and task bars group the windows under the menu entry: the window class is the
    // entry's StartupWMClass, whatever the executable is called, and the application id
    // its name.
    QCoreApplication::setApplicationName(QStringLiteral("quazel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quazel.Quazel"));
    QApplication::setStyle(new LayerStyle);
    install_translations();
    Hooks &h = hooks();
    h.message_box = message_box;
    h.beep = beep;
    h.palette_changed = palette_changed;
    h.screen_size = screen_size;
    h.wake = wake_events;
#if QT_CONFIG(sessionmanager)
    // The program's question needs the user; without leave to ask, it is not asked.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager &m) {
        if (!m.allowsInteraction()) return;
        if (!query_end_session()) m.cancel();
        m.release();
    });
#endif
    instance = HINSTANCE(handle_alloc(InstanceRec::Kind, std::make_unique<InstanceRec>()));
}

void stop_layer() {
    for (HWND h : std::vector<HWND>(enlisted_windows())) {
        if (MainWidget *mw = main_widget(h)) {
            mw->detach();
            retire_widget(mw);
            release_window(h);
        }
    }
    collect_retired();
    track_dispatcher(false);
    owned_app().reset();
}

HINSTANCE program_instance() {
    return instance;
}

} // namespace plat::qt
