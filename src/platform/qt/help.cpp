// WinHelp: the help document is bundled under its file name as a HELP resource (HTML);
// the commands choose one of its anchors.
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "platform/qt/help.h"
#include "platform/classic_user.h"

namespace plat::qt {

namespace {

constexpr const char *Scheme = "zqhelp";

// Documents come from the resources, never from the file system.
class HelpViewer final : public QTextBrowser {
  public:
    HelpViewer() {
        // Closed by the user, it goes as with HELP_QUIT; the next command opens a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        setOpenExternalLinks(true);
        resize(560, 440);
        connect(this, &QTextBrowser::sourceChanged, this, [this] {
            setWindowTitle(documentTitle().isEmpty() ? source().path() : documentTitle());
        });
    }

    QVariant loadResource(int type, const QUrl &url) override {
        if (url.scheme() != QLatin1String(Scheme)) return QTextBrowser::loadResource(type, url);
        std::size_t size = 0;
        const QByteArray name = url.path().toUtf8();
        const BYTE *data = FindResourceData("HELP", name.constData(), &size);
        if (!data) return {};
        return QString::fromUtf8(reinterpret_cast<const char *>(data),
                                 static_cast<qsizetype>(size));
    }
};

QPointer<HelpViewer> &viewer() {
    static QPointer<HelpViewer> v;
    return v;
}

// The anchor a command shows, or nullptr for a command or context there is none for.
const char *anchor_for(UINT command, DWORD data) {
    switch (command) {
    case HELP_CONTEXT: return data == 1 ? "file" : data == 2 ? "operation" : nullptr;
    case HELP_INDEX: return "index";
    case HELP_HELPONHELP: return "usinghelp";
    default: return nullptr;
    }
}

// The help file's name without any directory part.
QString base_name(LPCSTR file) {
    const QString f = QString::fromUtf8(file);
    return f.mid(qMax(f.lastIndexOf('/'), f.lastIndexOf('\\')) + 1);
}

} // namespace

QTextBrowser *help_viewer() {
    return viewer().data();
}

} // namespace plat::qt

BOOL WinHelp(HWND, LPCSTR help_file, UINT command, DWORD data) {
    using namespace plat::qt;
    if (command == HELP_QUIT) {
        delete viewer().data();
        return TRUE;
    }
    const char *anchor = anchor_for(command, data);
    if (!anchor || !help_file) return FALSE;
    const QString name = base_name(help_file);
    if (!FindResourceData("HELP", name.toUtf8().constData(), nullptr)) return FALSE;

    if (!viewer()) viewer() = new HelpViewer;
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    url.setPath(name);
    url.setFragment(QLatin1String(anchor));
    viewer()->setSource(url, QTextDocument::HtmlResource);
    viewer()->show();
    viewer()->raise();
    viewer()->activateWindow();
    return TRUE;
}
