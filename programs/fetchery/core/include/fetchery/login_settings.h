// The log-in view's remembered settings: the last member id and whether to
// remember it, kept per user under HKCU "SOFTWARE\Lumeno\Fetchery".  The
// password is never stored.
#pragma once

#include <string>

namespace lumeno::fetchery {

inline constexpr std::u16string_view kSettingsKey = u"SOFTWARE\\Lumeno\\Fetchery";

struct LoginSettings {
  std::u16string lastId;
  bool rememberId = true;
};

// Missing values keep the defaults (no id, remember it).
LoginSettings readLoginSettings();
// "LastLoginId" and "UsedLastId" ("YES"/"NO"); false when not written.
bool writeLoginSettings(const LoginSettings& settings);

}  // namespace lumeno::fetchery
