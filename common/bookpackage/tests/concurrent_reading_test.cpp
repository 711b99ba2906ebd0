// One package read from several threads at once, as the audio player's
// decoder, its window and its image look-ups do: every thread gets the
// entry's bytes, and the same entry is inflated once.
#include <gtest/gtest.h>

#include <thread>

#include "bookpackage/book_package.h"
#include "bookpackage/package_writer.h"
#include "platform/paths.h"
#include "testing/scratch.h"

namespace lumeno::bookpackage {
namespace {

TEST(ConcurrentReading, ThreadsShareOnePackage) {
  testing::ScratchFolder folder;
  std::vector<Entry> entries;
  for (int i = 0; i < 8; ++i)
    entries.push_back({"aud/part" + std::to_string(i), std::string(20000 + i, char('a' + i))});
  std::string error;
  ASSERT_TRUE(writeBookPackage(folder.path() / "b.baud", entries, {{"title", "t"}}, &error)) << error;
  PackageHolder package(BookPackage_open(fromNativePath(folder.path() / "b.baud").c_str()));
  ASSERT_TRUE(package);

  std::vector<const char*> shared(8, nullptr);
  std::vector<char> good(8, 0);  // not vector<bool>: its elements share words
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      bool ok = true;
      for (int round = 0; round < 20; ++round) {
        auto own = readEntry(package.get(), u"aud/part" + std::u16string(1, char16_t(u'0' + t)));
        ok = ok && own && own->size() == size_t(20000 + t) && (*own)[100] == char('a' + t);
        auto common = readEntry(package.get(), u"aud/part0");
        ok = ok && common && common->size() == 20000;
        if (common) shared[t] = common->data();
        ok = ok && readMeta(package.get(), u"title") == u"t";
      }
      good[t] = ok;
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_TRUE(good[t]) << t;
    EXPECT_EQ(shared[t], shared[0]) << t;  // inflated once, the same bytes for everyone
  }
}

}  // namespace
}  // namespace lumeno::bookpackage
