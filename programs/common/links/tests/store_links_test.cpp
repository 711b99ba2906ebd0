// Link kinds, including the host tricks a web page can play, query values,
// the store-address form of a link and what may stand in a command line.
#include <gtest/gtest.h>

#include "links/store_links.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// Runs the link functions over tables of inputs and expected results. The classification and store
// address tests share these hosts: three web hosts, one of them tied to port 8443, and one host
// that serves no pages. The query value, https rewriting and command line tests need no hosts.
const StoreHosts kHosts({u"www.store.example", u"dev.store.example", u"127.0.0.1:8443"}, {u"xml.store.example"});

// Rows that look alike differ in one point, such as scheme, port or the place of the store's name,
// so a failing row shows which check gave way. Links that are no shelf links at all, the empty one
// included, end as BookInfoLink.
TEST(LinksTest, ClassifiesLinksByTheirParsedHost) {
  struct Case {
    const char16_t* link;
    LinkKind kind;
  };
  const Case cases[] = {
      {u"vantiroshelf://vantiroshelf/orderlist", LinkKind::ShelfCommand},
      {u"VantiroShelf://VANTIROSHELF/login?token=abc", LinkKind::ShelfCommand},
      {u"vantiroshelf://vantiroshelf?x=1", LinkKind::ShelfCommand},
      // Only the shelf's own scheme word and host make a shelf command.
      {u"vantiroshelfs://vantiroshelf/orderlist", LinkKind::BookInfoLink},
      {u"vantiroshelf://vantiroshelfevil.example/orderlist", LinkKind::BookInfoLink},
      {u"vantiroshelf://vantiroshelf:8080/orderlist", LinkKind::BookInfoLink},
      {u"vantiroshelf://evil.example/vantiroshelf://vantiroshelf/orderlist", LinkKind::BookInfoLink},

      {u"vantiroshelf://www.store.example/a.asp?member_num=5&order_num=7", LinkKind::MemberLink},
      {u"vantiroshelfs://www.store.example/a.asp?member_num=5", LinkKind::MemberLink},
      {u"vantiroshelf://WWW.Store.Example/a.asp?member_num=5", LinkKind::MemberLink},
      {u"vantiroshelf://www.store.example/a.asp?member_num=&order_num=7", LinkKind::OrderLink},
      {u"vantiroshelf://dev.store.example/a.asp?xmember_num=5", LinkKind::StoreItemLink},
      {u"vantiroshelf://www.store.example/item.asp?book_num=1", LinkKind::StoreItemLink},
      {u"vantiroshelfs://127.0.0.1:8443/item.asp?book_num=1", LinkKind::StoreItemLink},
      // The port is part of the host: the default one is not 8443.
      {u"vantiroshelfs://127.0.0.1/item.asp?book_num=1", LinkKind::BookInfoLink},
      {u"vantiroshelfs://www.store.example:8443/item.asp", LinkKind::BookInfoLink},
      // The store's other hosts serve book information, never pages.
      {u"vantiroshelf://xml.store.example/info.asp?member_num=1", LinkKind::BookInfoLink},

      // A store host anywhere but in the host does not make a store link.
      {u"vantiroshelf://evil.example/?x=www.store.example&member_num=1", LinkKind::BookInfoLink},
      {u"vantiroshelf://www.store.example@evil.example/?member_num=1", LinkKind::BookInfoLink},
      {u"vantiroshelf://www.store.example.evil.example/?member_num=1", LinkKind::BookInfoLink},
      {u"vantiroshelf://evil.example/www.store.example/?member_num=1", LinkKind::BookInfoLink},
      {u"vantiroshelf://www.store.example\\@evil.example/?member_num=1", LinkKind::BookInfoLink},
      {u"vantiroshelf://www.store.example%2F@evil.example/", LinkKind::BookInfoLink},
      {u"http://www.store.example/a.asp?member_num=5", LinkKind::BookInfoLink},
      {u"", LinkKind::BookInfoLink},
  };
  for (const Case& c : cases) {
    // All rows share one EXPECT line, so the trace is what names the failing link. EXPECT lets the
    // remaining rows run after a failure.
    SCOPED_TRACE(utf16ToUtf8(c.link));
    EXPECT_EQ(classifyLink(c.link, kHosts), c.kind);
  }
}

// "member_num=5" alone counts because a hit at position 0 needs no separator before it.
// "Member_num" does not, as parameter names are compared with their case, unlike schemes and
// hosts.
TEST(LinksTest, FindsQueryValuesOnlyAfterQuestionMarkAmpersandOrAtTheStart) {
  struct Case {
    const char16_t* link;
    bool found;
  };
  // The row with both xmember_num and member_num checks that the search goes on after a hit inside
  // a longer name instead of giving up there.
  const Case cases[] = {
      {u"h/a?member_num=5", true},       {u"h/a?x=1&member_num=5&y=2", true}, {u"member_num=5", true},
      {u"h/a?member_num=", false},       {u"h/a?member_num=&b=1", false},     {u"h/a?xmember_num=5", false},
      {u"h/a?xmember_num=5&member_num=6", true}, {u"h/a?Member_num=5", false}, {u"h/a?member_num", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.link));
    EXPECT_EQ(hasQueryValue(c.link, u"member_num"), c.found);
  }
}

TEST(LinksTest, AsksTheStoreOverHttpsWhateverTheScheme) {
  EXPECT_EQ(storeAddressOfLink(u"vantiroshelf://h/a?b=1"), u"https://h/a?b=1");
  // An explicit port survives the change of scheme.
  EXPECT_EQ(storeAddressOfLink(u"vantiroshelfs://h:8443/a"), u"https://h:8443/a");
  EXPECT_EQ(storeAddressOfLink(u"http://h/a"), std::nullopt);
  // Without "://" the text has no scheme, so it is no link to rewrite.
  EXPECT_EQ(storeAddressOfLink(u"vantiroshelf:h/a"), std::nullopt);
  EXPECT_EQ(secureAddress(u"http://h/a"), u"https://h/a");
  // The scheme is matched without regard to case and replaced by the lower-case form.
  EXPECT_EQ(secureAddress(u"HTTPS://h/a"), u"https://h/a");
  EXPECT_EQ(secureAddress(u"ftp://h/a"), std::nullopt);
  // A relative address is not completed here; it gives nothing, just as a foreign scheme does.
  EXPECT_EQ(secureAddress(u"/link/bookinfo.asp"), std::nullopt);
}

// Both web and other hosts count here, unlike in classifyLink, so the xml host's row is true.
TEST(LinksTest, StoreAddressesAreAbsoluteAndOnAStoreHost) {
  struct Case {
    const char16_t* address;
    bool store;
  };
  // The http and https rows both match the same entry, since an entry without a port takes the
  // default port of the address's scheme. The row without "://" fails although its host is listed.
  const Case cases[] = {
      {u"https://www.store.example/files/1.qzb", true},
      {u"http://www.store.example/files/1.qzb", true},
      {u"https://127.0.0.1:8443/files/1.qzb", true},
      {u"https://xml.store.example/files/1.qzb", true},
      {u"www.store.example/files/1.qzb", false},
      {u"https://evil.example/files/1.qzb", false},
      {u"https://www.store.example@evil.example/files/1.qzb", false},
      {u"ftp://www.store.example/files/1.qzb", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.address));
    EXPECT_EQ(kHosts.isStoreAddress(c.address), c.store);
  }
  // Entries that name no plain host are ignored.
  const StoreHosts odd({u"", u"a b", u"host/path", u"host:0"}, {u"host@other"});
  // "host/path" and "host:0" would match this address if they were cut down to their host, so a
  // false result shows that such entries are dropped whole.
  EXPECT_FALSE(odd.isStoreAddress(u"https://host/x"));
}

// A blank would end the value and let the rest, such as "/file:evil", be read as a further
// argument; a quote could close the quoting around it.
TEST(LinksTest, CommandLineValuesHoldNoBlankQuoteOrControl) {
  struct Case {
    const char16_t* value;
    bool safe;
  };
  // Letters outside ASCII pass, as U+CC45 does, and so do percent escapes, which are not decoded.
  // U+3000, U+00A0 and U+0085 are refused though they are not ASCII blanks.
  const Case cases[] = {
      {u"https://h/files/a.qzb", true},
      {u"https://h/%EC%B1%85.qzb?x=1&y=2", true},
      {u"https://h/\uCC45.qzb", true},
      {u"", false},
      {u"https://h/a.qzb /file:evil", false},
      {u"https://h/a.qzb\t/fetchery", false},
      {u"https://h/a\".qzb", false},
      {u"https://h/a.qzb\n/parvo:needAfterService", false},
      {u"https://h/a.qzb\u3000/file:x", false},
      {u"https://h/a.qzb\u00A0/file:x", false},
      {u"https://h/a\u0085b", false},
      {u"https://h/a\u007Fb", false},
  };
  // Values with control characters are hard to tell apart in a report, so the trace helps to find
  // the row.
  for (const Case& c : cases) {
    SCOPED_TRACE(utf16ToUtf8(c.value));
    EXPECT_EQ(isCommandLineSafe(c.value), c.safe);
  }
}

}  // namespace
}  // namespace lumeno
