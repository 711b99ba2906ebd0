// Rules over the store's sale record that the store context, the purchase
// flow and the purchase dialogs share: service types as numbers (the
// library) and names (the store's requests), whether an offer can be
// ordered, the key numbers a store book's file name carries, and how
// amounts of won are written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reader/store_book_info.h"

namespace Qorin {

// 2 "rental", 3 "freeticket", 4 "rental_10"; every other number "buy".
std::u16string ServiceTypeName(int32_t serviceType);
// The inverse, compared exactly; any other text is 1 ("buy").
int32_t ServiceTypeFromName(std::u16string_view name);

// True when the member does not have the volume yet and at least one way of
// getting it is open with a price above 0, or a free ticket can be used.
bool IsOrderable(const StoreBookInfo& sale);

// The keys a store book's file name carries: "<key><volume>.<ext>" with a
// 6-character serial number and 3-character split number (9 characters), or
// a 9-character book number and 2-character split number (11 characters).
struct BookFileKeys {
  std::u16string keyNumber;
  std::u16string volumeNumber;
  std::u16string typeLetter;  // "A" .bpub, "9" .kpub, "B" .bpdf, "D" .baud
};
BookFileKeys ParseBookFileName(std::u16string_view path);

// Decimal digits with a comma before every group of three from the right
// when the value is 1000 or more ("1,234,567"); smaller values plain.
std::u16string FormatThousands(int32_t value);

}  // namespace Qorin
