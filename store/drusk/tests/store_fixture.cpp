// The catalogue fixture written for each test's simulator.
#include "store_fixture.h"

#include <cstdlib>

#include "platform/registry.h"
#include "platform/text.h"

namespace lumeno::drusk::tests {
namespace {

// Writes a store.json and two book files into a folder, starts the store simulator on them and
// points the client's settings at it. Products are listed in the catalogue, while files sit in
// separate rows that name an owner, so a book can be offered without being owned. CatalogueStore
// depends on its member order: the folder is filled before the simulator starts, and the simulator
// supplies the certificate and host that the settings need.
std::string repeated(std::string_view piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The pieces go into the JSON unescaped, so they must hold no quotes or backslashes, and extra
// must begin with a comma when it is not empty.
std::string productRow(std::string_view bookNum, std::string_view serialNum, std::string_view splitNum,
                       std::string_view fileType, std::string_view title, std::string_view extra) {
  return "{\"book_num\":\"" + std::string(bookNum) + "\",\"serial_num\":\"" + std::string(serialNum) +
         "\",\"split_num\":\"" + std::string(splitNum) + "\",\"file_type\":\"" + std::string(fileType) +
         "\",\"title\":\"" + std::string(title) + "\"" + std::string(extra) + "}";
}

std::string fileRow(std::string_view bookNum, std::string_view serialNum, std::string_view splitNum,
                    std::string_view fileType, std::string_view file) {
  return "{\"book_num\":\"" + std::string(bookNum) + "\",\"serial_num\":\"" + std::string(serialNum) +
         "\",\"split_num\":\"" + std::string(splitNum) + "\",\"file_type\":\"" + std::string(fileType) +
         "\",\"_member\":\"1000001\",\"_file\":\"books/" + std::string(file) + "\"}";
}

testing::StoreSimulatorOptions writeFixture(const std::filesystem::path& folder, std::vector<std::string> faults,
                                            size_t firstBookSize) {
  const std::string catalogue =
      "{\"tabs\":["
      "{\"tab_name\":\"전체\",\"products\":[" +
      productRow("100000001", "", "01", "0", "바람의 노래",
                 ",\"author\":\"루메노 작가\",\"publisher\":\"루메노 출판\",\"order_time\":\"2026-11-01T10:00:00\"") +
      "," +
      productRow("100000002", "", "01", "B", repeated("가", 100),
                 ",\"author\":\"" + repeated("나", 120) + "\",\"publisher\":\"" + repeated("다", 120) +
                     "\",\"subtitle\":\"" + repeated("라", 50) + "\"") +
      "]},"
      "{\"tab_name\":\"연재\",\"products\":[" +
      productRow("", "se0001", "001", "9", "연재 이야기", ",\"name\":\"첫 화\",\"SerialCount\":\"3화\"") + "," +
      productRow("", "se0001", "002", "9", "연재 이야기", ",\"name\":\"둘째 화\",\"SerialCount\":\"3화\"") +
      "]},"
      "{\"tab_name\":\"빈 탭\",\"products\":[]}]}";
  // Both file rows belong to member 1000001. Product 100000002 and the second episode have no file
  // row, so they are listed but not owned.
  const std::string store =
      "{\"members\":["
      "{\"id\":\"reader\",\"password\":\"reader-pass\",\"member_num\":\"1000001\",\"user_id\":\"reader\",\"adult\":true},"
      "{\"id\":\"young\",\"password\":\"young-pass\",\"member_num\":\"1000002\",\"user_id\":\"young\",\"adult\":false}],"
      "\"files\":[" +
      fileRow("100000001", "", "01", "0", "100000001010.qzb") + "," +
      fileRow("", "se0001", "001", "9", "se00010019.qzb") + "],"
      "\"catalogue\":" +
      catalogue + "}";
  testing::writeFile(folder / "store.json", store);
  // The name must match the _file value in the row above: book 100000001, split 01 and type 0 give
  // 100000001010.
  testing::writeFile(folder / "books" / "100000001010.qzb", bookBytes(firstBookSize, 'a'));
  testing::writeFile(folder / "books" / "se00010019.qzb", bookBytes(kEpisodeSize, 's'));
  testing::StoreSimulatorOptions options;
  options.fixtures = folder;
  options.tls = true;
  options.faults = std::move(faults);
  return options;
}

}  // namespace

// Must stay in step with the 100 and 120 repeats in the catalogue, where a piece is one character
// but several UTF-8 bytes.
std::u16string longTitle() { return std::u16string(100, u'가'); }
std::u16string longAuthor() { return std::u16string(120, u'나'); }

std::string bookBytes(size_t size, char seed) {
  std::string bytes(size, '\0');
  // The same size and seed give the same bytes again, so a test can rebuild the expected file. The
  // unsigned arithmetic wraps at 32 bits, and the top byte of each state is used.
  uint32_t state = static_cast<unsigned char>(seed) * 2654435761u + 1;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

StoreSettings::StoreSettings(const std::filesystem::path& certificate, const std::string& host) {
  setenv("LUMENO_CA_FILE", certificate.c_str(), 1);
  // home_ is constructed before this body runs, so the value lands in the temporary HOME.
  writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                     RegistryValue::string(utf8ToUtf16(host)));
}

StoreSettings::~StoreSettings() { unsetenv("LUMENO_CA_FILE"); }

CatalogueStore::CatalogueStore(std::vector<std::string> faults, size_t firstBookSize)
    : simulator_(writeFixture(fixture_.path(), std::move(faults), firstBookSize)),
      settings_(simulator_.certificateFile(), simulator_.host()) {}

CannedStore::CannedStore()
    : certificate_(testing::makeTestCertificate(certificates_.path())),
      server_(std::make_unique<testing::LoopbackServer>(certificate_)) {}

void CannedStore::start() {
  server_->start();
  // The port is known once the server has started, so the settings are made here and not in the
  // constructor.
  settings_ = std::make_unique<StoreSettings>(certificate_.certificateFile, "127.0.0.1:" + std::to_string(server_->port()));
}

}  // namespace lumeno::drusk::tests
