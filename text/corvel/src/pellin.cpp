// Node tree links and queries.
#include "corvel/pellin.h"

#include "platform/text.h"

namespace Qorin {

// Links only; the document owns the nodes. The child must be new: its nextSibling is not reset and
// no former parent is unlinked.
void IPellin::appendChild(IPellin* child) {
  child->parent = asElement(this);
  // Only elements take an ordinal: counting from 0, an element, a text and an element give the two
  // elements 0 and 1.
  if (CPellin* element = asElement(child); element && child->parent)
    element->ordinal = child->parent->elementChildren++;
  child->previousSibling = lastChild;
  if (lastChild)
    lastChild->nextSibling = child;
  else
    firstChild = child;
  lastChild = child;
}

// Made before any code runs, so an element read during start-up finds it.
constinit const RareElementFields CPellin::kNoRareFields;

RareElementFields& CPellin::rareToSet() {
  if (!rare_) rare_ = std::make_unique<RareElementFields>();
  return *rare_;
}

void CPellinClose::refreshCodes() {
  // Without a style the codes keep their earlier values.
  if (!element->style) return;
  displayCode = element->style->box.displayCode;
  floatCode = element->style->box.floatCode;
}

DrawingFit drawingFitOf(std::u16string_view preserveAspectRatio) {
  DrawingFit fit;
  fit.drawing = true;
  const std::u16string_view value = lumeno::trim(preserveAspectRatio);
  if (value.starts_with(u"none")) {
    fit.stretch = true;
    return fit;
  }
  // A keyword that is absent leaves the default; xMidYMax gives alignX 1 and alignY 2.
  auto alignment = [&](std::u16string_view min, std::u16string_view mid, std::u16string_view max, uint8_t& align) {
    if (value.find(min) != std::u16string_view::npos) align = 0;
    if (value.find(mid) != std::u16string_view::npos) align = 1;
    if (value.find(max) != std::u16string_view::npos) align = 2;
  };
  alignment(u"xMin", u"xMid", u"xMax", fit.alignX);
  alignment(u"YMin", u"YMid", u"YMax", fit.alignY);
  return fit;
}

// Once this is set, the parser does not ask the host for the size.
void setImageSize(CPellin& element, int32_t width, int32_t height) {
  element.rareToSet().imageSize = SIZE{width, height};
}

void setClassName(CPellin& element, std::u16string value) {
  element.classNameCopy = std::move(value);
  element.classes.read(element.classNameCopy.str());
}

// The classes are read from the caller's text, which must outlive them; the parser then keeps
// document.text.
void viewClassName(CPellin& element, std::u16string_view value) {
  element.classNameCopy.clear();
  element.classes.read(value);
}

}  // namespace Qorin
