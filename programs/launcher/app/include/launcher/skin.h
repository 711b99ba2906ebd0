// The launcher's pictures, made by the skin-art generator at build time and
// compiled into the program as resources.
#pragma once

#include <QImage>
#include <QString>

namespace lumeno::launcher {

// Resource identifiers of the pictures.
inline constexpr int IDI_LAUNCHER = 128;
inline constexpr int IDB_SPLASH = 135;

// The picture of that resource identifier; a null image when missing.
QImage loadSkinImage(int id);

}  // namespace lumeno::launcher
