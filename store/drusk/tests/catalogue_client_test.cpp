// The catalogue client's exports against the store simulator over HTTPS:
// the calling order, log-in, tabs, product lists and the store's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/paths.h"
#include "store_fixture.h"
#include "testing/state_wait.h"
#include "webbit/webbit.h"

namespace lumeno::drusk::tests {
namespace {

// Every call that needs a log-in, with its failure value.
void expectFailureValues(DruskHandle* handle) {
  // The buffer and the record hold known values beforehand, so the last two checks can tell that a
  // failing call left the caller's memory alone.
  char16_t name[8] = u"keep";
  DruskProductRecord record{};
  record.tabIndex = 77;
  EXPECT_FALSE(Drusk_isAdult(handle));
  EXPECT_EQ(Drusk_getTabControlCount(handle), 0);
  EXPECT_EQ(Drusk_getTabControlName(handle, 0, name, 8), 0);
  EXPECT_EQ(Drusk_getProductCount(handle, 0), 0);
  EXPECT_EQ(Drusk_getProductList(handle, &record, 1), 0);
  EXPECT_EQ(Drusk_getFirstProducts(handle, &record, 1), 0);
  EXPECT_FALSE(Drusk_download(handle, 0, 0, u"/tmp", nullptr));
  EXPECT_EQ(std::u16string(name), u"keep");
  EXPECT_EQ(record.tabIndex, 77);
}

TEST(CatalogueClient, AnswersFailureValuesForANullHandleAndBeforeLogIn) {
  CatalogueStore store;
  // No handle, a fresh handle and a handle whose log-in was refused must all answer alike.
  expectFailureValues(nullptr);
  EXPECT_FALSE(Drusk_login(nullptr, u"reader", u"reader-pass"));
  Drusk_free(nullptr);
  // A null argument and a pointer to a null variable are separate cases, and Drusk_free has to
  // accept both.
  DruskHandle* none = nullptr;
  Drusk_free(&none);

  Handle handle;
  expectFailureValues(handle);
  EXPECT_FALSE(Drusk_login(handle, u"reader", u"wrong"));
  expectFailureValues(handle);
  // The refused log-in is the only request: calls made without a member are answered by the client
  // and do not reach the store.
  EXPECT_EQ(store.routesServed(), std::vector<std::string>{"catalogue.login"});
}

TEST(CatalogueClient, FreeNullsTheCallersVariable) {
  DruskHandle* handle = Drusk_new(u"vantiro");
  ASSERT_NE(handle, nullptr);
  Drusk_free(&handle);
  EXPECT_EQ(handle, nullptr);
}

TEST(CatalogueClient, OnlyTheSiteNamedExactlyVantiroLogsIn) {
  CatalogueStore store;
  // Capitals, an added character, an empty name and a null name are each refused. The handle is
  // still created, so the caller learns of the wrong site only when the log-in fails, even with a
  // correct password.
  for (const char16_t* site : {u"Vantiro", u"VANTIRO", u"vantiro2", u"", static_cast<const char16_t*>(nullptr)}) {
    Handle handle(site);
    ASSERT_NE(static_cast<DruskHandle*>(handle), nullptr);
    EXPECT_FALSE(Drusk_login(handle, u"reader", u"reader-pass"));
    expectFailureValues(handle);
  }
  // Has to be checked before the valid log-in below, which does send a request.
  EXPECT_TRUE(store.routesServed().empty());  // nothing is sent for an unknown site
  Handle vantiro;
  EXPECT_TRUE(Drusk_login(vantiro, u"reader", u"reader-pass"));
}

TEST(CatalogueClient, ASecondLogInReplacesTheMemberAndAFailedOneKeepsIt) {
  CatalogueStore store;
  testing::ScratchFolder folder;
  const std::u16string target = fromNativePath(folder.path());
  Handle handle;
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  EXPECT_TRUE(Drusk_isAdult(handle));

  // Logs in over a live session without freeing the handle; the adult flag must follow the new
  // member at once.
  ASSERT_TRUE(Drusk_login(handle, u"young", u"young-pass"));
  EXPECT_FALSE(Drusk_isAdult(handle));
  ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
  ASSERT_EQ(Drusk_getProductCount(handle, 0), 2);
  EXPECT_FALSE(Drusk_download(handle, 0, 0, target.c_str(), nullptr));  // the young member owns no book

  // The tab list is not asked for again after this log-in, and the download at the end must work
  // all the same.
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  // A refused log-in must not clear or half replace the session, so both the adult flag and the
  // right to the book stay with the reader.
  EXPECT_FALSE(Drusk_login(handle, u"young", u"wrong"));
  EXPECT_TRUE(Drusk_isAdult(handle));
  EXPECT_TRUE(Drusk_download(handle, 0, 0, target.c_str(), nullptr));  // still the reader
}

// The result is the name's length without its terminator, even if nothing was copied, so a caller
// can ask with a null buffer first and then allocate one unit more. The two-unit first name is not
// copied at size 2 but is at size 3. An index outside the list gives -1.
TEST(CatalogueClient, TabNamesAreCopiedOnlyIntoABufferThatHoldsThemWhole) {
  CatalogueStore store;
  Handle handle;
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
  const struct {
    int32_t index;
    int32_t size;  // 0: a null buffer
    int32_t expected;
    std::u16string copied;  // what the buffer holds afterwards
  } cases[] = {
      {0, 0, 2, u"xxxxxxxx"},   {0, 2, 2, u"xxxxxxxx"},  {0, 3, 2, u"전체"},       {2, 3, 3, u"xxxxxxxx"},
      {2, 4, 3, u"빈 탭"},       {1, 8, 2, u"연재"},        {3, 8, -1, u"xxxxxxxx"},  {-1, 8, -1, u"xxxxxxxx"},
  };
  for (const auto& c : cases) {
    // Eight letters and a terminator: the buffer stays a readable string when nothing is copied,
    // and the largest size passed, 8, still fits.
    char16_t buffer[9] = u"xxxxxxxx";
    EXPECT_EQ(Drusk_getTabControlName(handle, c.index, c.size ? buffer : nullptr, c.size), c.expected)
        << c.index << "/" << c.size;
    EXPECT_EQ(std::u16string(buffer), c.copied) << c.index << "/" << c.size;
  }
}

TEST(CatalogueClient, ProductRecordsCarryTheTabsProductsCutToTheirFields) {
  CatalogueStore store;
  Handle handle;
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
  ASSERT_EQ(Drusk_getProductCount(handle, 0), 2);

  DruskProductRecord records[4];
  // The fill pattern makes any write visible, also one of zeros.
  std::memset(records, 0x5A, sizeof records);
  const DruskProductRecord untouched = records[0];
  // Two products do not fit one record, so the call gives -1 and writes nothing, not even the
  // first product.
  EXPECT_EQ(Drusk_getProductList(handle, records, 1), -1);
  EXPECT_EQ(std::memcmp(&records[0], &untouched, sizeof untouched), 0);
  // Without records the call only tells how many are needed.
  EXPECT_EQ(Drusk_getProductList(handle, nullptr, 2), 2);
  EXPECT_EQ(Drusk_getProductList(handle, records, 4), 2);
  // Room for four but only two products: the records past the count must stay as they were.
  EXPECT_EQ(std::memcmp(&records[2], &untouched, sizeof untouched), 0);

  EXPECT_EQ(fieldText(records[0].bookNum), u"100000001");
  EXPECT_EQ(fieldText(records[0].splitNum), u"01");
  EXPECT_EQ(fieldText(records[0].fileType), u"0");
  EXPECT_EQ(fieldText(records[0].title), u"바람의 노래");
  EXPECT_EQ(fieldText(records[0].author), u"루메노 작가");
  EXPECT_EQ(fieldText(records[0].publisher), u"루메노 출판");
  EXPECT_EQ(fieldText(records[0].orderTime), u"2026-11-01 10:00:00");
  EXPECT_EQ(fieldText(records[0].subtitle), u"");
  EXPECT_EQ(records[0].serialCount, 0);
  EXPECT_EQ(records[0].tabIndex, 0);
  EXPECT_EQ(records[0].listIndex, 0);

  // Texts longer than their field are shortened to what it holds, each to its own length: 91 units
  // for the title, 100 for author and publisher, 41 for the subtitle. The record itself is still
  // delivered.
  EXPECT_EQ(fieldText(records[1].title), longTitle().substr(0, 91));
  EXPECT_EQ(fieldText(records[1].author), longAuthor().substr(0, 100));
  EXPECT_EQ(fieldText(records[1].publisher), std::u16string(100, u'다'));
  EXPECT_EQ(fieldText(records[1].subtitle), std::u16string(41, u'라'));
  EXPECT_EQ(records[1].listIndex, 1);

  // Asking for another tab's count replaces the list that Drusk_getProductList reads; that call
  // takes no tab, so the order of these two lines matters.
  ASSERT_EQ(Drusk_getProductCount(handle, 1), 2);
  ASSERT_EQ(Drusk_getProductList(handle, records, 2), 2);
  EXPECT_EQ(fieldText(records[1].bookNum), u"se0001");
  EXPECT_EQ(fieldText(records[1].splitNum), u"002");
  EXPECT_EQ(fieldText(records[1].name), u"둘째 화");
  EXPECT_EQ(records[1].serialCount, 3);
  EXPECT_EQ(records[1].tabIndex, 1);
}

// The first products of a list, as many as the records hold.
TEST(CatalogueClient, FirstProductsFillOnlyTheRecordsGiven) {
  CatalogueStore store;
  Handle handle;
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
  ASSERT_EQ(Drusk_getProductCount(handle, 0), 2);
  // Unlike Drusk_getProductList, a capacity below the product count is no error here: one record
  // receives the first of two products. Zero capacity writes nothing with or without records,
  // while a null array with room claimed, or a negative capacity, gives -1.
  const struct {
    int32_t capacity;
    bool records;
    int32_t written;
  } cases[] = {{1, true, 1}, {2, true, 2}, {4, true, 2}, {0, true, 0}, {0, false, 0}, {1, false, -1}, {-1, true, -1}};
  for (const auto& c : cases) {
    DruskProductRecord records[4];
    std::memset(records, 0x5A, sizeof records);
    const DruskProductRecord untouched = records[0];
    EXPECT_EQ(Drusk_getFirstProducts(handle, c.records ? records : nullptr, c.capacity), c.written) << c.capacity;
    // Checks all four records in every case: those below the written count must differ from the
    // pattern, the rest must equal it. For a result of -1 the comparison holds for each index, so
    // every record must be untouched.
    for (int32_t i = 0; i < 4; ++i)
      EXPECT_EQ(std::memcmp(&records[i], &untouched, sizeof untouched) == 0, i >= c.written) << c.capacity << " " << i;
  }
  DruskProductRecord first;
  ASSERT_EQ(Drusk_getFirstProducts(handle, &first, 1), 1);
  EXPECT_EQ(fieldText(first.title), u"바람의 노래");
  EXPECT_EQ(first.listIndex, 0);
}

TEST(CatalogueClient, ProductCountsOfBadOrEmptyTabsAreZero) {
  CatalogueStore store;
  Handle handle;
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  EXPECT_EQ(Drusk_getProductCount(handle, 0), 0);  // the tab list was not read yet
  ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
  // The indexes are one below the range, one past its end, and tab 2, which exists but has no
  // products. The count is 0 for all three, so it does not tell a bad index from an empty tab.
  for (const int32_t tab : {-1, kTabCount, 2}) EXPECT_EQ(Drusk_getProductCount(handle, tab), 0) << tab;
  // After a count of 0 no list is left over, so there is nothing to copy and the result is 0, not
  // -1.
  EXPECT_EQ(Drusk_getProductList(handle, nullptr, 0), 0);
}

// Each fault of the store ends in the call's failure value, and the same
// call succeeds again once the switch is used up.
TEST(CatalogueClient, StoreFaultsEndInTheFailureValue) {
  // The step says which call meets the fault; the steps before it run undisturbed, so a failure
  // can be traced to one request.
  const struct {
    const char* fault;
    const char* route;
    int step;  // 0 log-in, 1 tab list, 2 product list
  } cases[] = {
      {"error_row", "catalogue.login", 0},       {"html_page", "catalogue.login", 0},
      {"status_500", "catalogue.login", 0},      {"no_content_type", "catalogue.login", 0},
      {"cut", "catalogue.login", 0},             {"error_row", "catalogue.tab_list", 1},
      {"html_page", "catalogue.tab_list", 1},    {"status_404", "catalogue.tab_list", 1},
      {"cut", "catalogue.tab_list", 1},          {"error_row", "catalogue.product_list", 2},
      {"html_page", "catalogue.product_list", 2}, {"cut", "catalogue.product_list", 2},
  };
  CatalogueStore store;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " " + c.route);
    // A new handle for each case, so no session or list from the case before can hide a failure.
    Handle handle;
    if (c.step == 0) {
      ASSERT_TRUE(store.simulator().setFault(c.fault, c.route, 0, 1));
      EXPECT_FALSE(Drusk_login(handle, u"reader", u"reader-pass"));
      // The failed log-in must not have left a half-built session behind.
      EXPECT_EQ(Drusk_getTabControlCount(handle), 0);
    }
    // For a log-in fault this repeats the call on the same handle, which shows that the failure
    // did not make the handle unusable.
    ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
    if (c.step == 1) {
      ASSERT_TRUE(store.simulator().setFault(c.fault, c.route, 0, 1));
      EXPECT_EQ(Drusk_getTabControlCount(handle), 0);
    }
    ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
    // Loads the other tab's products first, so that a failing request for tab 0 has an earlier
    // list it could wrongly leave in place.
    ASSERT_EQ(Drusk_getProductCount(handle, 1), 2);
    if (c.step == 2) {
      ASSERT_TRUE(store.simulator().setFault(c.fault, c.route, 0, 1));
      EXPECT_EQ(Drusk_getProductCount(handle, 0), 0);
      // Neither the failed tab's nor the earlier tab's products are offered.
      EXPECT_EQ(Drusk_getProductList(handle, nullptr, 0), 0);
      EXPECT_FALSE(Drusk_download(handle, 0, 0, u"/nonexistent", nullptr));
    }
    // Runs in all cases and shows that the handle works normally again after the fault.
    EXPECT_EQ(Drusk_getProductCount(handle, 0), 2);
  }
}

TEST(CatalogueClient, CallsOnOneHandleFromSeveralThreadsRunOneAfterAnother) {
  CatalogueStore store;
  Handle handle;
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
  // Rereads the tab list while the main thread works with products. Had this disturbed the product
  // list, the main thread's copy could come out short between its count and its list call.
  std::thread lister([&] {
    for (int round = 0; round < 10; ++round) EXPECT_EQ(Drusk_getTabControlCount(handle), kTabCount);
  });
  for (int round = 0; round < 10; ++round) {
    // Alternates between tabs 0 and 1, which both have two products, so the expected count is the
    // same in each round.
    const int32_t count = Drusk_getProductCount(handle, round % 2);
    EXPECT_EQ(count, 2);
    DruskProductRecord records[2];
    EXPECT_EQ(Drusk_getProductList(handle, records, 2), 2);
    char16_t name[8];
    EXPECT_EQ(Drusk_getTabControlName(handle, 1, name, 8), 2);
  }
  // The thread uses the handle by reference, so it must end before the handle and the store are
  // destroyed.
  lister.join();
}

// A list that does not come tells why, so the window can say so: a store
// too slow or too long, no answer the client could take, or the store's
// server failing (its status).
TEST(CatalogueClient, AListThatDidNotComeTellsWhy) {
  // Error and status are separate answers. A reply that begins properly and then runs too long in
  // time or size has status 200 with an error. A reply that arrives whole but is refused for its
  // content has 200 and no error, and a failing server has its own status and no error.
  const struct {
    const char* fault;
    long value;
    const char* setting;  // the client's limit lowered for the case
    const char* limit;
    uint32_t error;
    int32_t status;
  } cases[] = {
      // Long enough for the store's answer to begin on a busy machine.
      {"endless", 50, "LUMENO_HTTP_DEADLINE_MS", "5000", QUVOWEBBIT_ERROR_TIMEOUT, 200},
      {"many_rows", 1000, "LUMENO_HTTP_TEXT_LIMIT", "20000", QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE, 200},
      {"error_row", 0, nullptr, nullptr, 0, 200},
      {"status_500", 0, nullptr, nullptr, 0, 500},
      {"status_404", 0, nullptr, nullptr, 0, 404},
  };
  CatalogueStore store;
  // One handle serves all cases, so a reason left over from an earlier request would show up in a
  // later one.
  Handle handle;
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ASSERT_TRUE(store.simulator().setFault(c.fault, "catalogue.product_list", c.value, 1));
    // The handle already exists here, so the client has to read its limits when it makes the
    // request and not when it is created.
    if (c.setting) setenv(c.setting, c.limit, 1);
    EXPECT_EQ(Drusk_getProductCount(handle, 0), 0);
    EXPECT_EQ(Drusk_getLastRequestError(handle), c.error);
    EXPECT_EQ(Drusk_getLastRequestStatus(handle), c.status);
    // The usual limit must be back before the next call, which has to succeed.
    if (c.setting) unsetenv(c.setting);
    EXPECT_EQ(Drusk_getProductCount(handle, 0), 2);
    // A successful request replaces the earlier reason, so the values describe the latest request
    // only.
    EXPECT_EQ(Drusk_getLastRequestError(handle), 0u);
    EXPECT_EQ(Drusk_getLastRequestStatus(handle), 200);
  }
  EXPECT_EQ(Drusk_getLastRequestError(nullptr), 0u);
  EXPECT_EQ(Drusk_getLastRequestStatus(nullptr), 0);
}

// Another thread ends a list that never ends; the next list comes as usual.
TEST(CatalogueClient, ACancelEndsTheRunningRequestOnly) {
  CatalogueStore store;
  Handle handle;
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  ASSERT_EQ(Drusk_getTabControlCount(handle), kTabCount);
  ASSERT_TRUE(store.simulator().setFault("endless", "catalogue.product_list", 50, 1));
  // Starts at a value the call does not return here, so the 0 checked later must have come from
  // the thread.
  int32_t count = -1;
  std::thread lister([&] { count = Drusk_getProductCount(handle, 0); });
  // Once the store has the request, the client is waiting for its reply.
  ASSERT_TRUE(testing::waitForState([&] { return !store.simulator().requestsOf("catalogue.product_list").empty(); },
                                    [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }));
  // Called from this thread while the other is still inside its request, so it must not wait for
  // that call to finish.
  Drusk_cancelRequest(handle);
  // Only after the join may count be read here, as the other thread writes it.
  lister.join();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Drusk_getLastRequestError(handle), uint32_t(QUVOWEBBIT_ERROR_OPERATION_CANCELLED));
  // No call lifts the cancel first; Drusk_cancelDownloads, by contrast, holds until it is called
  // with false.
  EXPECT_EQ(Drusk_getProductCount(handle, 0), 2);
  Drusk_cancelRequest(nullptr);
}

// A hundred thousand tabs are all read (the tab list is read in one pass).
TEST(CatalogueClient, AHundredThousandTabsAreRead) {
  CatalogueStore store;
  Handle handle;
  ASSERT_TRUE(Drusk_login(handle, u"reader", u"reader-pass"));
  // The value is the total number of rows, including the store's own.
  ASSERT_TRUE(store.simulator().setFault("many_rows", "catalogue.tab_list", 100000, 1));
  EXPECT_EQ(Drusk_getTabControlCount(handle), 100000);
  // The first tab repeated, then the store's own tabs after it.
  char16_t name[8];
  // The store's three tabs take the last places, 99997 to 99999. Reading the first and the last of
  // them shows that the end of the list was kept in order and not cut off.
  EXPECT_EQ(Drusk_getTabControlName(handle, 99997, name, 8), 2);
  EXPECT_EQ(std::u16string(name), u"전체");
  EXPECT_EQ(Drusk_getTabControlName(handle, 99999, name, 8), 3);
  EXPECT_EQ(std::u16string(name), u"빈 탭");
}

}  // namespace
}  // namespace lumeno::drusk::tests
