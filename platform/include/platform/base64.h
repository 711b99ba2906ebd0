// Base64 (RFC 4648, standard alphabet, "=" padding): the digits shared by
// the enciphered database columns and data: URLs, each of which decides
// itself how strictly it reads a text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumeno {

// The value of one base64 digit, -1 for any other unit ("=" included).
int base64DigitValue(char16_t c);

// Base64 of `bytes`, padded with "=" to a multiple of four characters.
std::string base64Encoded(std::span<const uint8_t> bytes);

}  // namespace lumeno
