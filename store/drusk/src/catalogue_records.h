// The catalogue records the reply reader keeps on a handle: one catalogue
// tab (`CTabList`) and one product of a tab's list (`CProduct`), with the
// conversions the store's attribute texts go through on the way in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeno::drusk {

class CTabList {
 public:
  virtual ~CTabList() = default;

  std::u16string name;
  std::u16string listUrl;      // the tab's product list
  std::u16string downloadUrl;  // the download reply service for the tab's products
  std::u16string downloadMethod = u"GET";
};

// The attribute texts of one product row, untrimmed, as the store sent them.
struct ProductRow {
  std::u16string_view bookNum, splitNum, fileType, serialNum, serialCount, title, subtitle, name, author,
      publisher, orderTime;
};

class CProduct {
 public:
  virtual ~CProduct() = default;

  // Built from a row that has a book or serial number.
  static CProduct fromRow(const ProductRow& row);

  std::u16string bookNumber;   // book number, or serial number for a serial episode
  std::u16string volume;
  std::u16string fileType;
  std::u16string downloadKey;  // book number, volume and file type run together
  std::u16string title;
  std::u16string subtitle;
  std::u16string name;         // the episode's name
  std::u16string author;
  std::u16string publisher;
  std::u16string orderTime;    // "T" separators turned into blanks
  int32_t serialCount = 0;
};

// The store writes order times as "2026-11-01T10:00:00"; the list shows the
// date and the time apart.  Runs of "T" count as one separator, leading and
// trailing ones go, and the result is trimmed.
std::u16string orderTimeForDisplay(std::u16string_view orderTime);

// A count such as "12화": leading blanks skipped, decimal digits up to the
// first other character; no digits gives 0.  Values past int32 saturate.
int32_t leadingNumber(std::u16string_view text);

}  // namespace lumeno::drusk
