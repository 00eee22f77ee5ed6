/*
 * Turns a text of the program into what the user reads, trying the whole text first, then the
 * printf format it was built from, then runs of its lines. Each of these ways answers nullopt when
 * it finds nothing, which hands the text on to the next, and the text itself is the last resort.
 * All of them end in the same lookup through QCoreApplication, so they find translations only once
 * install_program_translation has put a translator in place.
 */
#include "platform/qt/texts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>
#include <optional>

#include "platform/text/formatted.h"

namespace plat::qt {

namespace {

constexpr char Context[] = "Quazel";

// QCoreApplication::translate gives the source back when it has no entry, so an answer equal to
// the source counts as no translation. An entry translated by the very same text looks missing
// too.
std::optional<QString> lookup(const QString &source) {
    if (source.isEmpty()) return std::nullopt;
    const QByteArray utf8 = source.toUtf8();
    const QString t = QCoreApplication::translate(Context, utf8.constData());
    if (t == source) return std::nullopt;
    return t;
}

// A printf conversion: flags, width, precision, length, and its letter.
const QRegularExpression &conversion() {
    static const QRegularExpression re(
        QStringLiteral("%[-+ #0]*[0-9]*(?:\\.[0-9]+)?[hlLqjzt]*[a-zA-Z]"));
    return re;
}

// The %% pairs go first: in "5%% done" the second sign, the space as a flag and the d would
// otherwise read as a conversion.
QStringList conversions(const QString &format) {
    QStringList out;
    for (auto it =
             conversion().globalMatch(QString(format).replace(QLatin1String("%%"), QString()));
         it.hasNext();)
        out << it.next().captured();
    return out;
}

// The texts a format's conversions took in `text`: a pattern of the format's literal
// pieces with a group for each conversion.
std::optional<QStringList> arguments(const QString &format, const QString &text) {
    QString pattern = QStringLiteral("^");
    qsizetype at = 0;
    const QString plain = QString(format).replace(QLatin1String("%%"), QStringLiteral("\x01"));
    for (auto it = conversion().globalMatch(plain); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        pattern += QRegularExpression::escape(plain.mid(at, m.capturedStart() - at)) + "(.*?)";
        at = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(plain.mid(at)) + "$";
    // Only now do the marks for %% become percent signs; any earlier and they could be taken for
    // conversions.
    pattern.replace(QStringLiteral("\x01"), QStringLiteral("%"));
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QStringList args = m.capturedTexts();
    args.removeFirst();
    return args;
}

// The translation of the text's format with the text's own arguments, where the
// translation takes the same conversions in the same order.
std::optional<QString> through_format(const QString &text) {
    const std::optional<std::string> format = format_of(text.toStdString());
    if (!format) return std::nullopt;
    const QString source = QString::fromStdString(*format);
    const std::optional<QString> translated = lookup(source);
    // Equal lists let the loop below take the arguments by position. A translation "%s: %d" of "%d
    // of %s" is refused, since its arguments would land in the wrong places.
    if (!translated || conversions(*translated) != conversions(source)) return std::nullopt;
    const std::optional<QStringList> args = arguments(source, text);
    if (!args) return std::nullopt;
    QString out;
    qsizetype at = 0, i = 0;
    const QString plain = QString(*translated).replace(QLatin1String("%%"), QStringLiteral("\x01"));
    for (auto it = conversion().globalMatch(plain); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += plain.mid(at, m.capturedStart() - at) + args->at(i++);
        at = m.capturedEnd();
    }
    out += plain.mid(at);
    return out.replace(QStringLiteral("\x01"), QStringLiteral("%"));
}

// A piece of the program's that begins a line, looked up with the line break before it
// where it has one.
std::optional<QString> piece(const QString &run, bool after_break) {
    // The translation must begin with a break as well. That break is cut off here because
    // by_pieces puts one between the lines when it joins them.
    if (after_break)
        if (std::optional<QString> t = lookup('\n' + run); t && t->startsWith('\n'))
            return t->mid(1);
    return lookup(run);
}

// Lines without a translation are kept as they are; nullopt comes back only when no line or run
// had one.
std::optional<QString> by_pieces(const QString &text) {
    const QStringList lines = text.split('\n');
    QStringList out;
    bool any = false;
    for (qsizetype i = 0; i < lines.size();) {
        std::optional<QString> t;
        qsizetype j = lines.size() - 1;
        // The longest run of lines from here that is one of the program's pieces.
        for (; j >= i && !t; --j)
            t = piece(lines.mid(i, j - i + 1).join('\n'), i > 0);
        if (t) {
            out << *t;
            i = j + 2;
            any = true;
            continue;
        }
        // The \D makes the second group take the whole number: "Score: 120" splits into "Score: "
        // and "120". A line of digits alone does not match.
        static const QRegularExpression number(QStringLiteral("^(.*\\D)([0-9]+)$"));
        const QRegularExpressionMatch m = number.match(lines[i]);
        if (m.hasMatch() && (t = piece(m.captured(1), i > 0))) {
            out << *t + m.captured(2);
            any = true;
        } else {
            out << lines[i];
        }
        ++i;
    }
    if (!any) return std::nullopt;
    return out.join('\n');
}

} // namespace

// Needs the application object, which owns the translator as its parent. If the catalogue cannot
// be loaded, the texts are shown untranslated.
void install_program_translation() {
    auto *t = new QTranslator(qApp);
    const bool japanese = QLocale().language() == QLocale::Japanese;
    if (t->load(japanese ? QStringLiteral(":/i18n/quazel_ja.qm")
                         : QStringLiteral(":/i18n/quazel_en.qm")))
        QCoreApplication::installTranslator(t);
    else
        delete t;
}

QString shown_text(const QString &text) {
    if (std::optional<QString> t = lookup(text)) return *t;
    if (std::optional<QString> t = through_format(text)) return *t;
    if (std::optional<QString> t = by_pieces(text)) return *t;
    return text;
}

} // namespace plat::qt
