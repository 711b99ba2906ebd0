// The web form of the Flash window lives in a library of its own
// (libLumenoFlashWeb.so in the program folder) because it pulls in the web
// engine, whose loading and start-up cost more than the rest of the reader's
// start together: the reader loads it only when a movie first needs a window,
// so a book without movies never loads the engine.
#pragma once

#include <functional>
#include <string>

#include "reader_flash/flash_view.h"

class QPoint;
class QWidget;

namespace Qorin {

inline constexpr char16_t kFlashWebLibrary[] = u"libLumenoFlashWeb.so";
inline constexpr char kFlashWebViewEntry[] = "LumenoFlashWeb_makeView";

// The library's entry point: the window over `mainWindow`, its page surface
// starting at `pageOrigin()` in it, Ruffle's files in `ruffleFolder`.
using FlashWebViewEntry = FlashView* (*)(const std::u16string& ruffleFolder, QWidget* mainWindow,
                                         const std::function<QPoint()>& pageOrigin);

// A maker that loads the library from `programFolder` when it is first asked
// for a window (the library then stays for the process's life: the engine
// cannot be unloaded) and makes each window with it; without the library it
// makes none, so movies are not shown.
FlashViewMaker FlashWebViewMakerOnDemand(const std::u16string& programFolder, QWidget* mainWindow,
                                         std::function<QPoint()> pageOrigin);

}  // namespace Qorin
