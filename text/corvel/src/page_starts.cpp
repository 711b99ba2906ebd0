// Page starts; see page_starts.h.
#include "corvel/page_starts.h"

#include <algorithm>

namespace Qorin {

PageStarts::PageStarts(std::vector<int32_t> objects, std::vector<int32_t> utf8)
    : objects_(std::move(objects)), utf8_(std::move(utf8)) {}

int32_t PageStarts::objectIndexOfPage(int32_t n) const { return n < 0 || n > pageCount() ? 0 : objects_[size_t(n)]; }

int32_t PageStarts::utf8IndexOfPage(int32_t n) const { return n < 0 || n > pageCount() ? 0 : utf8_[size_t(n)]; }

int32_t PageStarts::objectCountOfPage(int32_t n) const {
  return n < 0 || n >= pageCount() ? 0 : objects_[size_t(n) + 1] - objects_[size_t(n)];
}

int32_t PageStarts::pageOfObject(int32_t objectIndex) const {
  if (pageCount() == 0) return 0;
  // The first page start above the index, among the starts of pages 0 ... last.
  auto above = std::upper_bound(objects_.begin(), objects_.end() - 1, objectIndex);
  return std::max(int32_t(above - objects_.begin()) - 1, 0);
}

}  // namespace Qorin
