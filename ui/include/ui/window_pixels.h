// A window's backing store is new memory when the window first paints it,
// touched page by page: a full-size reader window is some 750 page faults.
// Made present before that paint, on huge pages where they fit, it costs a
// fraction of that (platform/huge_pages.h).
#pragma once

class QWidget;

namespace lumeno::ui {

// Call at the start of the window's paint; a store already advised, or one
// that is not an image in this process's memory, is left as it is.
void PrepareWindowPixels(QWidget& window);

}  // namespace lumeno::ui
