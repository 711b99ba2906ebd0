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

const CPellin* findMatchingAncestor(const CPellin* element, std::u16string_view name, std::u16string_view id,
                                    std::u16string_view className) {
  for (; element; element = element->parent) {
    if ((name.empty() || element->name == name) && (id.empty() || element->id == id) &&
        (className.empty() || element->className == className))
      return element;
  }
  return nullptr;
}

void setImageSize(CPellin& element, int32_t width, int32_t height) { element.imageSize = SIZE{width, height}; }

}  // namespace Qorin
