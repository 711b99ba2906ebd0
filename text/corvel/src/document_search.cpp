// The search walk.  Each block is read as it is drawn (block_text.h), so a
// word or phrase is found across the inline elements and text nodes that
// split it, and each hit carries the layout's object indexes.
#include "corvel/document_search.h"

#include <algorithm>

#include "block_text.h"
#include "corvel/page_layout.h"
#include "corvel/render_document.h"
#include "tavik/tavik.h"
#include "text_case.h"

namespace Qorin {

namespace {

// The block's text around a hit as the reader sees it; a picture is shown as
// the space it stands in.
std::u16string excerptAround(const std::u16string& text, size_t at, size_t length, const SearchOptions& options) {
  const size_t before = size_t(std::max(options.charactersBefore, 0));
  const size_t start = at > before ? at - before : 0;
  std::u16string excerpt = text.substr(start, (at - start) + length + size_t(std::max(options.charactersAfter, 0)));
  std::replace(excerpt.begin(), excerpt.end(), kImageUnit, u' ');
  return excerpt;
}

}  // namespace

int32_t searchDocument(const RenderDocument& document, PageLayout& pages, const CHtmlDictionary& dictionary,
                       std::u16string_view text, const SearchOptions& options, const SearchHitFunction& callback,
                       std::vector<SearchHit>* keptHits) {
  const int32_t pageCount = pages.pageCount();
  if (callback && !callback(document.name, pageCount, -1, pages.totalObjects(), nullptr)) return 0;
  // Typed or pasted, a soft hyphen is as invisible as in the book.
  std::u16string pattern = lowered(text);
  std::erase(pattern, kSoftHyphen);
  if (pattern.empty()) return 0;

  int32_t hits = 0;
  readBlockTexts(document, dictionary, [&](const BlockText& block) {
    const std::u16string folded = lowered(block.text());
    for (size_t at = folded.find(pattern); at != std::u16string::npos; at = folded.find(pattern, at + pattern.size())) {
      // A hit of nothing but drawn gaps names no object to show.
      const ObjectRange objects = block.objectsOf(at, at + pattern.size());
      if (objects.first == objects.end) continue;
      if (callback) {
        const std::u16string excerpt = excerptAround(block.text(), at, pattern.size(), options);
        if (!callback(document.name, pageCount, pages.pageOfObject(objects.first), objects.first, &excerpt))
          return false;
      }
      if (options.keepHits && keptHits)
        keptHits->push_back(SearchHit{0, document.name, objects.first, objects.end, options.highlightColor,
                                      options.highlightAlpha});
      ++hits;
    }
    return true;
  });
  return hits;
}

}  // namespace Qorin
