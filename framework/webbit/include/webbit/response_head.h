// Reading a response head kept as text (the status line and the header
// lines, each ended by CRLF, and the closing empty line): the status, the
// type of the body, its charset and length, and decoding a text body.
// Heads come from servers we do not control; every function accepts any
// text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webbit/webbit.h"

namespace lumeno::webbit {

// How the bytes of a text body become UTF-16.
enum class DecodeMode : int32_t {
  Oem = 0,  // "the system OEM code page": CP949
  Utf8 = 1,
  Ansi = 2,  // "the thread's ANSI code page": CP949
};

struct ContentType {
  QuvoWebbitResponseType type = QuvoWebbitResponseNone;
  std::u16string charset;  // named by the response, else the creation charset
};

// The value of the first header called `name`, compared without regard to
// case as HTTP defines header names, with white space trimmed.
std::optional<std::string_view> headerValue(std::string_view head, std::string_view name);

// The number after "HTTP/1.0 " or "HTTP/1.1 " on the status line; 0 when
// there is none.
int32_t parseStatus(std::string_view head);

// No Content-Type header: type None.  Text when the value names text, plain,
// xml, xhtml or html; otherwise binary.  The charset parameter decides the
// charset, else `creationCharset` does.
ContentType parseContentType(std::string_view head, std::u16string_view creationCharset);

// -1 for a chunked body, the Content-Length value, or 0 when neither is given.
int64_t parseContentLength(std::string_view head);

// The seconds a Retry-After header given as a number asks to wait (at most
// INT32_MAX); -1 when there is none, or when it is written as a date or
// is no number at all.
int32_t parseRetryAfter(std::string_view head);

// UTF-8 for "UTF-8" and "UTF8", the ANSI code page for "UNICODE", the OEM
// code page for anything else (compared without regard to case).
DecodeMode decodeMode(std::u16string_view responseCharset);

// The body as UTF-16, ending at its first zero character.
std::u16string decodeBody(std::string_view bytes, DecodeMode mode);

}  // namespace lumeno::webbit
