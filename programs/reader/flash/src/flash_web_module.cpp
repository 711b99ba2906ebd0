// Loading the Flash window's web library on demand; see flash_web_module.h.
#include "reader_flash/flash_web_module.h"

#include <memory>

#include "platform/loaded_library.h"
#include "platform/paths.h"

namespace Qorin {

// Returns a maker that looks up the library's entry point on its first call and uses it for each
// window after that. Copies of the maker share one `Loaded`, so they share that single attempt.
FlashViewMaker FlashWebViewMakerOnDemand(const std::u16string& programFolder, QWidget* mainWindow,
                                         std::function<QPoint()> pageOrigin) {
  struct Loaded {
    bool tried = false;
    FlashWebViewEntry make = nullptr;
  };
  auto loaded = std::make_shared<Loaded>();
  return [loaded, programFolder, mainWindow, pageOrigin = std::move(pageOrigin)]() -> std::unique_ptr<FlashView> {
    if (!loaded->tried) {
      // Set before loading, so a failed attempt is not repeated for later movies.
      loaded->tried = true;
      lumeno::LoadedLibrary library(lumeno::joinPath(programFolder, kFlashWebLibrary));
      loaded->make = library.entry<FlashWebViewEntry>(kFlashWebViewEntry);
      // `make` points into the library and is used after the local `library` is gone.
      if (loaded->make) library.keepLoadedForProcessLife();
    }
    const std::u16string ruffleFolder = lumeno::joinPath(programFolder, u"ruffle");
    return std::unique_ptr<FlashView>(loaded->make ? loaded->make(ruffleFolder, mainWindow, pageOrigin) : nullptr);
  };
}

}  // namespace Qorin
