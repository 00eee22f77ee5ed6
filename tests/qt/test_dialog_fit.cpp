// Every template of the program's resource script as the user sees it: each static text,
// push button, radio button and check box shows its whole text inside its control.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/qt/dialog.h"
#include "test_dialog_support.h"

using namespace dialog_test;

namespace {

// The text as shown: a mnemonic's "&" takes no room, "&&" is one "&".
QString shown_text(const QString &text) {
    // An "&" with a character after it is skipped and that character is copied unseen, so "&&"
    // leaves one "&" and is not read twice. "Save && &Exit" becomes "Save & Exit"; a lone "&" at
    // the end stays.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

std::string report(const QString &text, const char *what, int needed, int room) {
    // Each arg() fills the lowest number still open, so the calls follow the placeholders and not
    // the parameters. "Blue", "width", 40 and 31 give: "Blue" needs 40 px width, has 31.
    return QStringLiteral("\"%1\" needs %2 px %3, has %4")
        .arg(text)
        .arg(needed)
        .arg(QLatin1String(what))
        .arg(room)
        .toStdString();
}

// What does not fit in one control, or "".
std::string misfit(QWidget *w) {
    // Measures with the widget's own font, since each template may name another one.
    const QFontMetrics fm(w->font());
    QString text;
    int room = w->width(), needed = 0, lines_room = w->height();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        text = label->text();
        // Wrapped at word boundaries only: no word may be broken.
        const QRect r = fm.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text);
        // The longest word decides the width, because lines may break between words but not inside
        // them.
        needed = 0;
        for (const QString &word : text.split(' ', Qt::SkipEmptyParts))
            needed = std::max(needed, fm.horizontalAdvance(word));
        // The height is that of the wrapped text: two lines of 17 pixels need 34 and do not fit a
        // label 30 high.
        if (r.height() > lines_room) return report(text, "height", r.height(), lines_room);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        text = shown_text(button->text());
        needed = fm.horizontalAdvance(text);
        if (qobject_cast<QPushButton *>(w)) {
            // The frame takes its width on the left and on the right.
            needed += 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        } else {
            // A button that is not a push button has its mark and a gap before the text. Radio
            // buttons and check boxes have their own style metrics for both.
            const bool radio = qobject_cast<QRadioButton *>(w);
            needed += w->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                                    : QStyle::PM_IndicatorWidth,
                                              nullptr, w) +
                      w->style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                    : QStyle::PM_CheckBoxLabelSpacing,
                                              nullptr, w);
        }
        // Button texts are not wrapped, so one line has to fit.
        if (fm.height() > lines_room) return report(text, "height", fm.height(), lines_room);
    } else {
        // Controls that are neither labels nor buttons pass unchecked.
        return "";
    }
    // A button without text would still count its frame or mark, so an empty text is accepted
    // first. A text exactly as wide as its room fits.
    if (text.isEmpty() || needed <= room) return "";
    return report(text, "width", needed, room);
}

class TemplateFit : public DialogTest {};

TEST_F(TemplateFit, EveryTextOfEveryTemplateFitsItsControl) {
    const ResourceScript &script = resource_script();
    // An empty or badly read script would let the loop below pass without having checked anything.
    ASSERT_GE(script.dialogs.size(), 8u);
    for (const auto &[name, t] : script.dialogs) {
        // Filled while the dialog is up and reported after it has ended, so one run lists the
        // misfits of the whole template.
        std::vector<std::string> misfits;
        quazel_test::on_dialog(name.c_str(), [&](HWND dlg) {
            for (plat::qt::Control *c : plat::qt::dialog_of(dlg)->controls())
                if (const std::string m = misfit(c->widget()); !m.empty()) misfits.push_back(m);
            EndDialog(dlg, 0);
        });
        DialogBox(HINSTANCE(), name.c_str(), owner_, recording_proc_instance());
        for (const std::string &m : misfits)
            ADD_FAILURE() << name << ": " << m;
    }
}

} // namespace
