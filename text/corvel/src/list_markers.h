// The text of a list item's marker, and of a counter, by list-style-type code.
#pragma once

#include <cstdint>
#include <string>

namespace Qorin {

// The number `counter` in the counter style of `code`, without the marker's
// suffix (what counter() writes); a bullet style's symbol; empty for an
// unknown code.  `parentCounter` is the list's own counter after its last
// item (the width of decimal-leading-zero numbers).
std::u16string counterText(int32_t code, int32_t counter, int32_t parentCounter);
// The counter text and its suffix ("." or an ideographic comma).  An empty
// text draws no marker.
std::u16string listMarkerText(int32_t code, int32_t counter, int32_t parentCounter);

}  // namespace Qorin
