// The shelf's and the catalogue's store services, asked through the
// project's HTTP client, checked by their replies and by the request log.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "storesim_client.h"
#include "testing/scratch.h"

namespace lumeno::storesim::tests {
namespace {

// Checks the shelf and catalogue services, mostly from a table. Each row of kRouteCases becomes
// one StoreRoute test, which sends the request, searches the reply for the texts it must and must
// not hold, and then compares the newest log entry with what was sent. The tests after the table
// follow addresses found in replies, search the log for secrets, and download book files and
// covers. The log check has to follow its request directly, because lastLogEntry sees only the
// last line.
struct RouteCase {
  const char* label;
  const char* path;
  Params params;
  // Chooses how the request is sent and also which method the log entry must show.
  bool post;
  const char* route;             // as the request log names it
  std::vector<const char*> has;  // texts the reply must hold
  // Texts the reply must not hold, which is how a row proves that a filter left something out. The
  // leading space in entries such as " _file=" limits the match to attributes whose name starts
  // with the underscore.
  std::vector<const char*> lacks;
};

// The expected values follow the fixture library, so a change there means changing them here. The
// 16 items of member 1000001 are 10 purchases, 2 ten-year books, 2 rentals and 2 serials. Asking
// for items 2 to 3 shortens the rows returned, but list_count stays 16. An item sent empty selects
// the rentals, while no item at all returns the whole library, so the two cases cannot be merged.
const RouteCase kRouteCases[] = {
    {"shelf log-in",
     "/xml/shelvane_login.asp",
     {{u"id", u"reader"}, {u"password", u"reader-pass"}},
     true,
     "shelf.login",
     {"member_num=\"1000001\"", "name=\"김독자\"", "user_id=\"reader\"", "adult_yn=\"True\"", "error_num=\"0\""},
     {}},
    {"shelf log-in, wrong password",
     "/xml/shelvane_login.asp",
     {{u"id", u"reader"}, {u"password", u"wrong"}},
     true,
     "shelf.login",
     {"error_num=\"-201\""},
     {"member_num"}},
    {"library count and first page",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"1000001"}, {u"item", u"all"}},
     false,
     "shelf.list",
     {"list_count=\"16\"", "title=\"바람의 노래\"", "serial_num=\"se0001\"", "series_num=\"200000001\""},
     {" _member=", " _file=", " _items="}},
    {"library page of two",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"1000001"}, {u"item", u"all"}, {u"start_num", u"2"}, {u"end_num", u"3"}},
     false,
     "shelf.list",
     {"list_count=\"16\"", "title=\"그림 속 도시\"", "title=\"작은 정원\""},
     {"바람의 노래", "별빛 항해"}},
    {"library rentals by item",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"1000001"}, {u"item", u"rental"}},
     false,
     "shelf.list",
     {"list_count=\"2\"", "expire_time=\"2026-12-31 23:59:59\"", "service_type=\"rental_10\""},
     {}},
    // The items the shelf's order-list categories ask for: 구매 "소장",
    // 10년 소장 "10년 소장", 대여 "" (sent empty), 웹소설 "연재".
    {"the shelf's purchases",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"1000001"}, {u"item", u"소장"}},
     false,
     "shelf.list",
     {"list_count=\"10\"", "title=\"바람의 노래\"", "file_type=\"D\"", "order_time=\"2026-11-01 10:00:00\""},
     {"service_type=\"rental", "serial_num=\"se"}},
    {"the shelf's ten-year books",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"1000001"}, {u"item", u"10년 소장"}},
     false,
     "shelf.list",
     {"list_count=\"2\"", "title=\"열흘 대여\"", "title=\"산책자의 지도\""},
     {"service_type=\"buy\"", "service_type=\"rental\""}},
    {"the shelf's rentals, item sent empty",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"1000001"}, {u"item", u""}},
     false,
     "shelf.list",
     {"list_count=\"2\"", "title=\"별빛 항해\"", "title=\"바다의 편지\""},
     {"service_type=\"buy\"", "service_type=\"rental_10\""}},
    {"the shelf's serials",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"1000001"}, {u"item", u"연재"}},
     false,
     "shelf.list",
     {"list_count=\"2\"", "serial_num=\"se0001\"", "serial_num=\"se0002\""},
     {"book_num=\"1"}},
    {"the member's whole library, no item sent",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"1000001"}},
     false,
     "shelf.list",
     {"list_count=\"16\""},
     {}},
    {"library search",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"1000001"}, {u"item", u"all"}, {u"search", u"겨울 & 숲"}},
     false,
     "shelf.list",
     {"list_count=\"0\""},
     {"title="}},
    {"library of an unknown member",
     "/xml/shelvane_list.asp",
     {{u"member_num", u"999"}, {u"item", u"all"}},
     false,
     "shelf.list",
     {"error_num=\"-101\""},
     {"title="}},
    {"file list of a serial",
     "/xml/shelvane_file_list.asp",
     {{u"member_num", u"1000001"}, {u"serial_num", u"se0001"}},
     false,
     "shelf.file_list",
     {"split_num=\"001\"", "split_num=\"002\"", "split_num=\"003\""},
     {"book_num=\"100000001\""}},
    {"file list of a two-volume series",
     "/xml/shelvane_file_list.asp",
     {{u"member_num", u"1000001"}, {u"series_num", u"200000001"}},
     false,
     "shelf.file_list",
     {"book_num=\"100000011\"", "book_num=\"100000012\""},
     {"100000013"}},
    {"file list of a book",
     "/xml/shelvane_file_list.asp",
     {{u"member_num", u"1000001"}, {u"book_num", u"100000014"}},
     false,
     "shelf.file_list",
     {"adult_yn=\"Y\"", "title=\"어른의 시간\""},
     {}},
    {"series book list",
     "/xml/shelvane_series_book_list.asp",
     {{u"series_num", u"200000001"}},
     false,
     "shelf.series_book_list",
     {"name=\"두 권 이야기\"", "split_name=\"2권\"", "series_count=\"2\""},
     {}},
    {"series of a book",
     "/xml/shelvane_series_val.asp",
     {{u"book_num", u"100000013"}},
     false,
     "shelf.series_val",
     {"series_num=\"200000002\"", "error_num=\"0\""},
     {}},
    {"series of a book outside any",
     "/xml/shelvane_series_val.asp",
     {{u"book_num", u"100000001"}},
     false,
     "shelf.series_val",
     {"series_num=\"\""},
     {}},
    {"automatic free books",
     "/xml/xml_auto_free_list.asp",
     {},
     true,
     "shelf.auto_free_list",
     {"book_num=\"100000021\"", "title=\"무료로 읽는 책\""},
     {" _file="}},
    {"book-file information",
     "/download/certificate.asp",
     {{u"user_num", u"1000001"}, {u"booknum", u"10000000501A"}},
     false,
     "shelf.certificate",
     {"/files/10000000501.bpub\"", "<error num=\"0\"", "<user id=\"reader\""},
     {}},
    {"serial book-file information",
     "/download/certificate_serial.asp",
     {{u"user_num", u"1000001"}, {u"booknum", u"se00010020"}},
     false,
     "shelf.certificate_serial",
     {"/files/se0001002.qzb\""},
     {}},
    {"book-file information, not bought",
     "/download/certificate.asp",
     {{u"user_num", u"1000002"}, {u"booknum", u"10000000501A"}},
     false,
     "shelf.certificate",
     {"<download url=\"\"", "<error num=\"-2\"", "message=\"%EA%B5%AC"},
     {}},
    {"catalogue log-in",
     "/xml/member_login2.asp?site=Vantiro",
     {{u"id", u"reader"}, {u"password", u"reader-pass"}},
     true,
     "catalogue.login",
     {"member_num=\"1000001\"", "adult_yn=\"TRUE\""},
     {}},
    {"catalogue tab list",
     "/xml/fetchery_tab_list.xml",
     {},
     false,
     "catalogue.tab_list",
     {"<url>", "tab_name=\"연재\"", "tab_name=\"W-618 전용\"", "/xml/fetchery_product_list.asp?tab=1\"",
      "/download/certificate.asp\""},
     {}},
    {"catalogue products of a tab",
     "/xml/fetchery_product_list.asp?tab=1&member_num=1000001",
     {},
     false,
     "catalogue.product_list",
     {"serial_num=\"se0001\"", "SerialCount=\"3개\"", "order_time=\"2026-11-01T10:00:00\""},
     {}},
    {"catalogue products without a member",
     "/xml/fetchery_product_list.asp?tab=0",
     {},
     false,
     "catalogue.product_list",
     {"error_num=\"-101\""},
     {"title="}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RouteCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.label; }

// Holds no state of its own; it only gives TEST_P a fixture that carries the row.
class StoreRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(StoreRoute, AnswersAndLogsTheRequest) {
  const RouteCase& c = GetParam();
  const Answer answer = fetch(simulator().url16(c.path), c.params, c.post);
  // Stops the test here, since without a reply the checks below would only add noise.
  ASSERT_TRUE(answer.connected) << "error " << answer.errorCode;
  EXPECT_EQ(answer.type, QuvoWebbitResponseText);
  // The declaration must be the first thing in the reply; a search from position 0 backwards
  // cannot match anywhere later.
  EXPECT_EQ(answer.text.rfind("<?xml", 0), 0u);
  for (const char* text : c.has) EXPECT_NE(answer.text.find(text), std::string::npos) << text << "\n" << answer.text;
  for (const char* text : c.lacks) EXPECT_EQ(answer.text.find(text), std::string::npos) << text << "\n" << answer.text;

  const auto entry = lastLogEntry();
  EXPECT_EQ(entry["route"], c.route);
  EXPECT_EQ(entry["method"], c.post ? "POST" : "GET");
  // Refusals such as -201 or -101 also arrive with status 200: the error is in the XML, not in the
  // HTTP status.
  EXPECT_EQ(entry["status"], 200);
  // Covers only parameters given in params; those written into a row's path, such as tab=1, are
  // not compared. A parameter sent empty must be logged too, with an empty value.
  for (const auto& [key, value] : c.params) {
    const std::string name = utf16ToUtf8(key);
    // The entry is const, and the JSON library's const operator[] requires the key to exist, so
    // its presence is asserted before it is read.
    ASSERT_TRUE(entry["params"].contains(name)) << name;
    // These three names must be logged as ***, and every other parameter, the log-in id included,
    // must appear as it was sent.
    const bool secret = name == "password" || name == "member_num" || name == "user_num";
    EXPECT_EQ(entry["params"][name], secret ? std::string("***") : utf16ToUtf8(value)) << name;
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// two labels must not become equal once converted. For example, "shelf log-in, wrong password"
// becomes shelf_log_in__wrong_password.
INSTANTIATE_TEST_SUITE_P(Services, StoreRoute, ::testing::ValuesIn(kRouteCases),
                         [](const ::testing::TestParamInfo<RouteCase>& info) {
                           std::string name;
                           // The cast to uint8_t below matters because isalnum is undefined for
                           // negative values, which a plain char can hold.
                           for (const char c : std::string(info.param.label))
                             name += std::isalnum(uint8_t(c)) ? c : '_';
                           return name;
                         });

// Rows must carry full addresses of the running simulator, with the {server} placeholder filled
// in.
TEST(StoreLists, AddressesInRowsLeadBackToThisServer) {
  const Answer list =
      fetch(simulator().url16("/xml/shelvane_list.asp"), {{u"member_num", u"1000001"}, {u"item", u"all"}});
  // The address stands in an XML attribute, so its ampersand is expected as &amp;. The request
  // further down uses the plain & that a reader has after decoding it.
  const std::string fileList = simulator().url("/xml/shelvane_file_list.asp?member_num=1000001&amp;serial_num=se0001");
  EXPECT_NE(list.text.find("file_list_url=\"" + fileList + "\""), std::string::npos) << list.text;
  EXPECT_NE(list.text.find("url=\"" + simulator().url("/download/certificate.asp") + "\""), std::string::npos);
  EXPECT_EQ(list.text.find("{server}"), std::string::npos);
  const Answer files = fetch(simulator().url16("/xml/shelvane_file_list.asp?member_num=1000001&serial_num=se0001"));
  EXPECT_NE(files.text.find("split_num=\"003\""), std::string::npos);
}

// The two requests come first so that the log surely has lines that carried a password and a
// member number. The scan then covers every line, including those of earlier tests on the same
// simulator, and finds the number wherever it stands in a line, a logged path included.
TEST(StoreLog, NeverHoldsASecretInClear) {
  fetch(simulator().url16("/xml/shelvane_login.asp"), {{u"id", u"reader"}, {u"password", u"reader-pass"}}, true);
  fetch(simulator().url16("/download/certificate.asp"), {{u"user_num", u"1000001"}, {u"booknum", u"10000000501A"}});
  for (const auto& line : simulator().logLines()) {
    EXPECT_EQ(line.find("reader-pass"), std::string::npos) << line;
    EXPECT_EQ(line.find("1000001"), std::string::npos) << line;
  }
}

TEST(StoreFiles, BookFileArrivesWholeFromTheAddressTheStoreGave) {
  const Answer info =
      fetch(simulator().url16("/download/certificate.asp"), {{u"user_num", u"1000001"}, {u"booknum", u"10000000501A"}});
  // Skips the five characters of url=" and takes everything up to the next quote. The assertion
  // below confirms that the right attribute was cut out before the address is used.
  const auto start = info.text.find("url=\"") + 5;
  const std::string url = info.text.substr(start, info.text.find('"', start) - start);
  ASSERT_EQ(url, simulator().url("/files/10000000501.bpub"));
  testing::ScratchFolder folder;
  ASSERT_TRUE(download(utf8ToUtf16(url), folder.path() / "book.bpub"));
  // Compares the whole content with the fixture, so a truncated or altered download fails even
  // though saving it succeeded.
  EXPECT_EQ(testing::readFile(folder.path() / "book.bpub"),
            testing::readFile(simulator().fixtures() / "books" / "10000000501.bpub"));
  EXPECT_EQ(lastLogEntry()["route"], "shelf.book_file");
}

// Books have a folder level in their cover path and serials do not. Both rounds write to the same
// file name, so the bytes are read before the next download replaces them.
TEST(StoreFiles, CoversComeAsJpegFromBothCoverPaths) {
  testing::ScratchFolder folder;
  for (const char* path : {"/150/1000/100000005.jpg", "/150/se0001.jpg"}) {
    const auto file = folder.path() / "cover.jpg";
    ASSERT_TRUE(download(simulator().url16(path), file)) << path;
    const std::string bytes = testing::readFile(file);
    // A JPEG begins with the bytes FF D8 FF, so an error page saved under the cover's name would
    // be noticed.
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << path;
  }
  EXPECT_FALSE(download(simulator().url16("/150/1000/100000099.jpg"), folder.path() / "none.jpg"));
  EXPECT_EQ(lastLogEntry()["status"], 404);
}

// In these paths %2F is an encoded slash, so ..%2Fstore.json would name a file one folder up once
// decoded. A name starting with a dot must be refused as well.
TEST(StoreFiles, RefusesPathsOutsideTheFixture) {
  testing::ScratchFolder folder;
  for (const char* path : {"/files/..%2Fstore.json", "/files/.hidden", "/150/..%2F..%2Fstore.json"}) {
    EXPECT_FALSE(download(simulator().url16(path), folder.path() / "x")) << path;
  }
}

}  // namespace
}  // namespace lumeno::storesim::tests
