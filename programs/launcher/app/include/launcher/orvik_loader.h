// The launcher's program entry, OrvikLoader: register the link schemes,
// show the splash with its update run, show the update dialog when files
// need updating, then start (or hand the command line to) the program the
// command line asks for.  The target is reached in every case, also when
// the update failed or was left with the exit button.
#pragma once

#include <string>
#include <string_view>

#include "launcher/notice_view.h"

namespace lumeno {
class MimeDefaults;
class MessageBoxPresenter;
}  // namespace lumeno

namespace lumeno::launcher {

// What the entry needs of the desktop; the program passes the real ones.
struct LauncherDesktop {
  MimeDefaults& mimeDefaults;
  MessageBoxPresenter& messages;
  NoticeViewKind noticeKind;
};

// The command-line text to pass on, with " /parvo:needAfterService" when the
// update left a launcher file waiting for the after-service.
std::u16string CommandLineToPassOn(std::u16string_view commandLine, bool needAfterService);

// Runs the launcher over `commandLine` (the text after the program name) in
// a running QApplication; the exit code is the result of the last dialog.
int RunOrvikLoader(std::u16string_view commandLine, LauncherDesktop& desktop);

}  // namespace lumeno::launcher
