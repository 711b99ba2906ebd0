// Huge pages for a window's backing store (window_pixels.h).
#include "ui/window_pixels.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include "platform/huge_pages.h"

namespace lumeno::ui {

void PrepareWindowPixels(QWidget& window) {
  QBackingStore* store = window.isWindow() ? window.backingStore() : nullptr;
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return;
  const auto& image = *static_cast<const QImage*>(device);
  // The image's memory changes only when the store is resized.
  static thread_local const uchar* advised = nullptr;
  if (image.constBits() == advised) return;
  advised = image.constBits();
  prepareForWriting(const_cast<uchar*>(advised), size_t(image.sizeInBytes()));
}

}  // namespace lumeno::ui
