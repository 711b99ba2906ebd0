// Work handed to a window's thread from other threads: a posted window
// message arrives on the receiver's thread as an event of its number, and
// one posted to a receiver that is gone is dropped.
#include "ui/window_tasks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <memory>
#include <thread>
#include <vector>

namespace lumeno::ui {
namespace {

class MessageRecorder : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() >= QEvent::User) {
      received.push_back(int(event->type()));
      threads.push_back(std::this_thread::get_id());
      return true;
    }
    return QObject::event(event);
  }
  std::vector<int> received;
  std::vector<std::thread::id> threads;
};

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

TEST(MessagePoster, AWorkersMessageArrivesOnTheReceiversThreadAsItsNumber) {
  application();
  MessageRecorder window;
  const auto post = MessagePoster(&window, 1124);
  std::thread worker([&] { post(); });
  worker.join();
  EXPECT_TRUE(window.received.empty());  // not before the window's thread runs its events
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(window.received, std::vector<int>{1124});
  EXPECT_EQ(window.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(MessagePoster, AMessageToAWindowThatIsGoneIsDropped) {
  application();
  auto window = std::make_unique<MessageRecorder>();
  const auto post = MessagePoster(window.get(), 1124);
  post();
  window.reset();
  QCoreApplication::sendPostedEvents();  // nothing left to deliver, nothing to crash on
  SUCCEED();
}

}  // namespace
}  // namespace lumeno::ui
