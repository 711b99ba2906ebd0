// Node tree links and queries.
#include "corvel/pellin.h"

namespace Qorin {

void IPellin::appendChild(IPellin* child) {
  child->parent = asElement(this);
  if (lastChild)
    lastChild->nextSibling = child;
  else
    firstChild = child;
  lastChild = child;
}

void CPellinClose::refreshCodes() {
  if (!element->style) return;
  displayCode = element->style->box.displayCode;
  floatCode = element->style->box.floatCode;
}

void setImageSize(CPellin& element, int32_t width, int32_t height) { element.imageSize = SIZE{width, height}; }

}  // namespace Qorin
