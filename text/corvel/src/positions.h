// Object positions of a laid-out page: what lies at a point, the word under
// a point, the page's label text and the sentence that starts at an object
// index.  Points are in page coordinates (y from the page top).
#pragma once

#include <cstdint>
#include <string>

#include "corvel/epub_render.h"
#include "corvel/page_layout.h"

namespace Qorin {

struct LoadedDocument;

// Brings the cached outer sizes of a line and its inline boxes up to date:
// the point queries read them without recomputing.
void refreshInlineSizes(IBox& line);

// The first line box page n draws whose query answers; `query` gets the
// line and the point in layout coordinates and answers a value that tests
// true.
template <typename Query>
auto queryLinesAt(PageLayout& layout, int32_t n, POINT point, Query query)
    -> decltype(query(std::declval<CLineBox&>(), point)) {
  for (const DrawnStrip& strip : layout.drawnStrips(n)) {
    const POINT at{point.x, point.y + strip.top};
    for (int32_t i = strip.firstBox; i < strip.endBox; ++i) {
      IBox& box = *layout.boxes[size_t(i)];
      if (box.kind != kLineBox) continue;
      refreshInlineSizes(box);
      if (auto answer = query(static_cast<CLineBox&>(box), at)) return answer;
    }
  }
  return {};
}

// The object at the point, narrowed to the word for text; the word is kept
// in `word`.  False when nothing answers.
bool objectInfoAt(PageLayout& layout, int32_t n, POINT point, bool anyX, EpubObjectInfo& info, std::u16string& word);

// The texts of the page's lines until more than 20 characters are gathered.
std::u16string pageLabel(PageLayout& layout, int32_t n);

// The sentence starting at object index `first` on page n; its text is kept
// in `text`.  False when the index is not on the page.
bool findSentence(PageLayout& layout, int32_t n, int32_t first, EpubSentence& sentence, std::u16string& text);

}  // namespace Qorin
