// Small text utilities of the layout engine: reading numbers the way the
// Windows wide conversions did, CSS lengths, font sizes and line heights in
// whole pixels, percent escapes of link addresses, external links, and list
// numerals.  None of them fails: bad input gives 0, an empty text or the
// input unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Qorin {

// The engine's default font size in pixels (the ceiling of 16.5).
constexpr int32_t kDefaultFontSize = 17;
// Lengths from book content are clamped to this many pixels either way, so
// no later sum or product can overflow.
constexpr int32_t kLengthLimit = 1000000;

// The longest leading decimal integer (after white space and a sign), 0 when
// there is none; saturates at the 32-bit limits.
int32_t leadingInteger(std::u16string_view text);
// The longest leading decimal number with an optional fraction and exponent.
double leadingDecimal(std::u16string_view text);
// Unsigned digits at the very start, saturating at 0x7FFFFFFF.
uint32_t leadingDecimalNumber(std::u16string_view text);
uint32_t leadingHexNumber(std::u16string_view text);

int32_t cssLengthToPixels(std::u16string_view text, int32_t em);
int32_t cssFontSizeToPixels(std::u16string_view text, int32_t base);
int32_t cssLineHeightToPixels(std::u16string_view text, int32_t fontSize);
int32_t cssLengthOrPercentToPixels(std::u16string_view text, int32_t reference, int32_t em);

// True for "http://", "https://" and "mailto:" addresses (exact case).
bool isExternalLink(std::u16string_view reference);
// Decodes "%XX" and "+" in an href or src; the bytes are read in the
// document's encoding (code 1 CP949, otherwise UTF-8).
std::u16string decodePercentEscapes(std::u16string_view text, int encodingCode);

std::u16string romanNumeral(int32_t number);
std::u16string alphabeticNumeral(int32_t number);

}  // namespace Qorin
