// Scrap records, scrap text and the selection box.
#include "highlights.h"

#include <algorithm>

#include "page_drawing.h"

namespace Qorin {

namespace {

bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The last text or image box of a line, inline boxes descended.
const IBox* lastObjectBox(const IBox& line) {
  const IBox* box = line.lastChild;
  while (box && box->kind == kInlineBox) box = box->lastChild;
  return box && box->kind == kAnonymousBox ? box : nullptr;
}

}  // namespace

std::u16string scrapText(PageLayout& layout, int32_t first, int32_t end) {
  std::u16string text;
  if (first >= end) return text;
  walkObjectBoxes(layout, 0, layout.boxCount(), 0, [&](const CAnonymousBox& box, int32_t c) {
    const int32_t f = c + box.objectCount;
    if ((first < c && end >= f) || (c <= first && first < f) || (c < end && end < f)) {
      if (const CMarothText* drawable = box.text()) {
        int32_t from = std::min<int32_t>(std::max(0, first - c), int32_t(drawable->text.size()));
        int32_t to = std::clamp<int32_t>(end < f ? end - c : box.objectCount, from, int32_t(drawable->text.size()));
        text.append(drawable->text, size_t(from), size_t(to - from));
      } else if (const CMarothImage* image = box.image()) {
        text += image->element->rare().src;
      }
      // The last box of a paragraph's last line ends the paragraph, also
      // for a range that started in the middle of that line, when the range
      // runs to the box's end.
      const CLineBox* line = lineOf(box);
      if (line && line->naturalEnd && lastObjectBox(*line) == &box && end >= f) text += u'\n';
    }
    return f <= end;
  });
  return text;
}

void rememberShownPage(EpubRender& render, const RECT& area, const std::u16string& documentName, int32_t page) {
  auto& shown = render.shownPages;
  std::erase_if(shown, [&](const EpubRender::ShownPage& drawn) { return sameRect(drawn.area, area); });
  if (shown.size() == EpubRender::kShownAreas) shown.erase(shown.begin());
  shown.push_back({area, documentName, page});
}

void drawSelection(EpubRender& render, LoadedDocument& loaded, HDC dc, const RECT& area, int32_t first, int32_t end,
                   COLORREF color, int32_t alpha) {
  PageLayout& layout = *loaded.layout;
  if (layout.pageCount() == 0) return;
  int32_t page = layout.pageOfObject(first);
  const auto& shown = render.shownPages;
  const auto drawn = std::find_if(shown.begin(), shown.end(),
                                  [&](const EpubRender::ShownPage& at) { return sameRect(at.area, area); });
  if (drawn != shown.end()) {
    // The other page of a spread may belong to the next document.
    if (drawn->documentName != loaded.document->name || drawn->page >= layout.pageCount()) return;
    page = drawn->page;
  }
  CMarothRender renderer(render, loaded, page, dc, area);
  renderer.drawRange(ScrapRecord{EPUB_SCRAP_FILL, loaded.document->name, first, end, color, alpha}, nullptr, nullptr);
}

}  // namespace Qorin
