// Table of contents from the navigation map; see toc.h.
#include "reader_epub/toc.h"

namespace Qorin {

namespace {
std::u16string textOrEmpty(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
}  // namespace

void FillToc(CToc& toc, const EpubNavMap* navMap) {
  if (!navMap || navMap->count <= 0) return;
  for (const EpubNavNode* node = navMap->first; node; node = node->next) {
    if (!node->point) continue;
    CTocItem item(textOrEmpty(node->point->id), textOrEmpty(node->point->label));
    item.depth = node->depth;
    item.target = textOrEmpty(node->point->contentSource);
    toc.Append(std::move(item));
  }
}

}  // namespace Qorin
