// The window as shown, to PNG (shown_window_png.h).
#include "reader_app/shown_window_png.h"

#include <QBackingStore>
#include <QImage>
#include <QString>
#include <QWidget>
#include <filesystem>

#include "platform/image_codec.h"
#include "ui/widget_png.h"

namespace Qorin {

// Saves the pixels already in the window's backing store where it can, instead of painting the
// window again. That needs a visible top-level window whose store is a full-size RGB32 QImage;
// otherwise SaveWidgetPng does the work.
bool SaveShownWindowPng(QWidget& window, const QString& path) {
  QBackingStore* store = window.isWindow() && window.isVisible() ? window.backingStore() : nullptr;
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (device && device->devType() == QInternal::Image) {
    const auto& image = *static_cast<const QImage*>(device);
    // Sizes are compared in device pixels: at ratio 2, a 400 by 300 window needs an 800 by 600
    // image.
    if (image.format() == QImage::Format_RGB32 && image.size() == window.size() * window.devicePixelRatio()) {
      return lumeno::writeOpaquePng(reinterpret_cast<const uint32_t*>(image.constBits()),
                                    size_t(image.bytesPerLine() / 4), image.width(), image.height(),
                                    std::filesystem::path(path.toStdU16String()));
    }
  }
  return lumeno::ui::SaveWidgetPng(window, path);
}

}  // namespace Qorin
