// The store's host settings, read in one place for every library and
// program that talks to the store: per-user values under HKCU
// "Software\Lumeno\Store", each "host" or "host:port".  "XmlHost" names the
// store's XML and download services, "WebHost" its web pages; the shelf's
// cover servers and the link handler's development hosts are read here too,
// by name with their own defaults.  Tests and the demo point them at the
// store simulator.
#pragma once

#include <string>
#include <string_view>

namespace lumeno {

inline constexpr std::u16string_view kStoreSettingsKey = u"Software\\Lumeno\\Store";
inline constexpr std::u16string_view kDefaultStoreXmlHost = u"xml.vantiro.co.kr";
inline constexpr std::u16string_view kDefaultStoreWebHost = u"www.vantiro.co.kr";

// The setting `name` with white space around it removed; `fallback` when it
// is missing, not text, or blank.
std::u16string storeHostSetting(std::u16string_view name, std::u16string_view fallback);

// "XmlHost", default "xml.vantiro.co.kr".
std::u16string storeXmlHost();

// "WebHost", default "www.vantiro.co.kr".
std::u16string storeWebHost();

}  // namespace lumeno
