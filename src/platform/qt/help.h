// The help viewer behind WinHelp: one text browser window on a bundled help document.
#pragma once

class QTextBrowser;

namespace plat::qt {

// The open viewer, or nullptr.
QTextBrowser *help_viewer();

} // namespace plat::qt
