// The bulk downloader's skin (see fetchery_skin.h).
#include "fetchery_skin.h"

#include <QIcon>

#include "ui/skin_pixmap.h"

namespace lumeno::fetchery {

// Passes no key colour, unlike the icons below.
const QPixmap& FetcherySkin() { return ui::SkinPixmap("fetchery", IDB_FETCHERY_SKIN); }

QIcon FetcheryIcon() {
  QIcon icon(ui::SkinPixmap("fetchery", IDI_FETCHERY, ui::kSkinKeyColour));
  // With both pixmaps in one icon, Qt picks by requested size, so small uses need not shrink the
  // big one.
  icon.addPixmap(ui::SkinPixmap("fetchery", IDI_FETCHERY_SMALL, ui::kSkinKeyColour));
  return icon;
}

}  // namespace lumeno::fetchery
