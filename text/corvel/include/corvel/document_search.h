// Text search in one laid-out document: reads the node list the way the
// layout counts objects, finds every occurrence ignoring case, reports each
// with its page, object index and an excerpt, and can keep them as hits.
//
// A hit's object index is the index the layout gave that character, so a
// hit can be stored, highlighted or turned to later with any font or page
// size; its page is the page that shows that object (the last page whose
// first object is not after it).  The text is searched node by node, and
// inside `pre` line by line, since line feeds are no objects: a phrase that
// runs across a tag, a sentence mark or a line feed is not found.  Hits in
// one piece of text do not overlap.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace Qorin {

class CHtmlDictionary;
class PageLayout;
class RenderDocument;

struct SearchOptions {
  int32_t charactersBefore = 0;
  int32_t charactersAfter = 0;
  bool keepHits = false;
  COLORREF highlightColor = 0;
  int32_t highlightAlpha = 0;
};

struct SearchHit {
  int32_t kind = 0;
  std::u16string documentName;
  int32_t first = 0;
  int32_t end = 0;  // exclusive
  COLORREF highlightColor = 0;
  int32_t highlightAlpha = 0;
};

// Called once first with page -1, the document's object count and no
// excerpt, then once per hit; false stops the search (that hit not counted).
using SearchHitFunction = std::function<bool(const std::u16string& documentName, int32_t pageCount, int32_t page,
                                             int32_t objectIndex, const std::u16string* excerpt)>;

// The number of hits of `text` in the document; with keepHits, each is
// appended to `keptHits`.
int32_t searchDocument(const RenderDocument& document, PageLayout& pages, const CHtmlDictionary& dictionary,
                       std::u16string_view text, const SearchOptions& options, const SearchHitFunction& callback,
                       std::vector<SearchHit>* keptHits);

}  // namespace Qorin
