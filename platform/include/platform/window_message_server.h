// A plain receiver of messages between programs (see window_messages.h): a
// thread that listens on a caption's socket and hands each message to a
// callback, whose result is the reply.  Programs without a Qt event loop and
// the tests use it; the Qt programs serve the same protocol themselves.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/window_messages.h"

namespace lumeno {

class WindowMessageServer {
 public:
  // Runs on the server's thread, one message at a time.
  using Handler = std::function<uint32_t(WindowMessage id, std::string_view payload)>;

  // Starts listening for `caption`; listening() is false when another live
  // program owns the caption or the socket cannot be made.
  WindowMessageServer(std::u16string_view caption, Handler handler);
  // Stops and joins the thread and removes the socket.
  ~WindowMessageServer();
  WindowMessageServer(const WindowMessageServer&) = delete;
  WindowMessageServer& operator=(const WindowMessageServer&) = delete;

  bool listening() const { return listenFd_ >= 0; }
  // Stops serving.  Called from another thread it returns once the thread has
  // ended and the caption is free; called from the handler, the thread ends
  // after sending that reply.  The server must not be destroyed from its
  // handler.
  void stop();

 private:
  void serve();
  void answer(int connection);
  void release();

  Handler handler_;
  std::unique_ptr<WindowCaptionClaim> claim_;
  int listenFd_ = -1;
  int stopFds_[2] = {-1, -1};  // a pipe: writing to it wakes the thread to end
  std::thread thread_;
};

}  // namespace lumeno
