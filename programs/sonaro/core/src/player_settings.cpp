// The play-this-volume-only setting in the registry; see player_settings.h.
#include "sonaro/player_settings.h"

#include "platform/registry.h"

namespace lumeno::sonaro {
namespace {
constexpr std::u16string_view kKey = u"SOFTWARE\\Lumeno\\Sonaro";
constexpr std::u16string_view kValue = u"IsPlayThis";
}  // namespace

bool ReadPlayThisOnly() { return readRegistryString(RegistryRoot::CurrentUser, kKey, kValue) == u"Yes"; }

bool WritePlayThisOnly(bool on) {
  return writeRegistryValue(RegistryRoot::CurrentUser, kKey, kValue, RegistryValue::string(on ? u"Yes" : u"No"));
}

}  // namespace lumeno::sonaro
