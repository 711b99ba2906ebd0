// The shelf's settings written behind the setters: a value is read back at
// once, reaches the file even while another process holds the store, the
// latest of many quick sets from two threads is the one stored, and a process
// killed right after a set leaves the old or the new file, never a torn one.
// Built into the ThreadSanitizer suite, as the writer has a thread of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "db/vantiro_registry.h"
#include "platform/registry.h"
#include "testing/scratch.h"

namespace {

using lumeno::RegistryRoot;

std::optional<std::u16string> storedText(const char16_t* name) {
  return lumeno::readRegistryString(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, name);
}

std::u16string sortText(int index) { return storedSortText(sortOptionTable()[size_t(index)]); }

TEST(VantiroRegistryWrites, SetterReturnsWhileTheStoreIsHeldAndTheValueIsWrittenByTheClose) {
  lumeno::testing::TemporaryHome home;
  auto settings = VantiroRegistry::create();
  // Another process in the middle of a write holds the store's folder lock.
  const auto folder = home.path() / ".config/Lumeno/registry";
  std::filesystem::create_directories(folder);
  const int held = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  auto set = std::async(std::launch::async, [&] { settings->setListSort(sortOptionTable()[3]); });
  const bool returned = set.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  ::close(held);
  set.wait();
  EXPECT_TRUE(returned) << "the setter waited for the store's lock";
  EXPECT_EQ(settings->getListSort().getIndex(), 3);
  EXPECT_EQ(VantiroRegistry::create()->getListSort().getIndex(), 3);  // a second object loads it

  settings->setListSort(sortOptionTable()[5]);
  settings.clear();
  EXPECT_EQ(storedText(u"listSort"), sortText(5));
}

TEST(VantiroRegistryWrites, QuickSetsFromTwoThreadsEndWithTheLastInTheFile) {
  lumeno::testing::TemporaryHome home;
  auto settings = VantiroRegistry::create();
  const int rows = int(sortOptionTable().size());
  auto setMany = [&](int thread) {
    for (int i = 0; i < 300; ++i) {
      settings->setListSort(sortOptionTable()[size_t((i * 2 + thread) % rows)]);
      settings->setThumbnailView((i + thread) % 2 == 0);
    }
  };
  std::thread first(setMany, 0), second(setMany, 1);
  first.join();
  second.join();
  const std::u16string lastSort = storedSortText(settings->getListSort());
  const bool lastView = settings->isThumbnailView();
  settings.clear();
  EXPECT_EQ(storedText(u"listSort"), lastSort);
  EXPECT_EQ(storedText(u"thunmailView"), lastView ? u"Y" : u"N");
}

TEST(VantiroRegistryWrites, KillRightAfterASetLeavesTheOldOrTheNewFile) {
  lumeno::testing::TemporaryHome home;
  // Written directly, so this process starts no writer thread before it forks.
  lumeno::writeRegistryValue(RegistryRoot::CurrentUser, VantiroRegistry::kKeyPath, u"version",
                             lumeno::RegistryValue::string(u"7.1.0"));
  for (int round = 0; round < 24; ++round) {
    const std::optional<std::u16string> before = storedText(u"listSort");
    const int next = round % 2 == 0 ? 3 : 5;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      VantiroRegistry::create()->getVersion();  // loaded before the timed part
      auto settings = VantiroRegistry::create();
      settings->setListSort(sortOptionTable()[size_t(next)]);
      std::this_thread::sleep_for(std::chrono::microseconds(round * round * 20));  // kills from 0 to ~10 ms after
      raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    const std::optional<std::u16string> after = storedText(u"listSort");
    EXPECT_TRUE(after == before || after == sortText(next)) << "round " << round;
    EXPECT_EQ(storedText(u"version"), u"7.1.0") << "round " << round;
  }
}

}  // namespace
