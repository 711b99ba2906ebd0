// Serves the messages other programs send the player's window by its
// caption: a close request (other programs replace a running player that
// way) and a request to come to the front.  The platform's message server
// receives them on its own thread; this relay posts each to the window as
// an event, so the window handles it on the UI thread.
#pragma once

#include <QEvent>
#include <QWidget>
#include <memory>
#include <string_view>

#include "platform/window_message_server.h"

namespace lumeno::sonaro {

// The event a relayed message arrives as.
class WindowMessageEvent : public QEvent {
 public:
  static const QEvent::Type kType;
  explicit WindowMessageEvent(WindowMessage id) : QEvent(kType), id_(id) {}
  WindowMessage id() const { return id_; }

 private:
  WindowMessage id_;
};

class WindowMessageRelay {
 public:
  WindowMessageRelay(std::u16string_view caption, QWidget* target);
  bool listening() const { return server_->listening(); }

 private:
  std::unique_ptr<WindowMessageServer> server_;
};

}  // namespace lumeno::sonaro
