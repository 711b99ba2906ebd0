// The web engine's start check (web_engine_start.h).
#include "ui/web_engine_start.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>

namespace lumeno::ui {

bool WebEngineCanStart() {
  if (geteuid() != 0) return true;
  if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return true;
  return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QStringLiteral("--no-sandbox"));
}

}  // namespace lumeno::ui
