// Conversions from the store's product attributes to the kept record.
#include "catalogue_records.h"

#include <limits>

#include "platform/text.h"

namespace lumeno::drusk {

// Turns the store's raw attribute texts into a kept product: fromRow trims each text, takes the
// serial number when the book number is empty, and sends the order time and serial count through
// the two helpers below.
CProduct CProduct::fromRow(const ProductRow& row) {
  CProduct product;
  product.bookNumber = trim(row.bookNum.empty() ? row.serialNum : row.bookNum);
  product.volume = trim(row.splitNum);
  product.fileType = trim(row.fileType);
  // Joined from the trimmed parts: "100000001", "01" and "0" give "100000001010".
  product.downloadKey = product.bookNumber + product.volume + product.fileType;
  product.title = trim(row.title);
  product.subtitle = trim(row.subtitle);
  product.name = trim(row.name);
  product.author = trim(row.author);
  product.publisher = trim(row.publisher);
  product.orderTime = orderTimeForDisplay(trim(row.orderTime));
  product.serialCount = leadingNumber(row.serialCount);
  return product;
}

std::u16string orderTimeForDisplay(std::u16string_view orderTime) {
  std::u16string joined;
  size_t start = 0;
  while (start < orderTime.size()) {
    size_t end = orderTime.find(u'T', start);
    if (end == std::u16string_view::npos) end = orderTime.size();
    // An empty piece, from a leading or doubled "T", adds no blank.
    if (end > start) {
      if (!joined.empty()) joined += u' ';
      joined += orderTime.substr(start, end - start);
    }
    // Past a last piece this is size + 1, which ends the loop.
    start = end + 1;
  }
  return std::u16string(trim(joined));
}

int32_t leadingNumber(std::u16string_view text) {
  size_t position = 0;
  while (position < text.size() && isAsciiSpace(text[position])) ++position;
  int64_t value = 0;
  for (; position < text.size() && text[position] >= u'0' && text[position] <= u'9'; ++position) {
    value = value * 10 + (text[position] - u'0');
    // Checked after each digit, so the 64-bit value never overflows however long the digit run is.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

}  // namespace lumeno::drusk
