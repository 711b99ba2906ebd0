// The table of contents of an EPUB or KPC book as the contents dialog reads
// it: the navigation map's points in document order, each with its depth
// and its target (a content file, maybe followed by "#" and an anchor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ilvane/epub_reader.h"

namespace lumeno::reader {

class CTocItem {
 public:
  CTocItem(std::u16string key, std::u16string label) : key(std::move(key)), label(std::move(label)) {}
  virtual ~CTocItem() = default;

  std::u16string key;
  std::u16string label;
  int32_t depth = 0;
  int32_t page = 0;
  std::u16string target;
};

using CToc = std::vector<CTocItem>;

// The points of a navigation map (may be null) as entries, depth first.
CToc TocFromNavMap(const EpubNavMap* navMap);

}  // namespace lumeno::reader
