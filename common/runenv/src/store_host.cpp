// The store host setting, read from the registry stand-in at each call so a
// changed setting applies to the next request.
#include "runenv/store_host.h"

#include "platform/registry.h"

namespace lumeno {

std::u16string storeXmlHost() {
  auto host = readRegistryString(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost");
  return host && !host->empty() ? *host : std::u16string(kDefaultStoreXmlHost);
}

}  // namespace lumeno
