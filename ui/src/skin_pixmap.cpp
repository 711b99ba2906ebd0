// Loading the skin bitmaps; see skin_pixmap.h.
#include "ui/skin_pixmap.h"

#include <QImageReader>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/known_folders.h"

namespace lumeno::ui {

QImage MakeColourTransparent(QImage image, QRgb key) {
  if (image.isNull()) return image;
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((row[x] & 0xFFFFFFu) == (key & 0xFFFFFFu)) row[x] = 0;
  }
  return image;
}

const QPixmap& SkinPixmap(std::string_view program, int id, std::optional<QRgb> key) {
  // Widgets live on the one window thread, so the cache needs no lock.
  static std::map<std::tuple<std::string, int, int64_t>, QPixmap> cache;
  const auto cacheKey = std::tuple{std::string(program), id, key ? int64_t(*key & 0xFFFFFFu) : int64_t(-1)};
  if (auto found = cache.find(cacheKey); found != cache.end()) return found->second;
  const auto file = programFolder() / "skin" / std::string(program) / (std::to_string(id) + ".png");
  // Read as the PNG it is: left to guess, Qt would first load every image
  // format plugin installed to ask whether one of them reads PNG.
  QImageReader reader(QString::fromStdString(file.string()), "png");
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  if (key) image = MakeColourTransparent(std::move(image), *key);
  // Handed over, the pixels are made the pixmap's in place rather than copied.
  return cache.emplace(cacheKey, QPixmap::fromImage(std::move(image))).first->second;
}

}  // namespace lumeno::ui
