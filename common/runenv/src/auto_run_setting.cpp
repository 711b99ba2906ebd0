// The shared "AutoRun" setting (section "Updater" of "setinfo.ini"): whether
// the launcher's update dialog closes by itself and goes on to start the
// requested program.
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "runenv/app_run_env.h"

namespace lumeno {

bool AppRunEnv::IsAutoRunUpdate() const {
  const std::u16string& file = folders.GetSettingsFile();
  if (file.empty()) return true;
  return getPrivateProfileInt(u"Updater", u"AutoRun", 1, toNativePath(file)) == 1;
}

bool AppRunEnv::SetAutoRunUpdate(bool on) const {
  const std::u16string& file = folders.GetSettingsFile();
  if (file.empty()) return false;
  return writePrivateProfileString(u"Updater", u"AutoRun", on ? u"1" : u"0", toNativePath(file));
}

}  // namespace lumeno
