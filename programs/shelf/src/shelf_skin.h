// The shelf's skin bitmaps, "skin/shelf/<resource id>.png" of the program
// folder (see ui/skin_pixmap.h), and the fonts its windows draw with.
#pragma once

#include <QFont>

#include "ui/skin_pixmap.h"

namespace lumeno::shelfapp {

inline constexpr std::string_view kSkinProgram = "shelf";

inline const QPixmap& ShelfBitmap(int id) { return ui::SkinPixmap(kSkinProgram, id); }
// A bitmap drawn on the magenta key colour, with that colour transparent
// (the marks laid over a book's cover, the special shelves' icon).
inline const QPixmap& ShelfKeyedBitmap(int id) { return ui::SkinPixmap(kSkinProgram, id, ui::kSkinKeyColour); }

// The windows' "돋움" fonts at a pixel size ("돋움" is Nanum Gothic here).
QFont ShelfFont(int pixelSize, bool bold);

}  // namespace lumeno::shelfapp
