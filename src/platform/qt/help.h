// The help viewer behind WinHelp: one window with a text browser on a bundled help document.
#pragma once

class QTextBrowser;
class QWidget;

namespace plat::qt {

// The open viewer's document view and its whole window, or nullptr.
QTextBrowser *help_viewer();
QWidget *help_window();

} // namespace plat::qt
