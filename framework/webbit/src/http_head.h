// Reading header values out of a response head kept as text (the status
// line and header lines, each ended by CRLF).
#pragma once

#include <optional>
#include <string_view>

namespace lumeno::webbit {

// The value of the first header called `name`, compared without regard to
// case as HTTP defines header names, with white space trimmed.
std::optional<std::string_view> headerValue(std::string_view head, std::string_view name);

}  // namespace lumeno::webbit
