// The diagnostic system-information text: the command line, the system
// version and the program folders.  Showing it needs a message box, which
// the programs provide through MessageBoxPresenter.
#pragma once

#include <string>
#include <string_view>

#include "runenv/program_folder.h"

namespace lumeno {

// Shows a modal message box with an OK button; implemented by the programs.
class MessageBoxPresenter {
 public:
  virtual ~MessageBoxPresenter() = default;
  virtual void showMessage(std::u16string_view caption, std::u16string_view text) = 0;
};

inline constexpr std::u16string_view kSystemInfoCaption = u"시스템 정보 확인";

// "<command line>\r\nOS Ver:<major>.<minor>", then one line per folder:
// "\r\n" + label + folder, for programFilesFolder, lumenoFolder,
// windowsSystemFolder, myDocumentFolder, appDataFolder, defaultBookFolder.
std::u16string SystemInfoText(std::u16string_view commandLine, const ProgramFolder& folders);

}  // namespace lumeno
