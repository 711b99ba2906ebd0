// The catalogue fixture written for each test's simulator.
#include "catalogue_fixture.h"

#include <httplib.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace lumeno::fetchery::tests {
namespace {

using Json = nlohmann::json;

// Builds the store that the tests run against: a fixed catalogue is written as JSON and book files
// into a scratch folder, and a simulator is started on that folder. Each product gives a row in
// its tab, and each distinct file name gives one file entry and one file on disk. The process
// environment and the registry are then pointed at the simulator, so both must be set after it has
// started.
struct Product {
  const char* bookNum;
  const char* serialNum;
  const char* splitNum;
  const char* fileType;
  const char* title;
  const char* name;
  const char* file;
};

Json productRow(const Product& product) {
  return {{"book_num", product.bookNum},   {"serial_num", product.serialNum}, {"split_num", product.splitNum},
          {"file_type", product.fileType}, {"SerialCount", ""},               {"title", product.title},
          {"subtitle", ""},                {"name", product.name},            {"author", "루메노 작가"},
          {"publisher", "루메노 출판"},    {"order_time", "2026-11-01T10:00:00"}};
}

// The path in _file is relative to the fixture folder and must match where writeFixture puts the
// bytes. The _member number is that of the "reader" account.
Json fileRow(const Product& product) {
  return {{"book_num", product.bookNum},     {"serial_num", product.serialNum},
          {"split_num", product.splitNum},   {"file_type", product.fileType},
          {"_member", "1000001"},            {"_file", std::string("books/") + product.file}};
}

// The two W-618 tabs are neighbours and differ in letter case, which exercises the case-blind
// match and the merging of equal names in StoreAccess::tabCount. Some products stand in several
// tabs under the same file name, and the last tab has none.
const std::vector<std::pair<const char*, std::vector<Product>>>& catalogue() {
  static const std::vector<std::pair<const char*, std::vector<Product>>> tabs = {
      {"전자책",
       {{"100000001", "", "01", "0", "바람의 노래", "", "10000000101.qzb"},
        {"100000004", "", "01", "9", "별빛 항해", "", "10000000401.kpub"},
        {"100000005", "", "01", "A", "겨울 숲", "", "10000000501.bpub"},
        {"100000008", "", "01", "D", "소리 이야기", "1권", "10000000801.baud"}}},
      {"W-618 전자책", {{"100000001", "", "01", "0", "바람의 노래", "", "10000000101.qzb"}}},
      {"w-618 독점연재",
       {{"", "se0001", "001", "0", "연재 소설", "1화", "se0001001.qzb"},
        {"", "se0001", "002", "0", "연재 소설", "2화", "se0001002.qzb"}}},
      {"연재", {{"", "se0001", "001", "0", "연재 소설", "1화", "se0001001.qzb"}}},
      {"대여",
       {{"100000015", "", "01", "9", "열흘 대여", "", "10000001501.kpub"},
        {"100000003", "", "01", "6", "작은 정원", "", "10000000301.epb"}}},
      {"오디오북", {{"100000008", "", "01", "D", "소리 이야기", "1권", "10000000801.baud"}}},
      {"선물함", {}},
  };
  return tabs;
}

testing::StoreSimulatorOptions writeFixture(const std::filesystem::path& folder, std::vector<std::string> faults) {
  Json store;
  store["members"] = Json::array(
      {{{"id", "reader"}, {"password", "reader-pass"}, {"member_num", "1000001"}, {"user_id", "reader"}, {"adult", true}},
       {{"id", "young"}, {"password", "young-pass"}, {"member_num", "1000002"}, {"user_id", "young"}, {"adult", false}}});
  store["files"] = Json::array();
  store["orders"] = Json::array();
  Json tabs = Json::array();
  std::vector<std::string> written;
  for (const auto& [name, products] : catalogue()) {
    Json rows = Json::array();
    for (const auto& product : products) {
      rows.push_back(productRow(product));
      // The row is added before this check, so a repeated product is listed in each of its tabs
      // but stored once: the catalogue's 11 rows give 8 files.
      if (std::find(written.begin(), written.end(), product.file) != written.end()) continue;
      written.push_back(product.file);
      store["files"].push_back(fileRow(product));
      testing::writeFile(folder / "books" / product.file, bookBytes(product.file));
    }
    tabs.push_back({{"tab_name", name}, {"products", rows}});
  }
  store["catalogue"] = {{"tabs", tabs}};
  // This book is in no tab, so the loop above does not write its file; that is done separately
  // below.
  store["sales"] = Json::array({{{"book_num", "100000020"},
                                 {"serial_num", ""},
                                 {"split_num", "01"},
                                 {"file_type", "0"},
                                 {"title", "새로 산 책"},
                                 {"name", ""},
                                 {"author", "루메노 작가"},
                                 {"publisher", "루메노 출판"},
                                 {"free_ticket_use_yn", "Y"},
                                 {"use_able_free_ticket_count", "1"},
                                 {"_file", "books/10000002001.qzb"}}});
  testing::writeFile(folder / "books" / "10000002001.qzb", bookBytes("10000002001.qzb"));
  testing::writeFile(folder / "store.json", store.dump());
  testing::StoreSimulatorOptions options;
  options.fixtures = folder;
  options.tls = true;
  options.faults = std::move(faults);
  return options;
}

}  // namespace

// The length depends on the name too: "10000000101.qzb" has 15 characters, so 20480 + 15 = 20495
// bytes. The name's hash seeds the generator, so the fixture and a test get equal bytes for the
// same name within one run.
std::string bookBytes(const std::string& fileName) {
  std::string bytes(20 * 1024 + fileName.size(), '\0');
  uint32_t state = static_cast<uint32_t>(std::hash<std::string>{}(fileName));
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods;
    // the unsigned state wraps by design.
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// Members are built in the order the class declares them, so home_ and fixture_ must stay ahead of
// simulator_: its initializer writes into the scratch folder.
CatalogueStore::CatalogueStore(std::vector<std::string> faults)
    : simulator_(writeFixture(fixture_.path(), std::move(faults))) {
  applySettings();
}

void CatalogueStore::applySettings() {
  // The variable belongs to the whole process, and the final 1 replaces a value already set.
  setenv("LUMENO_CA_FILE", simulator_.certificateFile().c_str(), 1);
  writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                     RegistryValue::string(utf8ToUtf16(simulator_.host())));
}

// The body runs before the members are destroyed, so the variable is gone before the simulator is.
CatalogueStore::~CatalogueStore() { unsetenv("LUMENO_CA_FILE"); }

bool CatalogueStore::buyNewBook() {
  // The simulator's port answers plain HTTP too.
  httplib::Client client("127.0.0.1", simulator_.port());
  // The member number is the "reader" account's, and the book and split numbers are those of the
  // entry under "sales"; they must change together.
  auto reply = client.Get("/xml/b2c_order_freeticket.asp?member_num=1000001&book_num=100000020&split_num=01");
  // The reply is tested first because it holds no response when the request itself fails. Status
  // 200 alone is not enough: the body must also name an order number.
  return reply && reply->status == 200 && reply->body.find("order_num") != std::string::npos;
}

std::filesystem::path CatalogueStore::documents() const { return documentsFolder(); }

std::u16string buildProgramFolder() { return utf8ToUtf16(FETCHERY_PROGRAM_FOLDER); }

void connectDevice(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\W618", u"DeviceFolders",
                     RegistryValue::string(fromNativePath(folder)));
}

}  // namespace lumeno::fetchery::tests
