/*
 * Checks how a starting player gets the single-instance lock from one that already runs. The test
 * acts as the running player itself: it holds the lock and, in the first case, listens under the
 * player's caption.
 */
#include "sonaro/player_instance.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/window_message_server.h"
#include "testing/scratch.h"

namespace lumeno::sonaro {
namespace {

using namespace std::chrono_literals;

TEST(PlayerInstance, ANewStartClosesTheRunningPlayerAndTakesItsLock) {
  testing::TemporaryHome home;
  // The running player: it holds the lock and lets go when asked to close.
  auto running = SingleInstance::acquire(kPlayerLockName);
  ASSERT_TRUE(running);
  std::atomic<int> closes{0};
  WindowMessageServer server(kPlayerCaption, [&](WindowMessage id, std::string_view) -> uint32_t {
    // Only the first close request releases the lock; the counter would show a second one.
    if (id == WindowMessage::Close && closes++ == 0) running.reset();
    return 0;
  });
  ASSERT_TRUE(server.listening());

  auto taken = TakeOverPlayerInstance(5s);
  EXPECT_TRUE(taken);
  EXPECT_EQ(closes.load(), 1);
}

TEST(PlayerInstance, APlayerThatDoesNotEndKeepsItsLock) {
  testing::TemporaryHome home;
  auto running = SingleInstance::acquire(kPlayerLockName);
  ASSERT_TRUE(running);
  // No server listens here, so the lock stays held until the 100 ms are over.
  EXPECT_FALSE(TakeOverPlayerInstance(100ms));
  running.reset();
  EXPECT_TRUE(TakeOverPlayerInstance(100ms));
}

}  // namespace
}  // namespace lumeno::sonaro
