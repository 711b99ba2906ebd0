// The system-information text and its message box; see system_info.h.
#include "runenv/system_info.h"

#include "platform/text.h"
#include "runenv/app_run_env.h"

namespace lumeno {

std::u16string SystemInfoText(std::u16string_view commandLine, const ProgramFolder& folders) {
  const std::u16string line(commandLine);
  std::u16string text =
      u16format(u"%s\r\nOS Ver:%d.%d", line.c_str(), folders.GetOsMajorVersion(), folders.GetOsMinorVersion());
  const std::pair<std::u16string_view, const std::u16string&> rows[] = {
      {u"programFilesFolder:", folders.GetProgramFilesFolder()},
      {u"lumenoFolder:", folders.GetLumenoFolder()},
      {u"windowsSystemFolder:", folders.GetWindowsSystemFolder()},
      {u"myDocumentFolder:", folders.GetMyDocumentFolder()},
      {u"appDataFolder:", folders.GetAppDataFolder()},
      {u"defaultBookFolder:", folders.GetDefaultBookFolder()},
  };
  for (const auto& [label, folder] : rows) {
    text += u"\r\n";
    text += label;
    text += folder;
  }
  return text;
}

void AppRunEnv::ShowSystemInfo(MessageBoxPresenter& presenter) const {
  presenter.showMessage(kSystemInfoCaption, SystemInfoText(GetCommandLine(), folders));
}

}  // namespace lumeno
