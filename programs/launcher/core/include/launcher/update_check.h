// The update run the splash starts: bring the prepared set into place with
// Preparo, then ask ParvoUpdate whether product files need updating.  It runs
// off the window's thread (both libraries wait on the network) and reports
// what the window is to show once it is done.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "launcher/update_bindings.h"

namespace lumeno::launcher {

inline constexpr std::u16string_view kUpdateStartFailedMessage =
    u"업데이트 프로그램을 실행하는데 실패하였습니다.\r\n\r\n프로그램이 정상적으로 설치되어 있는지 확인 바랍니다.";

// Said on the splash when the program folder cannot be written: the files of
// a package-managed install are the package manager's to update.
inline constexpr std::u16string_view kReadOnlyFolderText =
    u"이 설치본은 패키지 관리자가 업데이트합니다. 업데이트 없이 시작합니다.";

struct UpdateCheckResult {
  // 1 when files need updating (the update dialog follows), else 0.
  int32_t result = 0;
  // How many times the window shows kUpdateStartFailedMessage (0 to 2).
  int32_t failureMessages = 0;
  // The open binding, kept for the update dialog; null when Preparo could
  // not be opened.
  std::unique_ptr<ParvoUpdateBinding> binding;
  // True when no update was tried because the program folder is not
  // writable by this user.
  bool folderReadOnly = false;
};

// Whether this user may change the program folder's files (the update
// writes its staging folder there and replaces files in place).
bool CanUpdateInPlace(std::u16string_view programFolder);

// The staging folder both libraries receive: the program folder + "/update".
std::u16string StagingFolder(std::u16string_view programFolder);

// The whole run: the preparation, then, when Preparo could be opened, the
// product update; nothing at all in a folder that cannot be written.
UpdateCheckResult RunUpdateCheck(std::u16string_view programFolder);

// Its two steps.  RunPreparation answers false when Preparo could not be
// opened: then nothing more is tried and the run ends silently with 0.
bool RunPreparation(std::u16string_view programFolder, UpdateCheckResult& check);
void OpenProductUpdate(std::u16string_view programFolder, UpdateCheckResult& check);

}  // namespace lumeno::launcher
