// The launcher's pictures from the program's resources (see skin.h).
#include "launcher/skin.h"

static void initLauncherSkinResources() { Q_INIT_RESOURCE(launcher_skin); }

namespace lumeno::launcher {

QImage loadSkinImage(const QString& name) {
  // The resources live in a static library: register them before use.
  static const bool registered = (initLauncherSkinResources(), true);
  (void)registered;
  return QImage(QStringLiteral(":/launcher/") + name + QStringLiteral(".png"))
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace lumeno::launcher
