// Reading the viewport meta element's width and height.
#include "corvel/viewport.h"

#include <algorithm>

namespace Qorin {

namespace {

// Scans the content text from one equals sign to the next, taking the word before it as the key
// and the run up to the next separator after it as the value. Only width and height are kept, and
// the first of each wins, even when its value reads as 0.
bool isSeparator(char16_t c) { return c == u',' || c == u';' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

std::u16string_view trimmedView(std::u16string_view text) {
  while (!text.empty() && isSeparator(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSeparator(text.back())) text.remove_suffix(1);
  return text;
}

bool equalsAscii(std::u16string_view text, std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c != char16_t(ascii[i])) return false;
  }
  return true;
}

// The leading digits as pixels; 0 (the reader's page) for a value without
// them, such as "device-width".
int32_t sideOf(std::u16string_view value) {
  int64_t number = 0;
  size_t i = 0;
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
    number = std::min<int64_t>(number * 10 + (value[i] - u'0'), kMaxViewportSide);
  if (i == 0) return 0;
  // A written 0 becomes 1, since 0 is the answer for a value without digits; "600.5" reads as 600.
  return int32_t(std::clamp<int64_t>(number, 1, kMaxViewportSide));
}

}  // namespace

ViewportSize parseViewport(std::u16string_view content) {
  ViewportSize size;
  bool widthSeen = false, heightSeen = false;
  size_t at = 0;
  while (at < content.size()) {
    const size_t equals = content.find(u'=', at);
    if (equals == std::u16string_view::npos) break;
    const std::u16string_view before = trimmedView(content.substr(at, equals - at));
    // Only the last word before the equals sign is the key, so stray words ahead of it are
    // dropped: in "foo width=600" the key is width.
    const size_t keyStart = before.find_last_of(u",; \t\r\n");
    const std::u16string_view key = keyStart == std::u16string_view::npos ? before : before.substr(keyStart + 1);
    size_t valueStart = equals + 1;
    while (valueStart < content.size() && (content[valueStart] == u' ' || content[valueStart] == u'\t')) ++valueStart;
    size_t valueEnd = valueStart;
    while (valueEnd < content.size() && !isSeparator(content[valueEnd])) ++valueEnd;
    const std::u16string_view value = content.substr(valueStart, valueEnd - valueStart);
    if (!widthSeen && equalsAscii(key, "width")) {
      size.width = sideOf(value);
      widthSeen = true;
    } else if (!heightSeen && equalsAscii(key, "height")) {
      size.height = sideOf(value);
      heightSeen = true;
    }
    // valueEnd lies past the equals sign even for an empty value, so each pass moves forward and
    // the loop ends.
    at = valueEnd;
  }
  return size;
}

}  // namespace Qorin
