// The note-synchronisation tests' fixture; see sync_fixture.h.
#include "shelvane_testing/sync_fixture.h"

#include <cstdlib>
#include <thread>

#include "db/vantiro_registry.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/state_wait.h"
#include "webbit/webbit.h"
#include "xmldom/xml_node.h"

namespace shelvane_tests {

// Sets up one note-synchronisation test and reads its outcome from both sides. Members are built
// in declared order: the home exists before SimulatedStore writes the registry in it, and the
// simulator is running before the SyncTest constructor turns synchronisation on and creates the
// library. Tables from open stay in opened_ until release or the destructor gives them back.
// storeNotes asks the simulator over the network, requests and answeredRequests read its log, and
// rows and allUploaded read the local library.
ShelvaneReadInfo makeNote(int32_t type, int32_t start, int32_t end, std::u16string_view text, std::u16string_view memo,
                          int32_t color) {
  ShelvaneReadInfo note{};
  note.info_type = type;
  // The time follows the start, so notes at different starts differ in time too: a start of 500
  // gives 1790000500.
  note.mark_time = 1790000000 + start;
  lumeno::copyTruncated(note.content, u"OEBPS/chapter3.xhtml");
  note.mark_position = start;
  note.mark_position_end = end;
  lumeno::copyTruncated(note.mark_progress, u"37.5");
  lumeno::copyTruncated(note.mark_string, text);
  note.color = color;
  lumeno::copyTruncated(note.memo, memo);
  return note;
}

bool eventually(const std::function<bool()>& done) {
  return lumeno::testing::waitForState(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
}

namespace {

lumeno::testing::StoreSimulatorOptions overTls() {
  lumeno::testing::StoreSimulatorOptions options;
  options.tls = true;
  return options;
}

}  // namespace

SimulatedStore::SimulatedStore() : process(overTls()) {
  // The path comes from the running process, and the last argument replaces a value already set.
  setenv("LUMENO_CA_FILE", process.certificateFile().c_str(), 1);
  // The store's services and its cover servers.
  for (const char16_t* name : {u"XmlHost", u"BookImageHost", u"SerialImageHost"}) {
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", name,
                               lumeno::RegistryValue::string(lumeno::utf8ToUtf16(process.host())));
  }
}

SimulatedStore::~SimulatedStore() { unsetenv("LUMENO_CA_FILE"); }

SyncTest::SyncTest() {
  VantiroRegistry::create()->setUserInfoSync(true);
  library = Shelvane::create();
}

SyncTest::~SyncTest() {
  // The members are destroyed only after this body, so the library and the simulator are still
  // there while the tables are released.
  for (Shelvane_Tag* table : opened_) table->release(table);
  // What released objects still send goes no further than the test: its
  // store and its library end with it.
  Shelvane_endCloseUploads(0);
}

Shelvane_Tag* SyncTest::open() {
  Shelvane_Tag* table = Shelvane_new();
  EXPECT_NE(table, nullptr);
  table->setMemberNum(table, kMember);
  opened_.push_back(table);
  return table;
}

void SyncTest::release(Shelvane_Tag*& table) {
  // Taken off the list before its release, or the destructor would release it a second time; the
  // reference then lets the caller's own pointer be cleared.
  std::erase(opened_, table);
  table->release(table);
  table = nullptr;
}

std::vector<StoreNote> SyncTest::storeNotes(std::u16string_view bookNum) {
  // Asked through the store's own list service, as another device would.
  const std::u16string url = store.url16("/xml/member_book_file_list.asp");
  QuvoWebbitHandle* handle = QuvoWebbit_new(url.c_str(), u"UTF-8", 0);
  // A view need not end in a terminator, so the parameter is taken from a named copy.
  const std::u16string book(bookNum);
  QuvoWebbit_setParam(handle, u"member_num", kMember);
  QuvoWebbit_setParam(handle, u"book_num", book.c_str());
  QuvoWebbit_setParam(handle, u"split_num", kSplit);
  QuvoWebbit_setParam(handle, u"file_type", kType);
  std::u16string text;
  if (QuvoWebbit_connect(handle)) {
    // One unit more than the response size leaves room for a terminator: 120 gives a buffer of
    // 121. When the connection fails, text stays empty and is parsed as such.
    text.resize(size_t(QuvoWebbit_getResponseSize(handle)) + 1);
    QuvoWebbit_getResponse(handle, text.data(), uint32_t(text.size()));
  }
  QuvoWebbit_free(&handle);
  std::vector<StoreNote> notes;
  const lumeno::XmlNode root = lumeno::XmlNode::parse(text.c_str(), u"root");
  int32_t position = 0;
  // Both calls share position, which carries the search on from the row just found; an empty node
  // ends the loop.
  for (auto row = root.findChild(u"row", &position); !row.isEmpty(); row = root.findChild(u"row", &position)) {
    StoreNote note;
    for (int32_t i = 0; i < row.attributeCount(); ++i) {
      const lumeno::XmlAttributeView attribute = row.attributeAt(i);
      // Every value is kept as a JSON string, numbers included, so tests compare with text; a null
      // value becomes an empty string and its name is still present.
      note[lumeno::utf16ToUtf8(attribute.name)] = lumeno::utf16ToUtf8(attribute.value ? attribute.value : u"");
    }
    notes.push_back(note);
  }
  return notes;
}

std::vector<nlohmann::json> SyncTest::requests(std::string_view route) const {
  std::vector<nlohmann::json> found;
  for (const auto& line : store.logLines()) {
    // With exceptions turned off, a line that does not parse comes back discarded and is skipped.
    auto entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_discarded() && entry.value("route", "") == route) found.push_back(entry);
  }
  return found;
}

size_t SyncTest::answeredRequests(std::string_view route) const {
  size_t answered = 0;
  for (const auto& entry : requests(route)) {
    // A 200 reply with a fault logged against it does not count.
    if (entry.value("status", 0) == 200 && entry["faults"].empty()) ++answered;
  }
  return answered;
}

DTOListPtr<ReadInfoDTO> SyncTest::rows(std::u16string_view bookNum) {
  return library->selectAllReadInfoByBookFile(bookNum, kSplit, kType);
}

bool SyncTest::allUploaded(std::u16string_view bookNum, size_t expectedRows) {
  auto all = rows(bookNum);
  // A null list fails even when no rows are expected, and the size check keeps an empty list from
  // passing the loop below unexamined.
  if (!all || all->size() != expectedRows) return false;
  for (const auto& row : *all) {
    if (row->getUploadedYn() != u"Y" || row->getUploadId() == 0) return false;
  }
  return true;
}

}  // namespace shelvane_tests
