/*
 * Lets two helper processes write 200 values each into one registry key while this process keeps
 * reading it, then checks that all of them arrived. The temporary home comes first because all
 * three processes have to meet in the same store. The final checks wait until both helpers have
 * said "done" and exited with 0.
 */
#include <gtest/gtest.h>

#include "helper_process.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

TEST(RegistryProcesses, ConcurrentWritersLoseNothing) {
  testing::TemporaryHome home;
  constexpr int kWrites = 200;
  constexpr std::u16string_view kKey = u"Software\\Lumeno\\Test";
  testing::HelperProcess first({"registry-writes", "a", std::to_string(kWrites)});
  testing::HelperProcess second({"registry-writes", "b", std::to_string(kWrites)});
  // Reads while they write always find a whole store: the counts only grow.
  size_t seen = 0;
  for (int i = 0; i < 100; ++i) {
    size_t names = registryValueNames(RegistryRoot::CurrentUser, kKey).size();
    ASSERT_GE(names, seen);
    seen = names;
  }
  ASSERT_EQ(first.readLine(), "done");
  ASSERT_EQ(second.readLine(), "done");
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);

  for (std::u16string tag : {u"a", u"b"}) {
    for (int i = 0; i < kWrites; ++i) {
      std::u16string index = utf8ToUtf16(std::to_string(i));
      EXPECT_EQ(readRegistryString(RegistryRoot::CurrentUser, kKey, tag + u"-" + index),
                u"value " + tag + u" " + index);
    }
  }
  // The loops above prove that each expected value is there; the total of 2 * 200 = 400 proves
  // that no other name crept in.
  EXPECT_EQ(registryValueNames(RegistryRoot::CurrentUser, kKey).size(), size_t(2 * kWrites));
}

}  // namespace
}  // namespace lumeno
