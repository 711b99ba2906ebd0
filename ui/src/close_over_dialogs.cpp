// A main window's close while its dialogs are open; see close_over_dialogs.h.
#include "ui/close_over_dialogs.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumeno::ui {
namespace {

// While the event loops of ended dialogs still unwind, the close is looked
// at again after this long.
constexpr int kUnwindPollMs = 10;

// Closes `window` from an event loop at most `level` deep: the loops of the
// dialogs ended for its close have returned by then.
void closeAtLoopLevel(QPointer<QWidget> window, int level, int delayMs) {
  QTimer::singleShot(delayMs, [window, level] {
    if (!window) return;
    if (QThread::currentThread()->loopLevel() > level) return closeAtLoopLevel(window, level, kUnwindPollMs);
    window->close();
  });
}

// Sees the window manager's close of the window before Qt, which drops it
// while a modal dialog blocks the window, and makes it the program's close.
class BlockedCloseFilter final : public QAbstractNativeEventFilter {
 public:
  BlockedCloseFilter(QWidget* window, xcb_atom_t deleteWindow) : window_(window), deleteWindow_(deleteWindow) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !window_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (client->format != 32 || client->data.data32[0] != deleteWindow_ || client->window != window_->winId())
      return false;
    // Unblocked, Qt delivers the close itself.
    if (!QApplication::activeModalWidget()) return false;
    QTimer::singleShot(0, window_, [window = window_] {
      if (window) window->close();
    });
    return true;
  }

 private:
  QPointer<QWidget> window_;
  xcb_atom_t deleteWindow_;
};

xcb_atom_t deleteWindowAtom(xcb_connection_t* connection) {
  static constexpr char kName[] = "WM_DELETE_WINDOW";
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(std::strlen(kName)), kName);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

void HonourWindowManagerCloseUnderDialogs(QWidget* window) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!window || !x11 || !x11->connection()) return;
  const xcb_atom_t deleteWindow = deleteWindowAtom(x11->connection());
  if (deleteWindow == XCB_ATOM_NONE) return;
  // Lives as long as the program's event handling.
  static BlockedCloseFilter* filter = nullptr;
  if (filter) return;
  filter = new BlockedCloseFilter(window, deleteWindow);
  qApp->installNativeEventFilter(filter);
}

bool PutCloseAfterDialogs(QWidget& window, QCloseEvent& event) {
  QList<QPointer<QDialog>> running;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(top);
    if (dialog && dialog != &window && dialog->isVisible() && dialog->isModal()) running.append(dialog);
  }
  if (running.isEmpty()) return false;
  event.ignore();
  // Each running modal dialog runs one event loop below this event.
  const int level = std::max(0, QThread::currentThread()->loopLevel() - int(running.size()));
  for (const QPointer<QDialog>& dialog : running)
    if (dialog) dialog->reject();
  closeAtLoopLevel(&window, level, 0);
  return true;
}

void CloseOwnedWindows(QWidget& window) {
  for (QWidget* child : window.findChildren<QWidget*>()) {
    if (child->isWindow() && child->isVisible()) child->close();
  }
}

}  // namespace lumeno::ui
