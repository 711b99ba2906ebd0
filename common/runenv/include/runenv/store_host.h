// The host of the store's web services (its XML services and the reading
// notes kept at the store), shared by every library that talks to the
// store so that one setting points them all at the same place.
#pragma once

#include <string>

namespace lumeno {

inline constexpr char16_t kDefaultStoreXmlHost[] = u"xml.vantiro.co.kr";

// "host" or "host:port": the user setting HKCU\Software\Lumeno\Store
// "XmlHost", else kDefaultStoreXmlHost.  Requests go to it over HTTPS.
std::u16string storeXmlHost();

}  // namespace lumeno
