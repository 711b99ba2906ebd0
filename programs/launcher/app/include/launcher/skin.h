// The launcher's pictures, made by the skin-art generator at build time and
// compiled into the program as resources.
#pragma once

#include <QImage>
#include <QString>

namespace lumeno::launcher {

// The picture of that name ("splash", "icon"); a null image when missing.
QImage loadSkinImage(const QString& name);

}  // namespace lumeno::launcher
