// Reading values from ini-style text held in memory: an image book's
// description arrives as one text, and its values are looked up in it the
// way the store's description files have always been read, which differs
// from the private-profile functions (platform/ini_file.h) on purpose:
// section headers are found as exact, case-sensitive substrings (the first
// one wins), a key may carry one blank before its "=", and string values
// are returned untrimmed up to the line's CRLF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Qorin {

// The value of `key` in `section` of `text`; `fallback` when the text,
// the section or the key is empty (after trimming the names) or missing.
std::u16string IniTextGetString(std::u16string_view text, std::u16string_view section, std::u16string_view key,
                                std::u16string_view fallback);

// The trimmed string value read as a decimal integer (its leading digits,
// 0 when there are none); `fallback` when the value is empty or missing.
int32_t IniTextGetInt(std::u16string_view text, std::u16string_view section, std::u16string_view key,
                      int32_t fallback);

}  // namespace Qorin
