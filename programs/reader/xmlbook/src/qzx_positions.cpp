// The three numberings over a book's objects and the conversions between
// them: object index, text page (1-based, from the last pagination) and
// paper page (the page of the printed edition, from the "_qz.page." anchors
// in document order).  Also the end of a footnote's hidden run and the adult
// flag of a package.
#include <algorithm>

#include "platform/text.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

// Every position before the second page anchor is paper page 1; the anchor
// at list position 0 is not compared.
int32_t QzxBook::PaperPageSearch(int32_t position) const {
  const int32_t anchorCount = int32_t(pageAnchors.size());
  for (int32_t i = 1; i < anchorCount; ++i)
    if (PageAnchor(size_t(i)).object > position) return i;
  return position < int32_t(objects.size()) ? anchorCount : -1;
}

int32_t QzxBook::PaperPageOfPage(int32_t page) const {
  if (page == -1) page = currentTextPage;
  if (page < 1 || page > PageCount()) return 0;
  const int32_t first = int32_t(pageStarts[size_t(page - 1)]);
  if (first < 0 || pageAnchors.empty()) return 0;
  return PaperPageSearch(first);
}

int32_t QzxBook::LastPaperPageOfPage(int32_t page) const {
  if (page == -1) page = currentTextPage;
  if (page < 1) return -1;
  const int32_t position = page >= PageCount() ? int32_t(objects.size()) - 1 : int32_t(pageStarts[size_t(page)]);
  if (position < 0) return -1;
  if (pageAnchors.empty()) return 0;
  return PaperPageSearch(position);
}

int32_t QzxBook::PageOfPaperPage(int32_t paperPage) const {
  if (paperPage == -1) paperPage = PaperPageOfPage(-1);
  if (paperPage < 1 || pageAnchors.empty()) return -1;
  if (paperPage > int32_t(pageAnchors.size())) paperPage = int32_t(pageAnchors.size());
  return PageOfObject(PageAnchor(size_t(paperPage - 1)).object);
}

int32_t QzxBook::PageOfObject(int32_t object) const {
  for (int32_t page = PageCount(); page >= 1; --page)
    if (int64_t(pageStarts[size_t(page - 1)]) <= object) return page;
  return -1;
}

int32_t QzxBook::PaperPageOfObject(int32_t object) const {
  if (pageAnchors.size() < 2) return object >= 0 && object < int32_t(objects.size()) ? 1 : -1;
  return PaperPageSearch(object);
}

int32_t QzxBook::FootnoteEnd(int32_t object) const {
  const int32_t count = int32_t(objects.size());
  for (int32_t i = std::max(object, 0); i < count; ++i)
    if (!(objects[size_t(i)].flags & kQzxHidden)) return i - 1;
  return count - 1;
}

void QzxBook::ReadAdultFlag() {
  static constexpr int32_t kTypes[] = {4, 7, 8, 11, 13, 15};
  if (!package || std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes)) return;
  const std::optional<std::u16string> value = package->ReadMetadata(u"adult");
  if (value && lumeno::equalsIgnoreCase(*value, u"Y")) adult = 1;
}

}  // namespace Qorin
