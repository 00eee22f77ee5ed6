// The main of every Qt test executable: the offscreen platform, chosen here because test
// discovery runs the executable without the test environment, then the layer.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "platform/qt/app.h"

namespace {

QtMessageHandler qt_default_handler = nullptr;

// The offscreen platform has no stacking order and no size hints, and says so each time.
void quiet_raise(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (text == QLatin1String("This plugin does not support raise()") ||
        text == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    qt_default_handler(type, context, text);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qt_default_handler = qInstallMessageHandler(quiet_raise);
    testing::InitGoogleTest(&argc, argv);
    plat::qt::start_layer(argc, argv);
    const int result = RUN_ALL_TESTS();
    plat::qt::stop_layer();
    return result;
}
