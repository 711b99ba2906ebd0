// Pieces of SQL text that the download.db queries assemble: the ORDER BY
// text of a sort choice, taken from the fixed sort table by the option's
// index (never from the option's own text), LIKE patterns that match a
// text literally, and the page bounds' defaults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/sort_order.h"

namespace query_text {

// The table's expression for the option's row (row 1 for an index outside
// the table).  Row 0 orders by the row id, which both tables of a joined
// query have, so it is qualified with `idTable` ("b" or "s").
inline std::u16string sortExpression(const SortOption& sort, std::u16string_view idTable) {
  const auto table = sortOptionTable();
  const int32_t index = sort.getIndex();
  const SortOption& row = index >= 0 && size_t(index) < table.size() ? table[size_t(index)] : table[kDefaultSortIndex];
  if (row.getExpression() == u"id") return std::u16string(idTable) + u".id";
  return row.getExpression();
}

// "desc" for the descending row of the direction table, else "asc".
inline std::u16string_view directionText(const SortDirection& direction) {
  return direction.value == sortDirectionTable()[1].value ? u"desc" : u"asc";
}

// A pattern for `like ? escape '\'` that finds `text` anywhere, with "%",
// "_" and "\" in the text matching only themselves.
inline std::u16string containsPattern(std::u16string_view text) {
  std::u16string pattern = u"%";
  for (char16_t c : text) {
    if (c == u'%' || c == u'_' || c == u'\\') pattern += u'\\';
    pattern += c;
  }
  pattern += u'%';
  return pattern;
}

inline int32_t pageOffset(int32_t offset) { return offset > 0 ? offset : 0; }
inline int32_t pageLimit(int32_t limit) { return limit > 0 ? limit : 10; }

}  // namespace query_text
