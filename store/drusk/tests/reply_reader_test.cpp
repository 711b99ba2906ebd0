// The store site's reply reader over canned replies: the error-number rule,
// the rows it skips, and replies that are not what was asked for (an HTML
// page, a cut body, the wrong element).
#include <gtest/gtest.h>

#include "platform/text_cut.h"
#include "site_behavior.h"

namespace lumeno::drusk {
namespace {

// Feeds literal XML replies to CVantiroUsedXmlParser and compares the return value, the output
// arguments and the text from getLastError. Each reply gets a fresh reader, so an error number
// from one cannot show in the next. Refusal and an empty result are separate matters: a list
// refused at an error row still holds the rows read before it. The last test asks
// makeCatalogueSite for names it does not know and checks the inert behavior and reader it gives
// back.
constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr char16_t kHtmlPage[] = u"<html><body><p>점검 중입니다</p></body></html>";

struct LoginCase {
  const char* label;
  std::u16string reply;
  bool accepted;
  std::u16string memberParameter;  // when accepted
  bool adult;
  std::u16string lastError;
};

// Acceptance needs a row with a non-empty member_num and an error_num that is absent or 0, so
// member 1 with error -201 is refused. The member number goes untrimmed into the request
// parameter. Adult holds for TRUE, but not for False, y or a missing attribute.
TEST(LoginReply, AcceptsAMemberNumberUnlessAnErrorNumberRefusesIt) {
  const LoginCase cases[] = {
      {"adult in capitals, no error number", std::u16string(kDeclaration) + u"<root><row member_num=\"1000001\" adult_yn=\"TRUE\"/></root>",
       true, u"member_num=1000001", true, u""},
      {"error number 0, not adult", u"<root><row member_num=\"42\" adult_yn=\"False\" error_num=\"0\"/></root>", true,
       u"member_num=42", false, u"0"},
      {"member number kept untrimmed", u"<ROOT><ROW MEMBER_NUM=\" 7 \" ADULT_YN=\"y\"/></ROOT>", true, u"member_num= 7 ",
       false, u""},
      {"first row counts", u"<root><row member_num=\"1\"/><row member_num=\"2\"/></root>", true, u"member_num=1", false, u""},
      {"error number 0 but no member", u"<root><row member_num=\"\" error_num=\"0\"/></root>", false, u"", false, u"0"},
      {"refusal", u"<root><row member_num=\"1\" error_num=\"-201\"/></root>", false, u"", false, u"-201"},
      {"no row", u"<root/>", false, u"", false, u""},
      {"html page", kHtmlPage, false, u"", false, u""},
      {"cut body", u"<root><row member_num=\"10000", false, u"", false, u""},
      {"empty text", u"", false, u"", false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CVantiroUsedXmlParser reader;
    std::u16string memberParameter = u"earlier";
    bool adult = false;
    EXPECT_EQ(reader.readLoginReply(c.reply, memberParameter, adult), c.accepted);
    // A refused login must leave the caller's parameter alone, so the earlier value has to
    // survive.
    EXPECT_EQ(memberParameter, c.accepted ? c.memberParameter : u"earlier");
    if (c.accepted) {
      EXPECT_EQ(adult, c.adult);
    }
    // The reader must overwrite this text even when the reply held no error number, leaving it
    // empty. An accepted reply with error_num 0 reports 0.
    std::u16string lastError = u"unset";
    reader.getLastError(lastError);
    EXPECT_EQ(lastError, c.lastError);
  }
}

std::vector<std::u16string> namesOf(const std::vector<CTabList>& tabs) {
  std::vector<std::u16string> names;
  for (const auto& tab : tabs) names.push_back(tab.name);
  return names;
}

TEST(TabList, KeepsRowsWithANameAndAListAddress) {
  CVantiroUsedXmlParser reader;
  std::vector<CTabList> tabs;
  ASSERT_TRUE(reader.readTabList(
      std::u16string(kDeclaration) +
          u"<url><row tab_name=\" 전체 \" url=\" https://s/a?tab=0 \" download_url=\" https://s/d \" error_num=\"0\"/>"
          u"<note/><row tab_name=\"\" url=\"https://s/x\"/><ROW TAB_NAME=\"연재\" URL=\"https://s/b\"/>"
          u"<row tab_name=\"빈\" url=\"\"/></url>",
      tabs));
  // Two of the four rows remain: one lacks a name, one lacks an address, and the note element is
  // passed over. The upper-case ROW is read like the others, and the blanks around names and
  // addresses are gone.
  EXPECT_EQ(namesOf(tabs), (std::vector<std::u16string>{u"전체", u"연재"}));
  EXPECT_EQ(tabs[0].listUrl, u"https://s/a?tab=0");
  EXPECT_EQ(tabs[0].downloadUrl, u"https://s/d");
  EXPECT_EQ(tabs[0].downloadMethod, u"GET");
  EXPECT_EQ(tabs[1].downloadUrl, u"");  // an empty download address does not drop the tab
}

// A hostile store's megabyte texts are kept to a bounded length, never
// cutting a character in two.
TEST(TabList, TextsAreKeptToTheLengthOfAnyStoreText) {
  const std::u16string huge(1 << 20, u'a');
  // Counted from 0, the first emoji takes the UTF-16 units at kLongestStoreText - 1 and
  // kLongestStoreText, so a cut at the limit would split it. The expected text is therefore one
  // unit shorter than the limit.
  const std::u16string pairs = std::u16string(kLongestStoreText - 1, u'b') + u"\U0001F600\U0001F600";
  CVantiroUsedXmlParser reader;
  std::vector<CTabList> tabs;
  ASSERT_TRUE(reader.readTabList(u"<url><row tab_name=\"" + huge + u"\" url=\"https://s/a\"/><row tab_name=\"" +
                                     pairs + u"\" url=\"https://s/b\"/></url>",
                                 tabs));
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].name, huge.substr(0, kLongestStoreText));
  EXPECT_EQ(tabs[1].name, pairs.substr(0, kLongestStoreText - 1));
  EXPECT_EQ(tabs[1].listUrl, u"https://s/b");
}

TEST(TabList, AnErrorRowRefusesTheReplyAndKeepsTheRowsBeforeIt) {
  CVantiroUsedXmlParser reader;
  std::vector<CTabList> tabs;
  EXPECT_FALSE(reader.readTabList(u"<url><row tab_name=\"a\" url=\"u\"/><row tab_name=\"b\" url=\"u\"/>"
                                  u"<row tab_name=\"c\" url=\"u\" error_num=\"-1\"/><row tab_name=\"d\" url=\"u\"/></url>",
                                  tabs));
  // Reading stops at row c with its error_num of -1: a and b stay, c is not added and d is not
  // reached.
  EXPECT_EQ(namesOf(tabs), (std::vector<std::u16string>{u"a", u"b"}));
  std::u16string lastError;
  reader.getLastError(lastError);
  EXPECT_EQ(lastError, u"-1");
}

TEST(TabList, RepliesWithoutTheContainerGiveNoTabs) {
  for (const std::u16string& reply : {std::u16string(kHtmlPage), std::u16string(u"<root><row tab_name=\"a\" url=\"u\"/></root>"),
                                     std::u16string(u"<url><row tab_name=\"a\" url=\"u"), std::u16string()}) {
    CVantiroUsedXmlParser reader;
    std::vector<CTabList> tabs;
    // The return value is left unchecked; what counts is that no tab comes out, even from the cut
    // body whose row had already begun.
    reader.readTabList(reply, tabs);
    EXPECT_TRUE(tabs.empty());
  }
}

TEST(ProductList, SkipsRowsWithoutTitleOrNumberAndRefusesAtAnErrorRow) {
  CVantiroUsedXmlParser reader;
  std::vector<CProduct> products;
  // Row 103 carries error -5, so the call returns false and 104 is not reached. Before it, the
  // empty title of 102 and the row with neither book_num nor serial_num are skipped, which leaves
  // three products.
  EXPECT_FALSE(reader.readProductList(
      u"<root>"
      u"<row book_num=\"100\" split_num=\"01\" file_type=\"0\" title=\"첫 책\" SerialCount=\"12화\" order_time=\"2026-01-02T03:04:05\"/>"
      u"<row book_num=\"\" serial_num=\"se1\" split_num=\"002\" file_type=\"9\" title=\"연재\" name=\"둘째 화\"/>"
      u"<row book_num=\"101\" title=\"   \"/>"
      u"<row book_num=\"102\" title=\"\"/>"
      u"<row book_num=\"\" serial_num=\"\" title=\"번호 없음\"/>"
      u"<row book_num=\"103\" title=\"거절\" error_num=\"-5\"/>"
      u"<row book_num=\"104\" title=\"뒤\"/>"
      u"</root>",
      products));
  ASSERT_EQ(products.size(), 3u);
  // The key joins book number, split number and file type: 100, 01 and 0 give 100010.
  EXPECT_EQ(products[0].downloadKey, u"100010");
  EXPECT_EQ(products[0].serialCount, 12);
  EXPECT_EQ(products[0].orderTime, u"2026-01-02 03:04:05");
  // An empty book_num falls back to serial_num, which also begins the key: se1, 002 and 9 give
  // se10029.
  EXPECT_EQ(products[1].bookNumber, u"se1");
  EXPECT_EQ(products[1].downloadKey, u"se10029");
  EXPECT_EQ(products[1].name, u"둘째 화");
  EXPECT_EQ(products[2].bookNumber, u"101");  // blanks pass the title test and trim to nothing
  EXPECT_EQ(products[2].title, u"");
}

TEST(ProductList, AnHtmlPageOrCutBodyGivesNoProducts) {
  for (const std::u16string& reply : {std::u16string(kHtmlPage), std::u16string(u"<root><row book_num=\"1\" title=\"t")}) {
    CVantiroUsedXmlParser reader;
    std::vector<CProduct> products;
    reader.readProductList(reply, products);
    EXPECT_TRUE(products.empty());
  }
}

// The element name is matched by exact case, unlike the rows above. The last download child
// decides even when it has no url, so a good address followed by an empty child is refused.
TEST(DownloadReply, TakesTheLastChildNamedExactlyDownload) {
  const struct {
    const char* label;
    std::u16string reply;
    bool accepted;
    std::u16string fileUrl;
  } cases[] = {
      {"one child", u"<lumeno><download url=\"https://s/files/a.qzb\"/><error num=\"0\"/></lumeno>", true,
       u"https://s/files/a.qzb"},
      {"two children", u"<lumeno><download url=\"https://s/1\"/><download url=\"https://s/2\"/></lumeno>", true,
       u"https://s/2"},
      {"capitalised", u"<lumeno><Download url=\"https://s/1\"/></lumeno>", false, u""},
      {"later empty one wins", u"<lumeno><download url=\"https://s/1\"/><download/></lumeno>", false, u""},
      {"not owned", u"<lumeno><download url=\"\"/><error num=\"-2\"/></lumeno>", false, u""},
      {"wrong container", u"<root><download url=\"https://s/1\"/></root>", false, u""},
      {"html page", kHtmlPage, false, u""},
      {"cut body", u"<lumeno><download url=\"https://s/fi", false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CVantiroUsedXmlParser reader;
    std::u16string fileUrl;
    EXPECT_EQ(reader.readDownloadReply(c.reply, fileUrl), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(fileUrl, c.fileUrl);
    }
  }
}

TEST(UnknownSite, RefusesEveryReplyAndSuppliesNoRequest) {
  // The name match is exact: a capital letter or a trailing blank makes the site unknown.
  for (const std::u16string_view site : {u"Vantiro", u"VANTIRO", u"vantiro ", u"", u"other"}) {
    const CatalogueSite made = makeCatalogueSite(site);
    std::u16string url = u"x", method = u"x", member;
    made.behavior->getLoginRequest(url, method);
    // Both texts start as x, so this shows that the call clears them rather than leaving them
    // untouched.
    EXPECT_TRUE(url.empty() && method.empty());
    bool adult = false;
    EXPECT_FALSE(made.reader->readLoginReply(u"<root><row member_num=\"1\"/></root>", member, adult));
  }
}

}  // namespace
}  // namespace lumeno::drusk
