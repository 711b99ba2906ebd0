// Replies the store simulator does not make, from a canned HTTPS store:
// odd download replies, file addresses that must not name the saved file,
// and what the requests carry.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/text.h"
#include "store_fixture.h"

namespace lumeno::drusk::tests {
namespace {

constexpr const char* kXml = "text/xml; charset=utf-8";

// One tab per download reply below; tab i's download service is /reply/i.
const char* const kDownloadReplies[] = {
    "<lumeno><download url=\"{}/files/first.qzb\"/><download url=\"{}/files/second.qzb\"/></lumeno>",
    "<lumeno><Download url=\"{}/files/first.qzb\"/></lumeno>",
    "<lumeno><download url=\"{}/files/\"/></lumeno>",
    "<lumeno><download url=\"{}/files/..\"/></lumeno>",
    "<lumeno><download url=\"{}/files/third.qzb?token=1#part\"/></lumeno>",
    "<lumeno><download url=\"{}/files/page.qzb\"/></lumeno>",
    "<lumeno><download url=\"{}/files/a%2F..%2F..%2Fescape\"/></lumeno>",
};
// Taken from the array, so a new reply adds its tab by itself; the table of expected files further
// down still needs a row for it.
constexpr int32_t kTabs = std::size(kDownloadReplies);

// Fills each {} with the server's address. The search restarts from the beginning after a
// replacement, so the address itself must not contain {} or the loop would not end.
std::string withServer(std::string text, const std::string& server) {
  for (size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, server);
  return text;
}

// Each test starts logged in with the tab list read, because the calls under test give failure
// values before that. SetUp registers the routes, starts the server, then creates the handle, in
// that order.
class CannedReplies : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& routes = store.server().routes();
    routes.Post("/xml/member_login2.asp", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<root><row member_num=\"555\" adult_yn=\"true\" error_num=\"0\"/></root>", kXml);
    });
    // The store's own tabs come first, so the tab index the client uses equals the index into
    // kDownloadReplies. The foreign rows follow and must vanish without shifting those indexes.
    routes.Get("/xml/fetchery_tab_list.xml", [this](const httplib::Request&, httplib::Response& response) {
      std::string rows;
      for (int32_t tab = 0; tab < kTabs; ++tab)
        rows += "<row tab_name=\"t" + std::to_string(tab) + "\" url=\"" + store.url("/list?kind=a") +
                "\" download_url=\"" + store.url("/reply/" + std::to_string(tab)) + "\"/>";
      // Tabs whose services are not the store's own are never offered: the
      // member number would be sent there.
      const std::string list = store.url("/list?kind=a"), reply = store.url("/reply/0");
      // Dropping the five characters of "https" leaves "://host/...", so this is the same address
      // over plain HTTP.
      const std::string plain = "http" + list.substr(5);
      const std::string elsewhere = "https://elsewhere.invalid/list";
      // The text from the ninth character to the next slash is the store's host and port. Put
      // before the @ it is only user information, and the real host is elsewhere.invalid. A
      // comparison of the address's beginning alone would take it for the store.
      const std::string withUser = "https://" + list.substr(8, list.find('/', 8) - 8) + "@elsewhere.invalid/reply/0";
      // In each pair one address is foreign and the other is the store's own, so a single bad
      // service, list or download, has to be enough to drop the tab.
      for (const auto& [listUrl, downloadUrl] :
           {std::pair{plain, reply}, {elsewhere, reply}, {list, elsewhere}, {list, withUser}})
        rows += "<row tab_name=\"foreign\" url=\"" + listUrl + "\" download_url=\"" + downloadUrl + "\"/>";
      response.set_content("<url>" + rows + "</url>", kXml);
    });
    // Every tab lists this one product. Its numbers 100, 01 and 0 join to the key 100010, which
    // the request for the download reply carries as booknum.
    routes.Get("/list", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<root><row book_num=\"100\" split_num=\"01\" file_type=\"0\" title=\"책\"/></root>", kXml);
    });
    routes.Get(R"(/reply/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
      const size_t tab = std::stoul(request.matches[1]);
      response.set_content(withServer(kDownloadReplies[tab], store.url("")), kXml);
    });
    // The server matches the decoded path, so a%2F..%2F..%2Fescape arrives here as a/../../escape
    // and the body shows that form, while the client's file name keeps the escapes.
    routes.Get(R"(/files/(.*))", [](const httplib::Request& request, httplib::Response& response) {
      const std::string name = request.matches[1];
      // A successful status with an HTML body stands for a page sent in place of the book; the
      // client must not save it.
      if (name == "page.qzb") {
        response.set_content("<html><body>login</body></html>", "text/html");
      } else {
        response.set_content("book " + name, "application/octet-stream");
      }
    });
    store.start();
    handle = std::make_unique<Handle>();  // reads the catalogue host setting
    // The password holds an ampersand, an equals sign and a space, which would break the form body
    // if they were sent as they are.
    ASSERT_TRUE(Drusk_login(*handle, u"reader", u"p&w=1 2"));
    // This call also reads the tab list that later downloads index into, and its count shows that
    // the four foreign rows were left out.
    ASSERT_EQ(Drusk_getTabControlCount(*handle), kTabs);
  }
  // Asks for the tab's only product without listing it first, since Drusk_download fetches the
  // product list itself.
  bool download(int32_t tab) {
    const std::u16string target = fromNativePath(folder.path());
    return Drusk_download(*handle, tab, 0, target.c_str(), nullptr);
  }
  // The directory order is unspecified, which does not matter while a test expects at most one
  // file.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    return names;
  }

  // Members are destroyed in reverse order, so the handle is freed while the server it talks to
  // still exists.
  CannedStore store;
  // Held by pointer because it can only be created once the store has started; a plain member
  // would be constructed before SetUp runs.
  std::unique_ptr<Handle> handle;
  testing::ScratchFolder folder;
};

TEST_F(CannedReplies, TabsWhoseServicesAreNotTheStoresOwnAreNotOffered) {
  ASSERT_EQ(Drusk_getTabControlCount(*handle), kTabs);
  for (int32_t tab = 0; tab < kTabs; ++tab) {
    char16_t name[16] = {};
    // A positive result is the name's length. Names run from t0 to t6, so a foreign row slipping
    // in would show as another name or a shifted number.
    ASSERT_GT(Drusk_getTabControlName(*handle, tab, name, 16), 0);
    EXPECT_EQ(std::u16string(name), u"t" + utf8ToUtf16(std::to_string(tab)));
  }
}

// With two download children the second counts, and the element name is case-sensitive. An empty
// last segment and ".." give no usable name, so nothing is saved. The query and fragment are cut
// off, leaving third.qzb, and %2F stays as text in the name instead of becoming a separator.
TEST_F(CannedReplies, TheFileIsNamedOnlyByASafeLastSegmentOfTheLastDownloadChild) {
  const struct {
    int32_t tab;
    bool saved;
    const char* file;  // the one file the folder then holds
    const char* content;
  } cases[] = {
      {0, true, "second.qzb", "book second.qzb"},
      {1, false, nullptr, nullptr},
      {2, false, nullptr, nullptr},
      {3, false, nullptr, nullptr},
      {4, true, "third.qzb", "book third.qzb"},
      {5, false, nullptr, nullptr},
      {6, true, "a%2F..%2F..%2Fescape", "book a/../../escape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tab);
    // Starts each case with an empty folder, as files() would otherwise still list the file of the
    // case before.
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directories(folder.path());
    EXPECT_EQ(download(c.tab), c.saved);
    if (c.saved) {
      EXPECT_EQ(files(), std::vector<std::string>{c.file});
      EXPECT_EQ(testing::readFile(folder.path() / c.file), c.content);
    } else {
      EXPECT_TRUE(files().empty());
    }
  }
}

TEST_F(CannedReplies, ValuesFromTheUserAndTheStoreAreSentEncoded) {
  EXPECT_TRUE(download(0));
  std::vector<std::string> targets;
  std::string loginBody;
  for (const auto& request : store.server().requests()) {
    targets.push_back(request.target);
    if (request.method == "POST") loginBody = request.body;
  }
  // The ampersand becomes %26, the equals sign %3D and the space %20, so "1 2" is sent as 1%202.
  EXPECT_EQ(loginBody, "id=reader&password=p%26w%3D1%202&site=Vantiro");
  // The list address already has a query, so the member number is added with an ampersand; the
  // reply address has none, so its values start with a question mark. Comparing the whole sequence
  // also proves that first.qzb was not requested.
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "/xml/member_login2.asp",
                         "/xml/fetchery_tab_list.xml",
                         "/list?kind=a&member_num=555",
                         "/reply/0?booknum=100010&user_num=555",
                         "/files/second.qzb",
                     }));
}

}  // namespace
}  // namespace lumeno::drusk::tests
