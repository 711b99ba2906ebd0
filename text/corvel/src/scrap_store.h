// The highlights (scraps) of a render object, kept per document by their
// first objects.  A book may carry many thousands of them: adding one, or
// finding the one that covers a range, looks only at the scraps of that
// document that start close enough to the range to reach over it.  They are
// drawn, and found, in the order they were added.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace Qorin {

// A highlight or underline over an object range of one document; kept
// search hits and the one-shot search item are drawn the same way.
struct ScrapRecord {
  int32_t kind = 0;  // EPUB_SCRAP_FILL or EPUB_SCRAP_UNDERLINE
  std::u16string documentName;
  int32_t first = 0;
  int32_t end = 0;
  COLORREF color = 0;
  int32_t alpha = 0;
};

class ScrapStore {
 public:
  // Adds a scrap unless one of the same document and kind already covers the
  // range; kinds other than fill and underline add nothing.
  void add(const std::u16string& name, int32_t kind, int32_t first, int32_t end, COLORREF color, int32_t alpha);
  // The earliest added scrap of the document that covers the range, or null.
  ScrapRecord* findCovering(const std::u16string& name, int32_t first, int32_t end);
  // Removes the scrap findCovering answers, if any.
  void removeCovering(const std::u16string& name, int32_t first, int32_t end);
  // A copy of the document's scraps in the order they are drawn.
  std::vector<ScrapRecord> of(const std::u16string& name) const;
  void clear() { documents_.clear(); }

 private:
  struct Kept {
    uint64_t added;  // when, counted in additions
    ScrapRecord scrap;
  };
  using ByFirst = std::multimap<int32_t, Kept>;
  struct DocumentScraps {
    ByFirst byFirst;
    // No scrap of the document is longer (a bound: removals leave it).
    int64_t longest = 0;
  };
  // The document's scraps that cover the range.
  template <typename Visit>
  void visitCovering(const std::u16string& name, int32_t first, int32_t end, Visit visit);
  // The earliest added of them, with the list it is in; no list when none.
  struct Found {
    ByFirst* scraps = nullptr;
    ByFirst::iterator at;
  };
  Found earliestCovering(const std::u16string& name, int32_t first, int32_t end);

  std::map<std::u16string, DocumentScraps> documents_;
  uint64_t additions_ = 0;
};

}  // namespace Qorin
