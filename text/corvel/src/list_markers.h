// The text of a list item's marker by list-style-type code.
#pragma once

#include <cstdint>
#include <string>

namespace Qorin {

// `parentCounter` is the list's own counter after its last item (the width
// of decimal-leading-zero numbers).  An empty text draws no marker.
std::u16string listMarkerText(int32_t code, int32_t counter, int32_t parentCounter);

}  // namespace Qorin
