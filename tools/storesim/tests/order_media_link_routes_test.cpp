// The reader's sale and order services, image-book pages, the audio-book
// player's series list and volume pages, the link handler's look-ups and
// the store's web pages.
#include <gtest/gtest.h>

#include "bookpackage/book_package.h"
#include "platform/text.h"
#include "storesim_client.h"
#include "testing/scratch.h"

namespace lumeno::storesim::tests {
namespace {

// Exercises the order, image-book, audio, link and web routes of one running simulator. A test
// sends its request with ask or fetch, looks for pieces of the reply with holds, and in places
// reads lastLogEntry to see which route answered. Orders change what the simulator answers
// afterwards: bookFileInfo shows whether a book file is in the member's library, and free tickets
// and the cart are used up. The order of requests therefore matters inside a test, and tests
// sharing a simulator see what earlier ones bought.
std::string ask(const char* path, const Params& params = {}) { return fetch(simulator().url16(path), params).text; }

// A plain substring match with no XML parsing, so an expected piece must repeat the reply's
// attribute order, spacing and escaping exactly. A longer piece that spans several elements also
// pins their order.
bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every text in has must occur in the reply; label only tells the cases apart in a failure
// message.
struct AdjacentCase {
  const char* label;
  Params params;
  std::vector<const char*> has;
};

// The flag picks the direction from split_num: from episode 003, next gives 004 and prev gives
// 002. Where there is no neighbour the reply is an empty root, not an error. The first case
// expects two free tickets, which is true only until a free-ticket order has run against the same
// simulator.
TEST(Order, OffersTheAdjacentVolumeOfASerialOrSeries) {
  const AdjacentCase cases[] = {
      {"next episode",
       {{u"os", u"pc"},
        {u"member_num", u"1000001"},
        {u"serial_num", u"se0001"},
        {u"split_num", u"003"},
        {u"file_type", u"0"},
        {u"service_type", u"buy"},
        {u"flag", u"next"}},
       {"<order_num></order_num><serial_num>se0001</serial_num><split_num>004</split_num><serialcount>4</serialcount>",
        "<id>reader</id><member_name>김독자</member_name>",
        "<use_able_free_ticket_count>2</use_able_free_ticket_count>"}},
      {"previous episode",
       {{u"member_num", u"1000001"}, {u"serial_num", u"se0001"}, {u"split_num", u"003"}, {u"flag", u"prev"}},
       {"<split_num>002</split_num>"}},
      {"next series volume",
       {{u"member_num", u"1000001"},
        {u"book_num", u"100000012"},
        {u"series_num", u"200000001"},
        {u"split_num", u"02"},
        {u"flag", u"next"}},
       {"<book_num>100000017</book_num><split_num>03</split_num>", "<own_price>5000</own_price>",
        "<series_num>200000001</series_num>"}},
      {"nothing before the first",
       {{u"serial_num", u"se0001"}, {u"split_num", u"001"}, {u"flag", u"prev"}},
       {"<root></root>"}},
      {"nothing after a single book",
       {{u"book_num", u"100000001"}, {u"split_num", u"01"}, {u"flag", u"next"}},
       {"<root></root>"}},
  };
  for (const auto& c : cases) {
    const std::string reply = ask("/xml/b2c_order_next.asp", c.params);
    for (const char* part : c.has) EXPECT_TRUE(holds(reply, part)) << c.label << ": " << part << "\n" << reply;
    // Checked inside the loop because the log's last line belongs to the latest request only. The
    // empty replies must be logged under the same route too.
    EXPECT_EQ(lastLogEntry()["route"], "order.next");
  }
}

// Both coupons are matched in one piece, so C1002 must follow C1001 directly. A member without
// coupons gets an empty list, not an error.
TEST(Order, ListsTheMembersCouponsAndTheirDiscounts) {
  const std::string list = ask("/xml/member_coupon_list.asp", {{u"member_num", u"1000001"}, {u"service_type", u"buy"}});
  EXPECT_TRUE(holds(list,
                    "<couponList><coupon member_coupon_num=\"C1001\">신규 회원 1,000원 할인</coupon>"
                    "<coupon member_coupon_num=\"C1002\">"))
      << list;
  EXPECT_TRUE(holds(ask("/xml/member_coupon_list.asp", {{u"member_num", u"1000002"}}), "<couponList></couponList>"));
  EXPECT_TRUE(holds(ask("/xml/coupon_discount.asp", {{u"member_num", u"1000001"}, {u"member_coupon_num", u"C1001"}}),
                    "<coupon_discount_amount>1000</coupon_discount_amount>"));
  // A coupon number the member does not hold still yields the amount element, with 0 in it, so the
  // caller can read a number either way.
  EXPECT_TRUE(holds(ask("/xml/coupon_discount.asp", {{u"member_num", u"1000001"}, {u"member_coupon_num", u"C9"}}),
                    "<coupon_discount_amount>0</coupon_discount_amount>"));
}

// The first character picks the service: se00010040 goes to the serial one, 10000001703A to the
// one for books. The number joins the item, its split_num and its file_type, so se0001, 004 and 0
// give se00010040. The user is fixed to member 1000001, the one the orders in these tests are
// placed for.
std::string bookFileInfo(const char16_t* booknum) {
  return ask(booknum[0] == u's' ? "/download/certificate_serial.asp" : "/download/certificate.asp",
             {{u"user_num", u"1000001"}, {u"booknum", booknum}});
}

// Follows one episode from refused to owned, and the ticket count from two to none. It needs both
// tickets unspent at the start and leaves the member without any.
TEST(Order, FreeTicketOrderPutsTheEpisodeIntoTheLibraryAndUsesATicket) {
  // The refusal before the order is what gives the later check its meaning: without it, an episode
  // already in the library would pass as well.
  EXPECT_TRUE(holds(bookFileInfo(u"se00010040"), "<error num=\"-2\""));
  const Params order = {{u"os", u"pc"},         {u"member_num", u"1000001"}, {u"serial_num", u"se0001"},
                        {u"split_num", u"004"}, {u"file_type", u"0"},        {u"service_type", u"buy"}};
  const std::string reply = ask("/xml/b2c_order_freeticket.asp", order);
  EXPECT_TRUE(holds(reply, "<error_num>0</error_num><error_message></error_message><row order_num=\"")) << reply;
  EXPECT_FALSE(holds(reply, "expire_date=\"\""));
  EXPECT_TRUE(holds(bookFileInfo(u"se00010040"), "/files/se0001004.qzb\""));
  EXPECT_TRUE(holds(ask("/xml/shelvane_file_list.asp", {{u"member_num", u"1000001"}, {u"serial_num", u"se0001"}}),
                    "split_num=\"004\""));
  // The count has gone from 2 to 1 after one order. This request sends no member_num, unlike the
  // first case of the adjacent-volume test.
  EXPECT_TRUE(
      holds(ask("/xml/b2c_order_next.asp", {{u"serial_num", u"se0001"}, {u"split_num", u"003"}, {u"flag", u"next"}}),
            "<use_able_free_ticket_count>1</use_able_free_ticket_count>"));
  // This repeat takes the last ticket; its reply is not looked at. The third identical order then
  // finds none left and gets -402.
  ask("/xml/b2c_order_freeticket.asp", order);
  const std::string none = ask("/xml/b2c_order_freeticket.asp", order);
  EXPECT_TRUE(holds(none, "<error_num>-402</error_num>")) << none;
}

// The order request names no book, so what is bought comes from the cart filled just before.
// Leaving out the cart call would make the order fail with -401, as the last check shows.
TEST(Order, PaidOrderBuysWhatTheCartHoldsAfterThePasswordCheck) {
  const std::string cart = ask("/xml/b2c_order_cart.asp", {{u"os", u"pc"},
                                                           {u"member_num", u"1000001"},
                                                           {u"book_num", u"100000017"},
                                                           {u"series_num", u"200000001"},
                                                           {u"service_type", u"buy"}});
  EXPECT_TRUE(holds(cart, "<error_num>0</error_num>")) << cart;
  const Params paid = {{u"os", u"pc"},
                       {u"member_num", u"1000001"},
                       {u"password_input_yn", u"Y"},
                       {u"paymethod", u"bookcash"},
                       {u"service_type", u"buy"},
                       {u"file_type", u"A"},
                       {u"price", u"5000"}};
  Params wrong = paid;
  wrong[u"password"] = u"not-it";
  // The refused attempt must leave the cart as it was, because the order with the right password
  // succeeds next without filling it again.
  EXPECT_TRUE(holds(ask("/xml/b2c_order_process.asp", wrong), "<error_num>-301</error_num>"));
  // Has to come straight after the refused order, since it reads the newest log line. The masked
  // value also shows that the parameter was logged at all.
  EXPECT_EQ(lastLogEntry()["params"]["password"], "***");
  Params right = paid;
  right[u"password"] = u"reader-pass";
  EXPECT_TRUE(holds(ask("/xml/b2c_order_process.asp", right), "<error_num>0</error_num>"));
  // Volume 03 of book 100000017 with file type A gives 10000001703A, while the file's own name
  // leaves out the type letter.
  EXPECT_TRUE(holds(bookFileInfo(u"10000001703A"), "/files/10000001703.bpub\""));
  EXPECT_TRUE(holds(ask("/xml/b2c_order_process.asp", right), "<error_num>-401</error_num>"));  // the cart is empty
}

// With price 0 the order carries its own book_num and needs no cart, password or payment method.
// No split_num or file_type is sent either, yet volume 01 of type A lands in the library. The
// expiry date is empty here, whereas the free-ticket order must return one.
TEST(Order, FreeVolumeNamesItselfInThePaidOrder) {
  const std::string reply = ask("/xml/b2c_order_process.asp", {{u"os", u"pc"},
                                                               {u"member_num", u"1000001"},
                                                               {u"price", u"0"},
                                                               {u"book_num", u"100000018"},
                                                               {u"service_type", u"buy"}});
  EXPECT_TRUE(holds(reply, "<error_num>0</error_num>")) << reply;
  EXPECT_TRUE(holds(reply, "expire_date=\"\""));
  EXPECT_TRUE(holds(bookFileInfo(u"10000001801A"), "/files/10000001801.bpub\""));
}

// The code tells which part was refused: -101 for the member, -401 for the volume. The paid order
// gives the same -401 when the cart is empty.
TEST(Order, CartRefusesAnUnknownMemberOrVolume) {
  EXPECT_TRUE(holds(ask("/xml/b2c_order_cart.asp", {{u"member_num", u"7"}, {u"book_num", u"100000017"}}),
                    "<error_num>-101</error_num>"));
  EXPECT_TRUE(holds(ask("/xml/b2c_order_cart.asp", {{u"member_num", u"1000001"}, {u"book_num", u"1"}}),
                    "<error_num>-401</error_num>"));
}

// The comparison is case-sensitive and an empty password counts as wrong. A wrong password is an
// ordinary reply with N, not an error row.
TEST(Order, ChecksThePurchasePassword) {
  const struct {
    const char16_t* password;
    const char* validate;
  } cases[] = {{u"reader-pass", "validate=\"Y\""}, {u"Reader-pass", "validate=\"N\""}, {u"", "validate=\"N\""}};
  for (const auto& c : cases) {
    const std::string reply =
        ask("/xml/validate_password.asp",
            {{u"member_num", u"1000001"}, {u"password", c.password}, {u"password_input_yn", u"N"}});
    EXPECT_TRUE(holds(reply, std::string("<root><row ") + c.validate + "/></root>")) << reply;
  }
  // Looks through the whole log rather than its last line, so it also covers password-bearing
  // requests that earlier tests sent to the same simulator.
  for (const auto& line : simulator().logLines()) EXPECT_FALSE(holds(line, "reader-pass")) << line;
}

// Page 0002 exists and page 0009 does not. The page is binary, for which fetch leaves text empty,
// so the type and the content length are what can be checked. A 404 shows up as a failed connect,
// but the request is still logged.
TEST(ImageBook, ServesEachPageWithItsLength) {
  const Answer page = fetch(simulator().url16("/ibook/100000002/H/10000000201H0002.qzi"));
  EXPECT_TRUE(page.connected);
  EXPECT_EQ(page.type, QuvoWebbitResponseBinary);
  EXPECT_GT(page.contentLength, 0);
  EXPECT_EQ(lastLogEntry()["route"], "imagebook.page");
  EXPECT_FALSE(fetch(simulator().url16("/ibook/100000002/H/10000000201H0009.qzi")).connected);
  EXPECT_EQ(lastLogEntry()["status"], 404);
}

// Takes the two steps from a series to a recording: the list gives each volume's lendinfo_path,
// and that address gives the contents_path of the file. An unknown volume or series keeps its
// element but leaves it empty.
TEST(Audio, SeriesListLeadsToEachVolumesBookFile) {
  const std::string list = ask("/audio/lendinfo_series.asp", {{u"series_num", u"200000003"}});
  EXPECT_TRUE(holds(list, "<lendInfo><programs><program><num>10000000801D</num><name>1권</name><lendinfo_path>" +
                              simulator().url("/audio/lendinfo_volume.asp?num=10000000801D") +
                              "</lendinfo_path></program>"))
      << list;
  EXPECT_TRUE(holds(list, "<num>10000001602D</num>"));
  const std::string volume = ask("/audio/lendinfo_volume.asp?num=10000001602D");
  EXPECT_TRUE(
      holds(volume, "<lendInfo><contents_path>" + simulator().url("/files/10000001602.baud") + "</contents_path>"))
      << volume;
  EXPECT_TRUE(holds(ask("/audio/lendinfo_volume.asp?num=nothing"), "<contents_path></contents_path>"));
  EXPECT_TRUE(holds(ask("/audio/lendinfo_series.asp", {{u"series_num", u"0"}}), "<programs></programs>"));
}

// A player holding only the downloaded volume finds the series list by the
// address its package names: the simulator's own, in full.
TEST(Audio, ADownloadedSeriesVolumeNamesTheSeriesListInFull) {
  // Declared before the package, so it is destroyed after it and the holder has let go of the file
  // by the time the folder goes.
  lumeno::testing::ScratchFolder scratch;
  const auto file = scratch.path() / "10000000801.baud";
  ASSERT_TRUE(download(simulator().url16("/files/10000000801.baud"), file));
  bookpackage::PackageHolder package(BookPackage_open(utf8ToUtf16(file.string()).c_str()));
  ASSERT_TRUE(package);
  EXPECT_EQ(bookpackage::readMeta(package.get(), u"lendinfo_path"),
            utf8ToUtf16(simulator().url("/audio/lendinfo_series.asp?series_num=200000003")));
  EXPECT_TRUE(bookpackage::readEntry(package.get(), u"aud/10000000801.mp3")) << "the recording";
}

// An item asked for without a volume comes back as split_num 01 and file_type A. Joined to the
// book number these give 10000000501A, the booknum sent to the second address. An unknown book
// returns a row with empty values.
TEST(Link, StoreItemLeadsToTheBookFile) {
  const std::string item = ask("/link/item.asp?book_num=100000005");
  EXPECT_TRUE(
      holds(item, "<row url=\"" + simulator().url("/link/bookinfo.asp") +
                      "\" book_num=\"100000005\" serial_num=\"\" split_num=\"01\" file_type=\"A\" preview_url=\"\"/>"))
      << item;
  EXPECT_TRUE(holds(ask("/link/item.asp?serial_num=se0001&split_num=002"), "split_num=\"002\""));
  EXPECT_TRUE(holds(ask("/link/item.asp?book_num=404"), "<row url=\"\" book_num=\"\""));
  const std::string info = ask("/link/bookinfo.asp?booknum=10000000501A");
  // rfind with position 0 can match only at the very start, so this tests that the reply begins
  // with the XML declaration.
  EXPECT_EQ(info.rfind("<?xml", 0), 0u);
  EXPECT_TRUE(holds(info, "<lumeno><download url=\"" + simulator().url("/files/10000000501.bpub") + "\"/>"));
  EXPECT_EQ(lastLogEntry()["route"], "link.book_info");
}

// Three unrelated addresses share the route web.page, while a path the simulator does not know is
// logged as unknown with status 404.
TEST(Web, StorePagesAnswerWithHtml) {
  for (const char* path : {"/mRoute.asp?page_type=detail&os=pc&login=N&site=vantiro&series_num=200000001", "/b2b.asp",
                           "/member/adult_check.asp"}) {
    const Answer page = fetch(simulator().url16(path));
    EXPECT_TRUE(page.connected) << path;
    EXPECT_TRUE(holds(page.text, "<html>")) << path;
    EXPECT_EQ(lastLogEntry()["route"], "web.page");
  }
  EXPECT_FALSE(fetch(simulator().url16("/no/such/page.asp")).connected);
  EXPECT_EQ(lastLogEntry()["route"], "unknown");
  EXPECT_EQ(lastLogEntry()["status"], 404);
}

}  // namespace
}  // namespace lumeno::storesim::tests
