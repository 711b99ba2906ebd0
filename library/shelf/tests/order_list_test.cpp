// The store's list services against the store simulator (counts, pages,
// search, file lists, series lists, free books, log-in), canned replies for
// the reply rules, and every simulator fault ending in the failure value.
#include "shelf/order_list.h"
#include "shelf/store_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/text.h"
#include "shelf/store_login.h"
#include "shelf_store.h"

namespace shelf {
namespace {

// The number that the simulator's "reader" account logs in as.
constexpr char16_t kMember[] = u"1000001";

TEST(StoreLists, CountsAndPagesTheLibraryList) {
  tests::ShelfStore store;
  OrderList list(kMember);
  EXPECT_EQ(list.getCount(u"all", u"", u""), 16);
  EXPECT_EQ(list.getCount(u"rental", u"", u""), 2);
  // Pages are asked for by first and last row, counted from 1 with both ends included: 1 to 5
  // gives five rows, and 11 to 13 gives 13 - 11 + 1 = 3.
  auto first = list.getPage(u"all", u"", u"", 1, 5);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 5u);
  EXPECT_EQ((*first)[0]->getBookNum(), u"100000001");
  EXPECT_EQ((*first)[0]->getTitle(), u"바람의 노래");
  EXPECT_TRUE((*first)[0]->isViewFlag());
  auto last = list.getPage(u"all", u"", u"", 11, 13);
  ASSERT_TRUE(last);
  ASSERT_EQ(last->size(), 3u);
  EXPECT_EQ((*last)[2]->getKind(), OrderDTO::kSerialEntry);
  EXPECT_EQ((*last)[2]->getSerialNum(), u"se0001");
  // The range 0, 0 asks for the whole list, so its size has to agree with the count of 16 above.
  auto whole = list.getPage(u"all", u"", u"", 0, 0);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 16u);
  EXPECT_EQ((*whole)[8]->getKind(), OrderDTO::kSeriesEntry);
}

TEST(StoreLists, SearchTextTravelsAsAnEncodedParameter) {
  tests::ShelfStore store;
  OrderList list(kMember);
  EXPECT_EQ(list.getCount(u"all", u"", u"바람"), 1);
  // Text that would end or extend the query if pasted into it.
  const std::u16string hostile = u"바람&member_num=1000002 ' %25#";
  auto rows = list.getPage(u"all", u"", hostile, 0, 0);
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->empty());  // the reply's count-only row is no order
  EXPECT_EQ(list.getCount(u"all", u"", hostile), 0);
  const auto requests = store.requestsOf("shelf.list");
  ASSERT_FALSE(requests.empty());
  // The last request is the count just above. The simulator must have received the text as one
  // search value, character for character, with "%25" still in it.
  EXPECT_NE(requests.back().find(lumeno::utf16ToUtf8(u"\"search\":\"바람&member_num=1000002 ' %25#\"")),
            std::string::npos)
      << requests.back();
}

TEST(StoreLists, FileListsOfABookASeriesAndASerial) {
  tests::ShelfStore store;
  OrderList list(kMember);
  auto book = list.getBookFiles(u"all", u"100000001");
  ASSERT_TRUE(book);
  EXPECT_EQ(book->size(), 1u);
  auto series = list.getSeriesFiles(u"all", u"200000001");
  ASSERT_TRUE(series);
  ASSERT_EQ(series->size(), 2u);
  // The files come in volume order, so the second entry is split number "02".
  EXPECT_EQ((*series)[1]->getSplitNum(), u"02");
  auto serial = list.getSerialFiles(u"", u"se0001");
  ASSERT_TRUE(serial);
  ASSERT_EQ(serial->size(), 3u);
  EXPECT_EQ((*serial)[2]->getSplitName(), u"3화");
}

TEST(StoreLists, SeriesBookListsAndTheSeriesOfABook) {
  tests::ShelfStore store;
  // The lookup answers in two parts: the series itself is returned, and its volumes are put into
  // this list.
  DTOList<SeriesDTO> books;
  auto series = fetchSeriesBookList(u"200000001", books);
  ASSERT_TRUE(series);
  EXPECT_EQ(series->getTitle(), u"두 권 이야기");
  ASSERT_EQ(books.size(), 2u);
  EXPECT_EQ(books[1]->getBookNum(), u"100000012");
  EXPECT_EQ(books[1]->getSeriesCount(), 2);
  EXPECT_EQ(requestSeriesNum(u"100000011"), std::optional<std::u16string>(u"200000001"));
  // An empty string is an answer: the book belongs to no series. A failed request gives an empty
  // optional instead, and callers must keep the two apart.
  EXPECT_EQ(requestSeriesNum(u"100000001"), std::optional<std::u16string>(u""));
}

TEST(StoreLists, FreeBooksAndSignIn) {
  tests::ShelfStore store;
  auto free = fetchAutoFreeList();
  ASSERT_TRUE(free);
  ASSERT_EQ(free->size(), 1u);
  EXPECT_EQ((*free)[0]->getBookNum(), u"100000021");
  EXPECT_EQ((*free)[0]->getTitle(), u"무료로 읽는 책");

  auto reader = requestLogin(u"reader", u"reader-pass");
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->getMemberNum(), u"1000001");
  EXPECT_EQ(reader->getName(), u"김독자");
  EXPECT_TRUE(reader->isAdult());
  auto young = requestLogin(u"young", u"young-pass");
  ASSERT_TRUE(young);
  EXPECT_FALSE(young->isAdult());
  EXPECT_FALSE(requestLogin(u"reader", u"wrong"));
  // The password never reaches the log as written.
  for (const auto& line : store.requestsOf("shelf.login")) EXPECT_EQ(line.find("reader-pass"), std::string::npos);
}

TEST(StoreLists, AnUnknownMemberGetsNoList) {
  tests::ShelfStore store;
  OrderList list(u"999");
  // A count has no failure value of its own, so 0 can mean an empty list or a refused one. Only
  // getPage tells them apart: null here, but a list without rows for a search that finds nothing.
  EXPECT_EQ(list.getCount(u"all", u"", u""), 0);
  EXPECT_FALSE(list.getPage(u"all", u"", u"", 0, 0));
}

TEST(StoreReplies, RowRulesOfCannedReplies) {
  const std::u16string head = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><root>";
  // One error row discards the whole reply, even the good row before it.
  EXPECT_FALSE(OrderList::parseRows(head + u"<row book_num=\"1\"/><row error_num=\"-1\"/></root>"));
  EXPECT_EQ(OrderList::parseCount(head + u"<row error_num=\"0\" list_count=\"25\"/></root>"), 25);
  EXPECT_EQ(OrderList::parseCount(head + u"</root>"), 0);
  // The count of an error row is ignored, so the 25 does not come through; error_num 0 above marks
  // success.
  EXPECT_EQ(OrderList::parseCount(head + u"<row error_num=\"-1\" list_count=\"25\"/></root>"), 0);
  // Element and attribute names match in any case, and a lower-case "y" counts as yes. The book
  // number is trimmed, while the title keeps its spaces.
  auto rows = OrderList::parseRows(head + u"<ROW Book_Num=\" 123456789 \" title=\" 제목 \" ADULT_YN=\"y\"/></root>");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0]->getBookNum(), u"123456789");
  EXPECT_EQ((*rows)[0]->getTitle(), u" 제목 ");
  EXPECT_TRUE((*rows)[0]->isAdult());
  // An HTML page and a reply cut short are no list at all.
  EXPECT_FALSE(OrderList::parseRows(u"<html><body>점검 중</body></html>"));
  // The first row is complete, yet it is not returned either: a partial list could pass for the
  // whole one.
  EXPECT_FALSE(OrderList::parseRows(head + u"<row book_num=\"1\"/><row book_num=\"2"));
}

// A hostile store's texts of a megabyte are kept to a bounded length.
TEST(StoreReplies, TextsAreKeptToABoundedLength) {
  const std::u16string head = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><root>";
  const std::u16string huge(1 << 20, u'가');
  // The cut falls between the halves of a pair: the pair goes whole.
  const std::u16string pairs = std::u16string(kLongestStoreText - 1, u'a') + u"\U0001F600\U0001F600";
  // The title is made of one-unit characters and is cut exactly at the limit. The short publisher
  // after the two long texts must come through unchanged.
  auto rows = OrderList::parseRows(head + u"<row book_num=\"1\" title=\"" + huge + u"\" author=\"" + pairs +
                                   u"\" publisher=\"짧은 이름\"/></root>");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0]->getTitle(), huge.substr(0, kLongestStoreText));
  EXPECT_EQ((*rows)[0]->getAuthor(), pairs.substr(0, kLongestStoreText - 1));
  EXPECT_EQ((*rows)[0]->getPublisher(), u"짧은 이름");
}

// Each fault the simulator plays ends in the services' failure values.
TEST(StoreReplies, EveryFaultEndsInTheFailureValue) {
  // Shortens the wait for the stall fault, which is given 3000. The body of the loop uses only
  // EXPECT checks, so unsetenv is reached even when one of them fails.
  setenv("LUMENO_HTTP_STALL_MS", "400", 1);
  // The faults name "shelf" without a service, and every service called below has to fail under
  // them.
  for (const char* fault : {"html_page:shelf", "status_500:shelf", "status_404:shelf", "cut:shelf", "stall:shelf=3000",
                            "error_row:shelf"}) {
    SCOPED_TRACE(fault);
    tests::ShelfStore store({fault});
    OrderList list(kMember);
    EXPECT_EQ(list.getCount(u"all", u"", u""), 0);
    EXPECT_FALSE(list.getPage(u"all", u"", u"", 0, 0));
    EXPECT_FALSE(list.getSeriesFiles(u"all", u"200000001"));
    DTOList<SeriesDTO> books;
    EXPECT_FALSE(fetchSeriesBookList(u"200000001", books));
    // An empty optional, unlike the empty string returned for a book without a series.
    EXPECT_FALSE(requestSeriesNum(u"100000011"));
    EXPECT_FALSE(fetchAutoFreeList());
    EXPECT_FALSE(requestLogin(u"reader", u"reader-pass"));
  }
  unsetenv("LUMENO_HTTP_STALL_MS");
}

}  // namespace
}  // namespace shelf
