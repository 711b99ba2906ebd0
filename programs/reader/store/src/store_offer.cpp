// Service types, the orderable test, file-name keys and won amounts: see
// store_offer.h.
#include "store/store_offer.h"

namespace Qorin {

// Numbers outside 2 to 4, 0 included, read as "buy", so a trip through ServiceTypeFromName turns 0
// into 1.
std::u16string ServiceTypeName(int32_t serviceType) {
  switch (serviceType) {
    case 2: return u"rental";
    case 3: return u"freeticket";
    case 4: return u"rental_10";
    default: return u"buy";
  }
}

int32_t ServiceTypeFromName(std::u16string_view name) {
  if (name == u"rental") return 2;
  if (name == u"freeticket") return 3;
  if (name == u"rental_10") return 4;
  return 1;
}

// An offer with an empty sell_yn is not orderable. A free-ticket flag is enough by itself: the
// ticket count is not looked at.
bool IsOrderable(const StoreBookInfo& sale) {
  if (sale.sell_yn != u"N") return false;
  return (sale.sell_able_yn == u"Y" && sale.price > 0) || sale.free_ticket_use_yn == u"Y" ||
         (sale.own_able_yn == u"Y" && sale.own_price > 0) || (sale.rental_able_yn == u"Y" && sale.rental_price > 0) ||
         (sale.long_term_rental_able_yn == u"Y" && sale.long_term_rental_price > 0);
}

std::u16string FormatThousands(int32_t value) {
  const std::string digits = std::to_string(value);
  std::u16string text(digits.begin(), digits.end());
  if (value < 1000) return text;
  // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 at 4,
  // then 1,234,567 at 1.
  for (int64_t at = static_cast<int64_t>(text.size()) - 3; at > 0; at -= 3) text.insert(static_cast<size_t>(at), u",");
  return text;
}

}  // namespace Qorin
