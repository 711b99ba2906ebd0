// Rules over the store's sale record that the store context, the purchase
// flow and the purchase dialogs share: service types as numbers (the
// library) and names (the store's requests), whether an offer can be
// ordered, and how amounts of won are written.  The keys a book file's
// name carries come with it.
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

// Decimal digits with a comma before every group of three from the right
// when the value is 1000 or more ("1,234,567"); smaller values plain.
std::u16string FormatThousands(int32_t value);

}  // namespace Qorin
