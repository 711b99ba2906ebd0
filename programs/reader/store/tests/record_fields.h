// Filling a fixed-width text field of a library record in the store tests.
#pragma once

#include "store/store_order_protocol.h"

namespace Qorin {

template <size_t N>
void setField(char16_t (&field)[N], std::u16string_view value) {
  SetRecordText(field, value);
}

}  // namespace Qorin
