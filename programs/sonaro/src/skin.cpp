// Loading the skin bitmaps; see skin.h.
#include "skin.h"

#include <QImage>
#include <map>

#include "platform/known_folders.h"

namespace lumeno::sonaro {

const QPixmap& SkinBitmap(int id, bool magentaTransparent) {
  // Widgets live on the one UI thread, so the cache needs no lock.
  static std::map<std::pair<int, bool>, QPixmap> cache;
  const auto key = std::pair{id, magentaTransparent};
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  const auto file = programFolder() / "skin" / "sonaro" / (std::to_string(id) + ".png");
  QImage image(QString::fromStdString(file.string()));
  if (!image.isNull() && magentaTransparent) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((row[x] & 0xFFFFFFu) == 0xFF00FFu) row[x] = 0;
    }
  }
  return cache.emplace(key, QPixmap::fromImage(image)).first->second;
}

}  // namespace lumeno::sonaro
