// Service types, the orderable test, file-name keys and won amounts: see
// store_offer.h.
#include "store/store_offer.h"

namespace Qorin {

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

bool IsOrderable(const StoreBookInfo& sale) {
  if (sale.sell_yn != u"N") return false;
  return (sale.sell_able_yn == u"Y" && sale.price > 0) || sale.free_ticket_use_yn == u"Y" ||
         (sale.own_able_yn == u"Y" && sale.own_price > 0) || (sale.rental_able_yn == u"Y" && sale.rental_price > 0) ||
         (sale.long_term_rental_able_yn == u"Y" && sale.long_term_rental_price > 0);
}

namespace {

bool equalsIgnoringCase(std::u16string_view text, std::u16string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

BookFileKeys ParseBookFileName(std::u16string_view path) {
  BookFileKeys keys;
  const size_t separator = path.find_last_of(u"/\\");
  const std::u16string_view name = separator == std::u16string_view::npos ? path : path.substr(separator + 1);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return keys;
  const std::u16string_view stem = name.substr(0, dot);
  const std::u16string_view extension = name.substr(dot);
  if (stem.size() == 9) {
    keys.keyNumber = stem.substr(0, 6);
    keys.volumeNumber = stem.substr(6, 3);
  } else if (stem.size() == 11) {
    keys.keyNumber = stem.substr(0, 9);
    keys.volumeNumber = stem.substr(9, 2);
  }
  if (equalsIgnoringCase(extension, u".bpub")) keys.typeLetter = u"A";
  else if (equalsIgnoringCase(extension, u".kpub")) keys.typeLetter = u"9";
  else if (equalsIgnoringCase(extension, u".bpdf")) keys.typeLetter = u"B";
  else if (equalsIgnoringCase(extension, u".baud")) keys.typeLetter = u"D";
  return keys;
}

std::u16string FormatThousands(int32_t value) {
  const std::string digits = std::to_string(value);
  std::u16string text(digits.begin(), digits.end());
  if (value < 1000) return text;
  for (int64_t at = static_cast<int64_t>(text.size()) - 3; at > 0; at -= 3) text.insert(static_cast<size_t>(at), u",");
  return text;
}

}  // namespace Qorin
