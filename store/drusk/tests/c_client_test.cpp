// The C walk through the library loaded by name, against the simulator.
#include <gtest/gtest.h>

#include "c_client.h"
#include "store_fixture.h"

namespace lumeno::drusk::tests {
namespace {

// The library as a program finds it in its program folder.
std::string druskLibraryPath() { return std::string(std::getenv("LUMENO_PROGRAM_FOLDER")) + "/libDrusk.so"; }

// The book file's name is the product's download key: book number 100000001, split number 01 and
// file type 0 join to 100000001010, followed by .qzb.
TEST(CClient, LoadsTheLibraryAndWalksFromLogInToADownload) {
  CatalogueStore store;
  testing::ScratchFolder folder;
  // Left uninitialised on purpose of the check: druskCWalk has to fill in each field read below,
  // including an empty failure text.
  DruskCWalk walk;
  druskCWalk(druskLibraryPath().c_str(), "reader", "reader-pass", folder.path().c_str(), &walk);
  EXPECT_STREQ(walk.failure, "");
  EXPECT_TRUE(walk.adult);
  EXPECT_EQ(walk.tabCount, kTabCount);
  EXPECT_STREQ(walk.tabName, "전체");
  EXPECT_EQ(walk.productCount, 2);
  // One UTF-16 unit, so it is compared with a char16_t literal; the first product's book number
  // begins with 1.
  EXPECT_EQ(walk.firstBookNum0, u'1');
  EXPECT_TRUE(walk.downloaded);
  EXPECT_EQ(walk.bytesReported, static_cast<int64_t>(kFirstBookSize));
  EXPECT_EQ(walk.lastContentLength, static_cast<int32_t>(kFirstBookSize));
  EXPECT_TRUE(testing::readFile(folder.path() / "100000001010.qzb") == bookBytes(kFirstBookSize, 'a'));
}

TEST(CClient, AWrongPasswordStopsTheWalkAtLogIn) {
  CatalogueStore store;
  testing::ScratchFolder folder;
  DruskCWalk walk;
  druskCWalk(druskLibraryPath().c_str(), "reader", "wrong", folder.path().c_str(), &walk);
  EXPECT_STREQ(walk.failure, "log-in failed");
  // The walk has to clear this field even though it never reached the download step.
  EXPECT_FALSE(walk.downloaded);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace lumeno::drusk::tests
