// The test interface's view of the help viewer.
#include <QTextBlock>
#include <QTextBrowser>

#include "platform/qt/help.h"
#include "platform/testapi.h"

namespace quazel_test {

HelpView help_view() {
    HelpView v;
    QTextBrowser *b = plat::qt::help_viewer();
    if (!b) return v;
    v.shown = b->isVisible();
    v.place = b->source().fragment().toStdString();
    v.title = b->windowTitle().toStdString();
    for (QTextBlock block = b->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QString &name : it.fragment().charFormat().anchorNames())
                v.anchors.push_back(name.toStdString());
    return v;
}

} // namespace quazel_test
