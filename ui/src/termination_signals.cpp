// Termination signals turned into a window close; see termination_signals.h.
// The handler only writes a byte to a socket; the window's thread reads it.
#include "ui/termination_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

namespace lumeno::ui {
namespace {

int signalSocket[2] = {-1, -1};
// Lock-free, so the handler may set it.
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onTerminationSignal(int number) {
  signalled.store(true, std::memory_order_relaxed);
  const char byte = char(number);
  // A second signal (the window did not close) takes the default action.
  signal(number, SIG_DFL);
  (void)!write(signalSocket[0], &byte, 1);
}

}  // namespace

void CloseOnTerminationSignals(QWidget* window) {
  if (signalSocket[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSocket) != 0) return;
  auto* notifier = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window = QPointer<QWidget>(window)] {
    char byte = 0;
    (void)!read(signalSocket[1], &byte, 1);
    if (window) window->close();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGHUP, SIGINT}) sigaction(number, &action, nullptr);
}

bool TerminationSignalled() { return signalled.load(std::memory_order_relaxed); }

}  // namespace lumeno::ui
