// Percent-encoding of request parameters and of texts callers put into URLs.
#pragma once

#include <string>
#include <string_view>

namespace lumeno::webbit {

// What happens to a "%" followed by two hexadecimal digits.
enum class Escapes {
  // Passes unchanged: the text comes from a URL's own query, where callers
  // have already encoded their values.
  Keep,
  // Is encoded like any other byte ("%25"): the text is a plain value.
  Encode,
};

// Encodes text in the bytes of charset: UTF-8 when the charset, trimmed,
// without "-" and "_" and lower-cased, contains "utf8"; CP949 when it
// contains "euckr"; otherwise the result is empty.  ASCII letters, digits and
// "-._~" stay, every other byte becomes "%" and two upper-case hex digits.
std::u16string urlEncode(std::u16string_view text, std::u16string_view charset, Escapes escapes);

// A path (or a query) as it may go on the request line, in UTF-8: letters,
// digits, "-._~!$&'()*+,;=:@/?" and "%" stay, so escapes the caller wrote
// reach the server unchanged; every other byte (blanks, controls, quotes,
// non-ASCII) becomes "%" and two upper-case hex digits.  A path never holds
// "?" here: callers split the query off first.
std::string escapedPath(std::u16string_view path);

}  // namespace lumeno::webbit
