// Query-string encoding: urlEncode makes a text safe as a query value (the
// shelf's return address for the store's log-in pages); urlDecode reads a
// percent-encoded UTF-8 text back (a store reply's error message).
#pragma once

#include <string>
#include <string_view>

namespace lumeno {

// Keeps ASCII letters, digits and "-_.~"; a blank becomes "+"; every other
// character becomes "%xx" (lower-case hex) per byte of its UTF-8 form.
std::u16string urlEncode(std::u16string_view text);

// A text without "%" comes back unchanged ("+" included).  Otherwise "%" and
// two hex digits become that byte, "+" a blank, a "%" not followed by two hex
// digits stays; the bytes read as UTF-8 (U+FFFD for malformed sequences) up
// to the first zero byte.
std::u16string urlDecode(std::u16string_view text);

}  // namespace lumeno
