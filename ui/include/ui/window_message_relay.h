// Serves the messages other programs send a window by its caption: a
// command line (the shelf receives the links and starts handed over to it
// that way), a close request (other programs replace a running player that
// way) and a request to come to the front.  The platform's message server
// receives them on its own thread, bounded by the frame's length limit; this
// relay posts each to the window as an event, so the window handles it on
// the UI thread.
#pragma once

#include <QEvent>
#include <QObject>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window_message_server.h"

namespace lumeno::ui {

// The event a relayed message arrives as; a command line carries its text.
class WindowMessageEvent : public QEvent {
 public:
  static const QEvent::Type kType;
  WindowMessageEvent(WindowMessage id, std::u16string commandLine = {})
      : QEvent(kType), id_(id), commandLine_(std::move(commandLine)) {}
  WindowMessage id() const { return id_; }
  // The command line of a CommandLine message (its UTF-8 payload as text).
  const std::u16string& commandLine() const { return commandLine_; }

 private:
  WindowMessage id_;
  std::u16string commandLine_;
};

class WindowMessageRelay {
 public:
  // `target` must outlive the relay.  A command line is answered with 1 once
  // it is queued for the window (0 by a window that takes none); a close or
  // raise request with 0, as the window messages answer.
  WindowMessageRelay(std::u16string_view caption, QObject* target, bool acceptsCommandLines = false);
  bool listening() const { return server_->listening(); }

 private:
  std::unique_ptr<WindowMessageServer> server_;
};

}  // namespace lumeno::ui
