// Header look-up in a response head; see http_head.h.
#include "http_head.h"

#include "platform/text.h"

namespace lumeno::webbit {

std::optional<std::string_view> headerValue(std::string_view head, std::string_view name) {
  size_t lineStart = head.find("\r\n");  // the status line has no name
  while (lineStart != std::string_view::npos) {
    lineStart += 2;
    const size_t lineEnd = head.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) break;
    const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && equalsIgnoreCase(trim(line.substr(0, colon)), name)) {
      return trim(line.substr(colon + 1));
    }
    lineStart = lineEnd;
  }
  return std::nullopt;
}

}  // namespace lumeno::webbit
