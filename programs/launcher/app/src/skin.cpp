// The launcher's pictures from the program's resources (see skin.h).
#include "launcher/skin.h"

static void initLauncherSkinResources() { Q_INIT_RESOURCE(launcher_skin); }

namespace lumeno::launcher {

QImage loadSkinImage(int id) {
  // The resources live in a static library: register them before use.
  static const bool registered = (initLauncherSkinResources(), true);
  (void)registered;
  return QImage(QStringLiteral(":/launcher/%1.png").arg(id)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace lumeno::launcher
