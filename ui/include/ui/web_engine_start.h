// Whether Qt WebEngine may start in this process.  Chromium refuses to run
// its sandbox as root and ends the whole process instead of failing, so the
// programs that show web pages (the reader's movies, the launcher's notice
// page) ask here first and do without the engine where it would end them.
#pragma once

namespace lumeno::ui {

// True unless the process runs as root with the engine's sandbox on: as
// root only QTWEBENGINE_DISABLE_SANDBOX (any value) or "--no-sandbox" in
// QTWEBENGINE_CHROMIUM_FLAGS lets it start.
bool WebEngineCanStart();

}  // namespace lumeno::ui
