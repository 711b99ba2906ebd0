// The annotation window's view of an annotation: the page layout a player
// fills with a footnote's or annotation's objects and then shows in the
// reader's annotation window, page by page.  The player lives below the
// window code, so it reaches the window through the runner in the reader's
// services (the window's module makes it).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace Qorin {

class AnnotationLayout {
 public:
  virtual ~AnnotationLayout() = default;
  // No when nothing was laid out; the window's page turns then do nothing.
  virtual bool HasBook() const = 0;
  virtual int32_t GetPageCount() const = 0;
  // The rectangle, in window coordinates, the pages are laid out for.
  virtual void SetRect(const RECT& rect) = 0;
  // Draws page `page` (from 1) with its top-left corner at `origin`.
  virtual void DrawPage(HDC dc, int32_t page, POINT origin) = 0;
};

// Shows the layout in the annotation window modally and returns when the
// window closes.  Window thread only.
using AnnotationWindowRunner = std::function<void(AnnotationLayout& layout)>;

}  // namespace Qorin
