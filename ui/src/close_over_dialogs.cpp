// A main window's close while its dialogs are open; see close_over_dialogs.h.
#include "ui/close_over_dialogs.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace lumeno::ui {
namespace {

// While the event loops of ended dialogs still unwind, the close is looked
// at again after this long.
constexpr int kUnwindPollMs = 10;

// The windows whose close waits for the event loops of the dialogs it
// ended: until it comes, no other close of theirs may do the closing work.
QList<QPointer<QWidget>>& closesPutOff() {
  static QList<QPointer<QWidget>> windows;
  return windows;
}

bool closePutOff(const QWidget* window) {
  return std::any_of(closesPutOff().cbegin(), closesPutOff().cend(),
                     [window](const QPointer<QWidget>& put) { return put && (!window || put.data() == window); });
}

// Closes `window` from an event loop at most `level` deep: the loops of the
// dialogs ended for its close have returned by then.
void closeAtLoopLevel(QPointer<QWidget> window, int level, int delayMs) {
  QTimer::singleShot(delayMs, [window, level] {
    if (window && QThread::currentThread()->loopLevel() > level) return closeAtLoopLevel(window, level, kUnwindPollMs);
    closesPutOff().removeIf([&window](const QPointer<QWidget>& put) { return put.isNull() || put == window; });
    if (window) window->close();
  });
}

// A button's press and release as Qt hears them: the core protocol's, or
// (where the server has it, as Qt then asks for) XInput 2's XI_ButtonPress
// and XI_ButtonRelease, whose button number is the event's detail.
constexpr uint16_t kXiButtonPress = 4;
constexpr uint16_t kXiButtonRelease = 5;
constexpr uint32_t kLeftButton = 1;
struct XiDeviceEventHead {
  uint8_t responseType, extension;
  uint16_t sequence;
  uint32_t length;
  uint16_t eventType, deviceId;
  uint32_t time, detail;
};

// Sees the window's close button clicked and the window manager's close
// before Qt, which drops both while a modal dialog blocks the window, and
// makes them the program's own click and close.
class BlockedCloseFilter final : public QAbstractNativeEventFilter {
 public:
  BlockedCloseFilter(QWidget* window, CloseControl closeControl, xcb_atom_t deleteWindow, uint8_t xinput)
      : window_(window), closeControl_(std::move(closeControl)), deleteWindow_(deleteWindow), xinput_(xinput) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    // Unblocked, Qt delivers both itself.
    if (type != "xcb_generic_event_t" || !window_ || !QApplication::activeModalWidget()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
      case XCB_CLIENT_MESSAGE: {
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->format != 32 || client->data.data32[0] != deleteWindow_ || client->window != window_->winId())
          return false;
        QTimer::singleShot(0, window_, [window = window_] {
          if (window) window->close();
        });
        return true;
      }
      case XCB_BUTTON_PRESS:
        return Button(true, reinterpret_cast<const xcb_button_press_event_t*>(event)->detail);
      case XCB_BUTTON_RELEASE:
        return Button(false, reinterpret_cast<const xcb_button_release_event_t*>(event)->detail);
      case XCB_GE_GENERIC: {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (xinput_ == 0 || generic->extension != xinput_) return false;
        if (generic->event_type != kXiButtonPress && generic->event_type != kXiButtonRelease) return false;
        const auto* device = static_cast<const XiDeviceEventHead*>(message);
        return Button(generic->event_type == kXiButtonPress, device->detail);
      }
      default:
        return false;
    }
  }

 private:
  // A left-button press and its release over the close button click it,
  // once: the server may tell one button both ways (the core protocol and
  // XInput 2), and a wheel turn or another button is no click.
  bool Button(bool press, uint32_t button) {
    if (!OverCloseButton()) {
      if (!press) pressed_ = false;
      return false;
    }
    if (button != kLeftButton) return true;
    if (press) {
      pressed_ = true;
      return true;
    }
    if (!pressed_) return true;
    pressed_ = false;
    QTimer::singleShot(0, window_, closeControl_.click);
    return true;
  }

  bool OverCloseButton() const { return closeControl_.under(QCursor::pos()); }

  QPointer<QWidget> window_;
  CloseControl closeControl_;
  xcb_atom_t deleteWindow_;
  uint8_t xinput_;
  bool pressed_ = false;
};

// The modal dialogs shown, other than `window`, message boxes included;
// each of these programs runs its own event loop (exec() or a local loop).
QList<QPointer<QDialog>> runningModalDialogs(const QWidget* window) {
  QList<QPointer<QDialog>> running;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(top);
    if (dialog && dialog != window && dialog->isVisible() && dialog->isModal()) running.append(dialog);
  }
  return running;
}

// The XInput extension's major opcode; 0 without it.
uint8_t xinputOpcode(xcb_connection_t* connection) {
  static constexpr char kName[] = "XInputExtension";
  const xcb_query_extension_cookie_t cookie = xcb_query_extension(connection, uint16_t(std::strlen(kName)), kName);
  xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
  const uint8_t opcode = reply && reply->present ? reply->major_opcode : 0;
  std::free(reply);
  return opcode;
}

xcb_atom_t deleteWindowAtom(xcb_connection_t* connection) {
  static constexpr char kName[] = "WM_DELETE_WINDOW";
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(std::strlen(kName)), kName);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

}  // namespace

void HonourCloseUnderDialogs(QWidget* window, CloseControl closeControl) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!window || !x11 || !x11->connection()) return;
  const xcb_atom_t deleteWindow = deleteWindowAtom(x11->connection());
  if (deleteWindow == XCB_ATOM_NONE) return;
  // Lives as long as the program's event handling; a later main window
  // (the program's next, or a test's) takes its place.
  static BlockedCloseFilter* filter = nullptr;
  static QPointer<QCoreApplication> servedApplication;
  if (filter) {
    if (servedApplication) servedApplication->removeNativeEventFilter(filter);
    delete filter;
  }
  filter = new BlockedCloseFilter(window, std::move(closeControl), deleteWindow, xinputOpcode(x11->connection()));
  qApp->installNativeEventFilter(filter);
  servedApplication = qApp;
}

void HonourCloseUnderDialogs(QWidget* window, QAbstractButton* closeButton) {
  const QPointer<QAbstractButton> button(closeButton);
  HonourCloseUnderDialogs(window, CloseControl{[button](QPoint at) {
                                                 QWidget* under = QApplication::widgetAt(at);
                                                 return button && under &&
                                                        (under == button || button->isAncestorOf(under));
                                               },
                                               [button] {
                                                 if (button) button->click();
                                               }});
}

bool ModalDialogsOpen() { return closePutOff(nullptr) || !runningModalDialogs(nullptr).isEmpty(); }

bool CloseWaitsForDialogs(const QWidget& window) { return closePutOff(&window); }

bool PutCloseAfterDialogs(QWidget& window, QCloseEvent& event) {
  // A close already put off comes by itself once the loops have returned.
  if (closePutOff(&window)) {
    event.ignore();
    return true;
  }
  const QList<QPointer<QDialog>> running = runningModalDialogs(&window);
  if (running.isEmpty()) return false;
  event.ignore();
  closesPutOff().append(&window);
  // Each of them runs one event loop below this event.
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
