// Text conversions and helpers shared by every module.
//
// UTF-16 text is char16_t.  "The system code page" of the original Windows
// programs is CP949 here, whatever the process locale says, and nothing in
// this file depends on the locale.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace lumeno {

// UTF-8 to UTF-16.  Malformed sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
// UTF-16 to UTF-8.  Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or values beyond U+10FFFF).
bool isValidUtf8(std::string_view text);

// CP949 (the Korean Windows code page) to UTF-16.  A byte sequence CP949 does
// not define becomes U+FFFD and decoding goes on with the next byte.
std::u16string cp949ToUtf16(std::string_view bytes);
// UTF-16 to CP949.  A character CP949 cannot hold becomes '?'.
std::string utf16ToCp949(std::u16string_view text);

// Formats like Windows' wide printf: %s takes a const char16_t* (null prints
// "(null)"), %hs and %S a const char* holding UTF-8, %c an int holding one
// UTF-16 unit, %d %i %u %x %X %o with the Windows sizes (%ld and %lu are 32
// bits, %lld and %I64d 64 bits), %f %e %g, %p and %%.  Flags "-+ 0#", widths,
// precisions and "*" work as in C.
std::u16string u16format(const char16_t* format, ...);
std::u16string u16vformat(const char16_t* format, va_list args);

// ASCII-only case folding and comparison, independent of the locale: for
// names, keys, extensions, header fields and other machine texts, which
// Windows compared ignoring the case of A-Z only.  Book text that a reader
// sees is cased by the layout engine's own tables (text/corvel text_case).
constexpr char16_t asciiToLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
constexpr char16_t asciiToUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
constexpr char asciiToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
constexpr char asciiToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

std::u16string asciiLowered(std::u16string_view text);
std::string asciiLowered(std::string_view text);
bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// <0, 0, >0 comparing ASCII-lower-cased units.
int compareIgnoreCase(std::u16string_view a, std::u16string_view b);
int compareIgnoreCase(std::string_view a, std::string_view b);
bool startsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix);
bool endsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix);

// Space, tab, CR, LF, vertical tab and form feed.
constexpr bool isAsciiSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
std::u16string_view trim(std::u16string_view text);
std::string_view trim(std::string_view text);

// The value of a hexadecimal digit, -1 for any other unit.
constexpr int hexDigitValue(char16_t c) {
  return (c >= u'0' && c <= u'9')   ? c - u'0'
         : (c >= u'a' && c <= u'f') ? c - u'a' + 10
         : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                    : -1;
}
constexpr bool isHexDigit(char16_t c) { return hexDigitValue(c) >= 0; }

// How percentDecodedBytes treats units from U+0080 on, which a
// percent-encoded text should not hold.
enum class WideUnits { Utf8, LowByte };

// Percent-decodes a text into bytes: "%" and two hexadecimal digits give
// that byte, "+" a space, an ASCII unit its own byte, and a unit from U+0080
// on its UTF-8 bytes (WideUnits::Utf8) or only its low 8 bits, as Windows'
// narrowing did (WideUnits::LowByte).  The bytes end at the first zero byte;
// `cutAtZero`, when given, tells whether the text held one.
std::string percentDecodedBytes(std::u16string_view text, WideUnits wideUnits, bool* cutAtZero = nullptr);

// How percentEncoded writes a text's bytes.
struct PercentEncoding {
  bool upperCaseDigits;  // "%2F" rather than "%2f"
  bool blankAsPlus;      // a blank as "+" (form values) rather than "%20"
  bool keepEscapes;      // "%" and two hex digits pass unchanged (already encoded)
};

// Percent-encodes bytes: ASCII letters, digits and "-._~" stay, every other
// byte becomes "%" and two hexadecimal digits (blanks and escapes as `how`
// says).
std::u16string percentEncoded(std::string_view bytes, PercentEncoding how);

// Copies as much of `text` as fits into a fixed-size record field, always
// zero-terminated (the library's records hold their texts in such fields).
template <std::size_t Width>
void copyTruncated(char16_t (&field)[Width], std::u16string_view text) {
  const std::size_t length = std::min(text.size(), Width - 1);
  std::copy_n(text.data(), length, field);
  field[length] = u'\0';
}

}  // namespace lumeno
