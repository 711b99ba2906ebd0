// The store's host settings (store_host_settings.h).
#include "runenv/store_host_settings.h"

#include "platform/registry.h"
#include "platform/text.h"

namespace lumeno {

std::u16string storeHostSetting(std::u16string_view name, std::u16string_view fallback) {
  const auto value = readRegistryString(RegistryRoot::CurrentUser, kStoreSettingsKey, name);
  const std::u16string_view host = value ? trim(*value) : std::u16string_view();
  return std::u16string(host.empty() ? fallback : host);
}

std::u16string storeXmlHost() { return storeHostSetting(u"XmlHost", kDefaultStoreXmlHost); }

std::u16string storeWebHost() { return storeHostSetting(u"WebHost", kDefaultStoreWebHost); }

}  // namespace lumeno
