// Where each page of a laid-out document starts, counted in objects and in
// UTF-8 bytes, with the document's totals after the last page.  A layout
// counts them once from its boxes; a document whose boxes were dropped to
// save memory keeps only these, so positions and page counts are answered
// the same with or without the boxes.
#pragma once

#include <cstdint>
#include <vector>

namespace Qorin {

class PageStarts {
 public:
  PageStarts() = default;
  // One entry per page and one more for the totals; both of equal length.
  PageStarts(std::vector<int32_t> objects, std::vector<int32_t> utf8);

  int32_t pageCount() const { return objects_.empty() ? 0 : int32_t(objects_.size()) - 1; }
  // Objects (bytes) before page n: 0 for n < 0 or n past the page count;
  // the total for n equal to the page count.
  int32_t objectIndexOfPage(int32_t n) const;
  int32_t utf8IndexOfPage(int32_t n) const;
  int32_t objectCountOfPage(int32_t n) const;
  // The largest n whose objectIndexOfPage(n) is not above the index (the
  // last page for the total); 0 without pages.
  int32_t pageOfObject(int32_t objectIndex) const;

 private:
  std::vector<int32_t> objects_;
  std::vector<int32_t> utf8_;
};

}  // namespace Qorin
