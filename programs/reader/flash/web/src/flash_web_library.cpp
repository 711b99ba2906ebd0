// The entry point of libLumenoFlashWeb.so, the library the reader loads when
// a movie first needs the Flash window (reader_flash/flash_web_module.h).
#include "platform/export.h"
#include "reader_flash/flash_web_module.h"
#include "reader_flash_web/flash_web_view.h"

LUMENO_API Qorin::FlashView* LumenoFlashWeb_makeView(const std::u16string& ruffleFolder, QWidget* mainWindow,
                                                     const std::function<QPoint()>& pageOrigin) {
  // The engine is not started yet (it starts with the first view's
  // profile), so its scheme can still be registered here.
  Qorin::RegisterFlashScheme();
  return new Qorin::FlashWebView(QString::fromStdU16String(ruffleFolder), mainWindow, pageOrigin);
}

// Checked where the entry point is defined: the reader calls it through this type.
static_assert(std::is_same_v<decltype(&LumenoFlashWeb_makeView), Qorin::FlashWebViewEntry>);
