// The shelf's skin bitmaps, "skin/shelf/<resource id>.png" of the program
// folder (see ui/skin_pixmap.h), and the fonts its windows draw with.
#pragma once

#include <QFont>

class QScrollBar;

#include "ui/skin_pixmap.h"

namespace lumeno::shelfapp {

inline constexpr std::string_view kSkinProgram = "shelf";

inline const QPixmap& ShelfBitmap(int id) { return ui::SkinPixmap(kSkinProgram, id); }
// A bitmap drawn on the magenta key colour, with that colour transparent
// (the marks laid over a book's cover, the special shelves' icon).
inline const QPixmap& ShelfKeyedBitmap(int id) { return ui::SkinPixmap(kSkinProgram, id, ui::kSkinKeyColour); }

// The windows' "돋움" fonts at a pixel size ("돋움" is Nanum Gothic here).
QFont ShelfFont(int pixelSize, bool bold);

// A list's vertical scroll bar as desktops draw one: a light track and a
// grey thumb that darkens under the mouse.  Qt's own style on a desktop
// without a theme draws the thumb lighter than the track, white on the
// lists' white.
void StyleListScrollBar(QScrollBar& bar);

}  // namespace lumeno::shelfapp
