// Where each page of a laid-out document starts, counted in objects and in
// UTF-8 bytes, with the document's totals after the last page.  A layout
// counts them once from its boxes; a document whose boxes were dropped to
// save memory keeps only these, so positions and page counts are answered
// the same with or without the boxes.
//
// A page's own objects run from its start to the next page's, but a table
// row taller than a page draws each cell's next piece on each of its pages,
// so the objects of a cell beside the first lie in the range of another
// page than the one that draws them.  Those pieces are kept apart, and the
// page of a position is the page that draws it.
#pragma once

#include <cstdint>
#include <vector>

namespace Qorin {

// Objects [first, end) and their UTF-8 bytes, drawn on `page`.
struct DrawnPiece {
  int32_t firstObject = 0, endObject = 0;
  int32_t firstUtf8 = 0, endUtf8 = 0;
  int32_t page = 0;
};

class PageStarts {
 public:
  PageStarts() = default;
  // One entry per page and one more for the totals; both of equal length.
  // The pieces of tall rows come in the order of their objects.
  PageStarts(std::vector<int32_t> objects, std::vector<int32_t> utf8, std::vector<DrawnPiece> rowPieces = {});

  int32_t pageCount() const { return objects_.empty() ? 0 : int32_t(objects_.size()) - 1; }
  // Objects (bytes) before page n: 0 for n < 0 or n past the page count;
  // the total for n equal to the page count.
  int32_t objectIndexOfPage(int32_t n) const;
  int32_t utf8IndexOfPage(int32_t n) const;
  int32_t objectCountOfPage(int32_t n) const;
  // The page that draws the object: the page of a tall row's piece holding
  // it, else the largest n whose objectIndexOfPage(n) is not above the index
  // (the last page for the total); 0 without pages.
  int32_t pageOfObject(int32_t objectIndex) const;
  // The same for a UTF-8 offset.
  int32_t pageOfUtf8Offset(int32_t offset) const;

 private:
  std::vector<int32_t> objects_;
  std::vector<int32_t> utf8_;
  std::vector<DrawnPiece> rowPieces_;
};

}  // namespace Qorin
