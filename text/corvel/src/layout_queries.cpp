// Object index and UTF-8 offset conversions over the boxes of a finished
// layout.  A text box's bytes are counted unit by unit with all four bytes
// of a surrogate pair on its first unit, so an index on the pair's second
// unit has the offset just after the pair.
#include "corvel/layout_queries.h"

#include "corvel/object_counting.h"
#include "corvel/page_layout.h"

namespace Qorin {

int32_t utf8OffsetOfObject(PageLayout& layout, int32_t objectIndex) {
  int32_t offset = 0;
  walkObjectBoxes(layout, 0, layout.boxCount(), 0, [&](const CAnonymousBox& box, int32_t first) {
    if (objectIndex >= first + box.objectCount) {
      offset += box.utf8Length;
      return true;
    }
    if (const CMarothText* text = box.text()) {
      for (int32_t i = 0; i < objectIndex - first && size_t(i) < text->text.size(); ++i)
        offset += utf8UnitLength(text->text, size_t(i));
    } else {
      offset += 1;  // an image's position is exchanged as the offset just after it
    }
    return false;
  });
  return offset;
}

int32_t objectOfUtf8Offset(PageLayout& layout, int32_t utf8Offset) {
  int32_t object = 0;
  int32_t bytes = 0;
  walkObjectBoxes(layout, 0, layout.boxCount(), 0, [&](const CAnonymousBox& box, int32_t first) {
    object = first;
    if (utf8Offset >= bytes + box.utf8Length) {
      bytes += box.utf8Length;
      object = first + box.objectCount;
      return true;
    }
    if (const CMarothText* text = box.text()) {
      for (size_t i = 0; i < text->text.size(); ++i) {
        int32_t unit = utf8UnitLength(text->text, i);
        if (unit > 0 && utf8Offset < bytes + unit) break;
        bytes += unit;
        ++object;
      }
    } else {
      object = first + 1;  // an offset on an image reads as the object after it
    }
    return false;
  });
  return object;
}

}  // namespace Qorin
