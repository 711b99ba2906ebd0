// The splash's update run (see update_check.h).
#include "launcher/update_check.h"

#include <unistd.h>

#include "platform/paths.h"

namespace lumeno::launcher {

std::u16string StagingFolder(std::u16string_view programFolder) { return joinPath(programFolder, u"update"); }

// Without Preparo (library missing, or the update server unreachable) no
// update is tried at all, silently.  Preparo is unloaded before
// ParvoUpdate is loaded.
bool RunPreparation(std::u16string_view programFolder, UpdateCheckResult& check) {
  PreparoBinding preparo(programFolder);
  if (!preparo.open(StagingFolder(programFolder))) return false;
  if (preparo.isChanged() && !preparo.process()) ++check.failureMessages;
  return true;
}

void OpenProductUpdate(std::u16string_view programFolder, UpdateCheckResult& check) {
  check.binding = std::make_unique<ParvoUpdateBinding>(programFolder);
  if (!check.binding->open(StagingFolder(programFolder))) ++check.failureMessages;
  check.result = check.binding->isChanged() ? 1 : 0;
}

bool CanUpdateInPlace(std::u16string_view programFolder) {
  return !programFolder.empty() && access(toNativePath(programFolder).c_str(), W_OK | X_OK) == 0;
}

UpdateCheckResult RunUpdateCheck(std::u16string_view programFolder) {
  UpdateCheckResult check;
  if (!CanUpdateInPlace(programFolder)) {
    check.folderReadOnly = true;
    return check;
  }
  if (RunPreparation(programFolder, check)) OpenProductUpdate(programFolder, check);
  return check;
}

}  // namespace lumeno::launcher
