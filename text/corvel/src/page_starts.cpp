// Page starts; see page_starts.h.
#include "corvel/page_starts.h"

#include <algorithm>

namespace Qorin {

PageStarts::PageStarts(std::vector<int32_t> objects, std::vector<int32_t> utf8, std::vector<DrawnPiece> rowPieces)
    : objects_(std::move(objects)), utf8_(std::move(utf8)), rowPieces_(std::move(rowPieces)) {}

int32_t PageStarts::objectIndexOfPage(int32_t n) const { return n < 0 || n > pageCount() ? 0 : objects_[size_t(n)]; }

int32_t PageStarts::utf8IndexOfPage(int32_t n) const { return n < 0 || n > pageCount() ? 0 : utf8_[size_t(n)]; }

int32_t PageStarts::objectCountOfPage(int32_t n) const {
  return n < 0 || n >= pageCount() ? 0 : objects_[size_t(n) + 1] - objects_[size_t(n)];
}

namespace {

template <int32_t DrawnPiece::*First, int32_t DrawnPiece::*End>
int32_t pageOf(const std::vector<int32_t>& starts, const std::vector<DrawnPiece>& pieces, int32_t at) {
  if (starts.size() < 2) return 0;
  // The last piece starting at or before `at`, when it holds it.
  auto piece = std::upper_bound(pieces.begin(), pieces.end(), at,
                                [](int32_t value, const DrawnPiece& p) { return value < p.*First; });
  if (piece != pieces.begin() && at < (*--piece).*End) return piece->page;
  // The first page start above the index, among the starts of pages 0 ... last.
  auto above = std::upper_bound(starts.begin(), starts.end() - 1, at);
  return std::max(int32_t(above - starts.begin()) - 1, 0);
}

}  // namespace

int32_t PageStarts::pageOfObject(int32_t objectIndex) const {
  return pageOf<&DrawnPiece::firstObject, &DrawnPiece::endObject>(objects_, rowPieces_, objectIndex);
}

int32_t PageStarts::pageOfUtf8Offset(int32_t offset) const {
  return pageOf<&DrawnPiece::firstUtf8, &DrawnPiece::endUtf8>(utf8_, rowPieces_, offset);
}

}  // namespace Qorin
