// The log-in view's settings (see login_settings.h).
#include "fetchery/login_settings.h"

#include "platform/registry.h"

namespace lumeno::fetchery {

// Keeps the last log-in id and the flag to remember it as two text values under one per-user
// registry key. A value that cannot be read leaves its field at the default.
LoginSettings readLoginSettings() {
  LoginSettings settings;
  if (auto id = readRegistryString(RegistryRoot::CurrentUser, kSettingsKey, u"LastLoginId")) settings.lastId = *id;
  if (auto used = readRegistryString(RegistryRoot::CurrentUser, kSettingsKey, u"UsedLastId"))
    settings.rememberId = *used == u"YES";
  return settings;
}

bool writeLoginSettings(const LoginSettings& settings) {
  // A failed id write ends the && early, so the flag is then not written.
  return writeRegistryValue(RegistryRoot::CurrentUser, kSettingsKey, u"LastLoginId",
                            RegistryValue::string(settings.lastId)) &&
         writeRegistryValue(RegistryRoot::CurrentUser, kSettingsKey, u"UsedLastId",
                            RegistryValue::string(settings.rememberId ? u"YES" : u"NO"));
}

}  // namespace lumeno::fetchery
