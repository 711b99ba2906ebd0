// Upper- and lower-casing one UTF-16 unit at a time, so a text keeps its
// length and its object indexes: ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic and the full-width Latin letters.  Other scripts (Hangul among
// them) have no case and stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace Qorin {

char16_t lowerUnit(char16_t c);
char16_t upperUnit(char16_t c);
std::u16string lowered(std::u16string_view text);
std::u16string uppered(std::u16string_view text);

}  // namespace Qorin
