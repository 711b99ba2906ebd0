// The entry point of libLumenoFlashWeb.so, the library the reader loads when
// a movie first needs the Flash window (reader_flash/flash_web_module.h).
#include <QCoreApplication>
#include <QOpenGLContext>

#include "platform/export.h"
#include "reader_flash/flash_web_module.h"
#include "reader_flash_web/flash_web_view.h"

// Qt's own setter of the context every window's context shares with (the
// library exports it; its header is not installed).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The web engine draws through a context shared with Qt's windows.  A
// program that links the engine gets one before its application starts; the
// reader loads the engine later, so the shared context is made here, before
// the engine's first profile looks for it.
void makeSharedContext() {
  if (QOpenGLContext::globalShareContext()) return;
  auto* context = new QOpenGLContext(QCoreApplication::instance());
  context->create();
  qt_gl_set_global_share_context(context);
}

}  // namespace

LUMENO_API Qorin::FlashView* LumenoFlashWeb_makeView(const std::u16string& ruffleFolder, QWidget* mainWindow,
                                                     const std::function<QPoint()>& pageOrigin) {
  // The engine is not started yet (it starts with the first view's
  // profile), so its scheme can still be registered here.
  Qorin::RegisterFlashScheme();
  makeSharedContext();
  return new Qorin::FlashWebView(QString::fromStdU16String(ruffleFolder), mainWindow, pageOrigin);
}

// Checked where the entry point is defined: the reader calls it through this type.
static_assert(std::is_same_v<decltype(&LumenoFlashWeb_makeView), Qorin::FlashWebViewEntry>);
