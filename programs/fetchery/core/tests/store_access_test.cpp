// The catalogue as the window shows it, against the store simulator: the
// log-in, the tab strip with the device tabs merged, the product lists and
// a download that names its product by key.
#include <gtest/gtest.h>

#include "catalogue_fixture.h"
#include "fetchery/product_entry.h"
#include "fetchery/store_access.h"
#include "platform/paths.h"

namespace lumeno::fetchery {
namespace {

using tests::CatalogueStore;

std::vector<std::u16string> titlesOf(StoreAccess& access, int tab, bool merge) {
  const int count = access.productCount(tab, merge);
  std::vector<DruskProductRecord> records(static_cast<size_t>(std::max(count, 0)) + 1);
  const int listed = access.productList(tab, records.data(), count + 1, merge);
  std::vector<std::u16string> titles;
  for (int i = 0; i < listed; ++i) titles.push_back(displayTitle(records[static_cast<size_t>(i)]));
  return titles;
}

TEST(StoreAccess, ALogInNeedsTheRightPasswordAndTheSite) {
  CatalogueStore store;
  StoreAccess access;
  EXPECT_FALSE(access.login(u"vantiro", u"reader", u"wrong"));
  EXPECT_FALSE(access.login(u"other", u"reader", u"reader-pass"));
  EXPECT_FALSE(access.loggedIn());
  EXPECT_EQ(access.tabCount(), 0);
  EXPECT_EQ(access.productCount(0, true), 0);
  ASSERT_TRUE(access.login(u"vantiro", u"reader", u"reader-pass"));
  EXPECT_TRUE(access.isAdult());
  ASSERT_TRUE(access.login(u"vantiro", u"young", u"young-pass"));
  EXPECT_FALSE(access.isAdult());
  // The password reaches the store, never its request log.
  for (const auto& line : store.simulator().requestsOf("catalogue.login"))
    EXPECT_EQ(line.find("reader-pass"), std::string::npos);
}

// Seven store tabs, the first five read: the two device tabs (store 1 and
// 2, the second in lower case) show as one, and every later shown tab still
// fetches its own store tab.
TEST(StoreAccess, DeviceTabsMergeAndShownTabsMapToTheirStoreTabs) {
  CatalogueStore store;
  StoreAccess access;
  ASSERT_TRUE(access.login(u"vantiro", u"reader", u"reader-pass"));
  ASSERT_EQ(access.tabCount(), 4);
  const std::vector<std::u16string> names = {access.tabName(0), access.tabName(1), access.tabName(2), access.tabName(3)};
  EXPECT_EQ(names, (std::vector<std::u16string>{u"전자책", u"W-618 전용", u"연재", u"대여"}));
  EXPECT_EQ(access.tabName(4), u"");
  const std::vector<int> storeTabs = {access.storeTab(0), access.storeTab(1), access.storeTab(2), access.storeTab(3),
                                      access.storeTab(4)};
  EXPECT_EQ(storeTabs, (std::vector<int>{0, 1, 3, 4, -1}));
  EXPECT_EQ(access.deviceTab(0), 1);
  EXPECT_EQ(access.deviceTab(1), 2);
  EXPECT_EQ(access.shownTab(2), 1);  // the second device tab is the merged one
  EXPECT_EQ(access.shownTab(3), 2);

  EXPECT_EQ(titlesOf(access, access.storeTab(2), true), std::vector<std::u16string>{u"연재 소설-1화"});
  EXPECT_EQ(titlesOf(access, 1, true),
            (std::vector<std::u16string>{u"바람의 노래", u"연재 소설-1화", u"연재 소설-2화"}));
  EXPECT_EQ(titlesOf(access, 2, false), (std::vector<std::u16string>{u"연재 소설-1화", u"연재 소설-2화"}));
  EXPECT_EQ(access.productCount(7, false), -1);
  EXPECT_EQ(access.productCount(-1, false), -1);
  DruskProductRecord records[2];
  EXPECT_EQ(access.productList(1, records, 2, true), -1);  // three products do not fit
}

// A log-in after a log-out (here another member's, which logs the first
// out) reads the tabs again and lists them.
TEST(StoreAccess, ANewLogInReadsTheTabsAgain) {
  CatalogueStore store;
  StoreAccess access;
  ASSERT_TRUE(access.login(u"vantiro", u"reader", u"reader-pass"));
  ASSERT_EQ(access.tabCount(), 4);
  ASSERT_TRUE(access.login(u"vantiro", u"young", u"young-pass"));
  EXPECT_EQ(access.tabCount(), 4);
  EXPECT_EQ(access.tabName(0), u"전자책");
  EXPECT_EQ(access.deviceTab(0), 1);
  EXPECT_EQ(titlesOf(access, access.storeTab(2), true), std::vector<std::u16string>{u"연재 소설-1화"});
  EXPECT_EQ(store.simulator().requestsOf("catalogue.tab_list").size(), 2u);
}

// A tab's list is fetched once for its count and its records; a list asked
// for without a count, or of another tab, is fetched.
TEST(StoreAccess, ACountedListIsNotFetchedAgain) {
  CatalogueStore store;
  StoreAccess access;
  ASSERT_TRUE(access.login(u"vantiro", u"reader", u"reader-pass"));
  ASSERT_EQ(access.tabCount(), 4);
  auto fetches = [&] { return store.simulator().requestsOf("catalogue.product_list").size(); };
  EXPECT_EQ(titlesOf(access, 0, false).size(), 4u);
  EXPECT_EQ(fetches(), 1u);
  DruskProductRecord records[4];
  EXPECT_EQ(access.productList(4, records, 4, false), 2);  // 대여, not counted before
  EXPECT_EQ(fetches(), 2u);
  EXPECT_EQ(access.productList(0, records, 3, false), -1);  // four do not fit
  EXPECT_EQ(fetches(), 3u);
}

// The first products fill the records given, also across the merged device
// tabs, and nothing past them.
TEST(StoreAccess, FirstProductsFillAsManyAsTheRecordsHold) {
  CatalogueStore store;
  StoreAccess access;
  ASSERT_TRUE(access.login(u"vantiro", u"reader", u"reader-pass"));
  ASSERT_EQ(access.tabCount(), 4);
  const struct {
    int tab;
    bool merge;
    int capacity;
    std::vector<std::u16string> titles;
  } cases[] = {
      {0, false, 1, {u"바람의 노래"}},
      {1, true, 2, {u"바람의 노래", u"연재 소설-1화"}},
      {1, true, 4, {u"바람의 노래", u"연재 소설-1화", u"연재 소설-2화"}},
      {2, false, 1, {u"연재 소설-1화"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab * 10 + c.capacity);
    access.productCount(c.tab, c.merge);
    DruskProductRecord records[5]{};
    records[c.capacity].tabIndex = 77;
    const int written = access.firstProducts(c.tab, records, c.capacity, c.merge);
    std::vector<std::u16string> titles;
    for (int i = 0; i < written; ++i) titles.push_back(displayTitle(records[i]));
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(records[c.capacity].tabIndex, 77);
  }
}

// A purchase between listing and downloading puts a new book first: the
// download still fetches the product the record names.
TEST(StoreAccess, ADownloadFindsItsProductByKeyInTheFreshList) {
  CatalogueStore store;
  StoreAccess access;
  ASSERT_TRUE(access.login(u"vantiro", u"reader", u"reader-pass"));
  ASSERT_EQ(access.tabCount(), 4);
  std::vector<DruskProductRecord> records(5);
  ASSERT_EQ(access.productCount(0, true), 4);
  ASSERT_EQ(access.productList(0, records.data(), 5, true), 4);
  ASSERT_TRUE(store.buyNewBook());
  ASSERT_EQ(access.productCount(0, true), 5);

  testing::ScratchFolder folder;
  ASSERT_EQ(access.download(records[0], fromNativePath(folder.path()), nullptr), DownloadOutcome::Saved);
  EXPECT_EQ(testing::readFile(folder.path() / "10000000101.qzb"), tests::bookBytes("10000000101.qzb"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "10000002001.qzb"));

  DruskProductRecord gone = records[0];
  std::u16string(u"999999999").copy(gone.bookNum, 9);
  EXPECT_EQ(access.download(gone, fromNativePath(folder.path()), nullptr), DownloadOutcome::StoreRefused);
}

}  // namespace
}  // namespace lumeno::fetchery
