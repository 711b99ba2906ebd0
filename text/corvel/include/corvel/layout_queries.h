// Queries over a finished layout that convert object indexes to the UTF-8
// byte offsets other devices and the store exchange positions in, and back.
// They read the box list of a `PageLayout` through its object-box walker, so
// they count exactly the objects the layout made (see object_counting.h).
#pragma once

#include <cstdint>

namespace Qorin {

class PageLayout;

// UTF-8 byte offset of an object index in the whole document, and back;
// both clamp to the document's range.  Other devices exchange positions in
// this form with an image (one byte) read the way they read it: the image's
// index gives the offset just after it, and an offset on the image gives the
// object after it, so an image's own index does not come back.
int32_t utf8OffsetOfObject(PageLayout& layout, int32_t objectIndex);
int32_t objectOfUtf8Offset(PageLayout& layout, int32_t utf8Offset);

}  // namespace Qorin
