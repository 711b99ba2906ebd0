// The launcher's pictures: the splash (400 x 211, its corners in the key
// colour RGB(8, 80, 160) that the splash cuts out of its window) and the
// program icon.
#include "skin_art.h"

namespace skinart {

std::vector<Picture> launcherPictures() {
  const QColor key(8, 80, 160);
  return {
      {QStringLiteral("splash"), 400, 211,
       [key](QImage& image) {
         fillGradient(image, QColor(250, 247, 240), QColor(226, 232, 242));
         drawBookEmblem(image, QRect(36, 52, 110, 96), QColor(255, 255, 255), QColor(44, 82, 130));
         drawText(image, QRect(150, 52, 230, 60), QStringLiteral("Lumeno"), 44, 700, QColor(44, 82, 130));
         drawText(image, QRect(150, 108, 230, 20), QStringLiteral("전자책 뷰어"), 14, 400, QColor(90, 104, 124));
         cutCorners(image, 14, key);
       }},
      {QStringLiteral("icon"), 32, 32,
       [](QImage& image) { drawBookEmblem(image, QRect(1, 3, 30, 26), QColor(255, 255, 255), QColor(44, 82, 130)); }},
  };
}

}  // namespace skinart
