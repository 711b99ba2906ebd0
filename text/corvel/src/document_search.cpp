// The search walk.  Objects are counted with the layout's own node walker,
// so hit indexes agree with the boxes; inside `pre` each line is searched on
// its own, since line feeds are no objects.
#include "corvel/document_search.h"

#include <algorithm>

#include "corvel/object_counting.h"
#include "corvel/page_layout.h"
#include "corvel/pellin.h"
#include "corvel/render_document.h"
#include "text_case.h"

namespace Qorin {

int32_t searchDocument(const RenderDocument& document, PageLayout& pages, const CHtmlDictionary& dictionary,
                       std::u16string_view text, const SearchOptions& options, const SearchHitFunction& callback,
                       std::vector<SearchHit>* keptHits) {
  const int32_t pageCount = pages.pageCount();
  if (callback && !callback(document.name, pageCount, -1, pages.totalObjects(), nullptr)) return 0;
  const std::u16string pattern = lowered(text);
  if (pattern.empty()) return 0;

  NodeObjectWalker walker(dictionary);
  int32_t counter = 0, hits = 0;
  for (const std::unique_ptr<IPellin>& node : document.nodes) {
    const bool inPre = walker.inPre();
    const int32_t objects = walker.visit(*node);
    if (node->kind == kPellinText && !walker.hidden()) {
      const std::u16string& written = static_cast<const CPellinChunk&>(*node).text;
      const std::u16string folded = lowered(written);
      std::vector<TextPiece> pieces = inPre ? prePieces(written) : std::vector<TextPiece>{{0, written.size()}};
      int32_t pieceObject = counter;
      for (const TextPiece& piece : pieces) {
        std::u16string_view line = std::u16string_view(folded).substr(piece.start, piece.length);
        for (size_t at = line.find(pattern); at != std::u16string_view::npos;
             at = line.find(pattern, at + pattern.size())) {
          const int32_t objectIndex = pieceObject + int32_t(at);
          if (callback) {
            const size_t i = piece.start + at;
            const size_t before = size_t(std::max(options.charactersBefore, 0));
            const size_t start = i > before ? i - before : 0;
            const size_t length = (i - start) + pattern.size() + size_t(std::max(options.charactersAfter, 0));
            const std::u16string excerpt = written.substr(start, length);
            if (!callback(document.name, pageCount, pages.pageOfObject(objectIndex), objectIndex, &excerpt))
              return hits;
          }
          if (options.keepHits && keptHits)
            keptHits->push_back(SearchHit{0, document.name, objectIndex, objectIndex + int32_t(pattern.size()),
                                          options.highlightColor, options.highlightAlpha});
          ++hits;
        }
        pieceObject += int32_t(piece.length);
      }
    }
    counter += objects;
  }
  return hits;
}

}  // namespace Qorin
