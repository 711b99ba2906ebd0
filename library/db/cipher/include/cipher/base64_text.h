// Base64 text for enciphered database columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Crypt {

// Base64 of the bytes (RFC 4648 alphabet, "=" padding) into `text`; returns
// the text length, or 0 with `text` untouched when there is nothing to encode.
int encodeBase64Text(const uint8_t* bytes, int count, std::u16string& text);

// Decodes `text` into `buffer` and returns the byte count.  0, with the
// buffer untouched, when the text is not valid Base64 or its bytes do not
// fit `bufferSize`.
int decodeBase64Text(std::u16string_view text, uint8_t* buffer, int bufferSize);

}  // namespace Crypt
