// Keeping a window on the screen that holds it: a window placed or grown
// past the screen's usable area is moved back inside it.
#pragma once

#include <QRect>

class QWidget;

namespace lumeno::ui {

// `frame` moved (not resized) to lie inside `area`: the right and bottom
// edges come inside first, then the left and top, so a frame larger than
// the area keeps its top-left corner on it.
QRect MovedInside(QRect frame, const QRect& area);

// The usable area (without panels) of the screen that holds `window`, else
// of the primary screen; `fallback` without any screen.
QRect ScreenAreaOf(const QWidget& window, const QRect& fallback);

}  // namespace lumeno::ui
