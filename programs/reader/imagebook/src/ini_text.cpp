// Ini-style lookups in a text held in memory; see ini_text.h.
#include "imagebook/ini_text.h"

#include <limits>

#include "platform/text.h"

namespace Qorin {
namespace {

// Where the value of `pattern` starts inside [from, sectionEnd), or npos.
size_t findKey(std::u16string_view text, std::u16string_view pattern, size_t from, size_t sectionEnd) {
  const size_t at = text.find(pattern, from);
  if (at == std::u16string_view::npos || at >= sectionEnd) return std::u16string_view::npos;
  return at + pattern.size();
}

}  // namespace

// Returns the raw text after the equals sign, so callers trim it themselves. Section and key must
// match in case. The fallback stands in for a missing section or key only; a key with nothing
// after its sign gives an empty string.
std::u16string IniTextGetString(std::u16string_view text, std::u16string_view section, std::u16string_view key,
                                std::u16string_view fallback) {
  section = lumeno::trim(section);
  key = lumeno::trim(key);
  if (text.empty() || section.empty() || key.empty()) return std::u16string(fallback);
  const std::u16string header = u"[" + std::u16string(section) + u"]";
  const size_t headerAt = text.find(header);
  if (headerAt == std::u16string_view::npos) return std::u16string(fallback);
  const size_t bodyStart = headerAt + header.size();
  size_t sectionEnd = text.find(u'[', bodyStart);
  if (sectionEnd == std::u16string_view::npos) sectionEnd = text.size();

  // The tight form is tried across the whole section before the form with one space, so "key="
  // wins even when "key =" comes earlier.
  size_t valueStart = findKey(text, std::u16string(key) + u"=", headerAt, sectionEnd);
  if (valueStart == std::u16string_view::npos) valueStart = findKey(text, std::u16string(key) + u" =", headerAt, sectionEnd);
  if (valueStart == std::u16string_view::npos) return std::u16string(fallback);
  // A last line without CRLF runs to the end of the text.
  size_t valueEnd = text.find(u"\r\n", valueStart);
  if (valueEnd == std::u16string_view::npos) valueEnd = text.size();
  return std::u16string(text.substr(valueStart, valueEnd - valueStart));
}

// Reads an optional sign and then leading digits, stopping at the first other character: "12abc"
// gives 12, and a lone "-" gives 0. The fallback covers a missing or blank value.
int32_t IniTextGetInt(std::u16string_view text, std::u16string_view section, std::u16string_view key,
                      int32_t fallback) {
  const std::u16string value = IniTextGetString(text, section, key, u"");
  const std::u16string_view trimmed = lumeno::trim(value);
  if (trimmed.empty()) return fallback;
  size_t at = 0;
  bool negative = false;
  if (trimmed[0] == u'-' || trimmed[0] == u'+') {
    negative = trimmed[0] == u'-';
    at = 1;
  }
  // Saturates instead of overflowing on a hostile run of digits.
  int64_t number = 0;
  for (; at < trimmed.size() && trimmed[at] >= u'0' && trimmed[at] <= u'9'; ++at) {
    // Clamping after each digit keeps the next product far inside int64_t; "99999999999" stays at
    // 2147483647, and with a minus sign becomes -2147483647.
    number = std::min<int64_t>(number * 10 + (trimmed[at] - u'0'), std::numeric_limits<int32_t>::max());
  }
  return int32_t(negative ? -number : number);
}

}  // namespace Qorin
