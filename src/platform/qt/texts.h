// What the user reads of the program's texts. The program's text is the source; what is
// shown is its translation for the session's language (res/i18n), found whole, else
// through the format it was made from, else piece by piece for a text the program put
// together line by line (a number at the end of a line is kept). A text without any
// translation is shown as it stands.
#pragma once

#include <QString>

namespace plat::qt {

// The program's translation, chosen from the locale: Japanese sessions get the Japanese
// of the messages the program added in English, every other session the English of its
// Japanese texts.
void install_program_translation();

QString shown_text(const QString &text);

} // namespace plat::qt
