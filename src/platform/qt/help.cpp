// WinHelp: the help document is bundled under its file name as a HELP resource (HTML);
// the commands choose one of its anchors. The viewer is the classic help window's: the
// program's icon, Contents and Back above the document.
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/classic_user.h"
#include "platform/qt/app.h"
#include "platform/qt/cursor.h"
#include "platform/qt/help.h"

namespace plat::qt {

namespace {

constexpr const char *Scheme = "zqhelp";

// Documents come from the resources, never from the file system.
class HelpBrowser final : public QTextBrowser {
  public:
    explicit HelpBrowser(QWidget *parent) : QTextBrowser(parent) {}

    QVariant loadResource(int, const QUrl &url) override {
        if (url.scheme() != QLatin1String(Scheme)) return {};
        std::size_t size = 0;
        const QByteArray name = url.path().toUtf8();
        const BYTE *data = FindResourceData("HELP", name.constData(), &size);
        if (!data) return {};
        return QString::fromUtf8(reinterpret_cast<const char *>(data),
                                 static_cast<qsizetype>(size));
    }
};

// The address of a place in a help document.
QUrl place_url(const QString &file, const QString &anchor) {
    QUrl url;
    url.setScheme(QLatin1String(Scheme));
    url.setPath(file);
    url.setFragment(anchor);
    return url;
}

class HelpWindow final : public QWidget {
  public:
    HelpWindow() {
        // Closed by the user, it goes as with HELP_QUIT; the next command opens a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowIcon(icon_of(LoadIcon(program_instance(), "ZQ11")));
        browser_ = new HelpBrowser(this);
        // Links are followed here: the toolkit would hand our own addresses to a browser.
        browser_->setOpenLinks(false);
        contents_ = new QPushButton(QStringLiteral("&Contents"), this);
        back_ = new QPushButton(QStringLiteral("&Back"), this);
        back_->setEnabled(false);
        for (QPushButton *b : {contents_, back_}) {
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::TabFocus);
        }
        auto *bar = new QHBoxLayout;
        bar->addWidget(contents_);
        bar->addWidget(back_);
        bar->addStretch();
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        layout->addWidget(browser_);
        resize(560, 440);
        connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl &u) { follow(u); });
        connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
        connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(contents_, &QPushButton::clicked, this, [this] {
            show_place(place_url(browser_->source().path(), QStringLiteral("index")));
        });
        connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
            const QString title = browser_->documentTitle();
            setWindowTitle(title.isEmpty() ? browser_->source().path() : title);
        });
    }

    QTextBrowser *browser() const { return browser_; }

    void show_place(const QUrl &url) { browser_->setSource(url, QTextDocument::HtmlResource); }

  private:
    // A place in the help moves within the viewer; only a real web address goes to the
    // desktop, and anything else is ignored.
    void follow(const QUrl &link) {
        const QUrl url = browser_->source().resolved(link);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String(Scheme)) {
            if (FindResourceData("HELP", url.path().toUtf8().constData(), nullptr)) show_place(url);
        } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            QDesktopServices::openUrl(url);
        }
    }

    HelpBrowser *browser_;
    QPushButton *contents_, *back_;
};

QPointer<HelpWindow> &viewer() {
    static QPointer<HelpWindow> v;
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
    return viewer() ? viewer()->browser() : nullptr;
}

QWidget *help_window() {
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

    if (!viewer()) viewer() = new HelpWindow;
    viewer()->show_place(place_url(name, QLatin1String(anchor)));
    viewer()->show();
    viewer()->raise();
    viewer()->activateWindow();
    return TRUE;
}
