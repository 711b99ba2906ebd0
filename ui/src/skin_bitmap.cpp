// Loading the skin bitmaps; see skin_bitmap.h.
#include "ui/skin_bitmap.h"

#include <QImage>
#include <map>
#include <string>
#include <tuple>

#include "platform/known_folders.h"

namespace lumeno::ui {

const QPixmap& SkinBitmap(std::string_view program, int id, bool magentaTransparent) {
  // Widgets live on the one UI thread, so the cache needs no lock.
  static std::map<std::tuple<std::string, int, bool>, QPixmap, std::less<>> cache;
  auto key = std::tuple{std::string(program), id, magentaTransparent};
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  const auto file = programFolder() / "skin" / std::string(program) / (std::to_string(id) + ".png");
  QImage image(QString::fromStdString(file.string()));
  if (!image.isNull() && magentaTransparent) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((row[x] & 0xFFFFFFu) == 0xFF00FFu) row[x] = 0;
    }
  }
  return cache.emplace(std::move(key), QPixmap::fromImage(image)).first->second;
}

}  // namespace lumeno::ui
