// Text and image drawables: the space bookkeeping of text runs and the edges
// an image is drawn inside.
#include "corvel/drawables.h"

#include "corvel/pellin.h"

namespace Qorin {

namespace {

// Tracks which spaces of a text run are drawn, and copies the box edges an image needs. The text
// itself is never shortened: the constructor counts skipped leading spaces, trimTrailingSpaces
// counts those at the end, and visibleText cuts both off on request.
int32_t countSpaces(const std::u16string& text, size_t from) {
  int32_t count = 0;
  for (size_t i = from; i < text.size(); ++i) count += text[i] == u' ';
  return count;
}

}  // namespace

CMarothText::CMarothText(std::u16string runText, bool skipLeadingSpaces)
    : IMarothObject(kText), text(std::move(runText)) {
  if (skipLeadingSpaces) {
    while (size_t(leadingSpaces) < text.size() && text[leadingSpaces] == u' ') ++leadingSpaces;
  }
  spaceCount = countSpaces(text, size_t(leadingSpaces));
}

// Returns true only if this call trimmed the run. With leading spaces skipped, "  ab " starts with
// leadingSpaces 2 and spaceCount 1; trimming makes trailingSpaces 1 and spaceCount 0.
bool CMarothText::trimTrailingSpaces() {
  // A run is trimmed once: a second call would shrink its box twice.
  if (hidden || trailingSpaces > 0 || text.size() <= size_t(leadingSpaces) || text.back() != u' ') return false;
  trailingSpaces = 0;
  for (size_t i = text.size(); i > size_t(leadingSpaces) && text[i - 1] == u' '; --i) ++trailingSpaces;
  --spaceCount;
  return true;
}

std::u16string CMarothText::visibleText() const {
  // A run with nothing between its spaces comes back whole; past this check at least one character
  // remains, which back() below needs.
  if (size_t(leadingSpaces + trailingSpaces) >= text.size()) return text;
  std::u16string visible = text.substr(size_t(leadingSpaces), text.size() - size_t(leadingSpaces + trailingSpaces));
  if (hyphenated) visible.back() = u'-';
  return visible;
}

void BoxEdgeWidths::assignEdges(const BoxStyle& box) {
  marginLeft = box.marginPx[kSideLeft];
  marginTop = box.marginPx[kSideTop];
  marginRight = box.marginPx[kSideRight];
  marginBottom = box.marginPx[kSideBottom];
  borderLeft = box.border[kSideLeft].width;
  borderTop = box.border[kSideTop].width;
  borderRight = box.border[kSideRight].width;
  borderBottom = box.border[kSideBottom].width;
  paddingLeft = box.paddingPx[kSideLeft];
  paddingTop = box.paddingPx[kSideTop];
  paddingRight = box.paddingPx[kSideRight];
  paddingBottom = box.paddingPx[kSideBottom];
}

// Keeps a plain pointer, so the element must outlive this drawable. An image without a style takes
// its edges from an empty record.
CMarothImage::CMarothImage(const CPellin& image) : IMarothObject(kImage), element(&image) {
  static const StyleRecord kEmpty;
  assignEdges(image.style ? image.style->box : kEmpty.box);
}

}  // namespace Qorin
