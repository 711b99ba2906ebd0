// The store tests' series; see series_on_sale.h.
#include "store_testing/series_on_sale.h"

#include <fstream>

#include "shelvane/shelvane.h"
#include "store/store_order_protocol.h"
#include "testing/store_simulator.h"

namespace Qorin::testing {

namespace fs = std::filesystem;

fs::path FixturesWithSecondVolume(const fs::path& folder, const std::function<void(nlohmann::json&)>& change,
                                  SecondVolume owned) {
  const fs::path source = lumeno::testing::StoreSimulatorProcess::defaultFixtures();
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(source)) {
    // store.json must not be linked: the write at the end would go through the link and change the
    // source fixture.
    if (entry.path().filename() != "store.json")
      fs::create_directory_symlink(entry.path(), folder / entry.path().filename());
  }
  nlohmann::json document = nlohmann::json::parse(std::ifstream(source / "store.json"));
  auto& files = document["files"];
  // `erase` answers the row after the removed one, so the loop steps forward itself only past a
  // row it keeps. For an owned volume the condition is false at once and the file rows stay.
  for (auto row = files.begin(); row != files.end() && owned == SecondVolume::NotOwned;)
    row = row->value("book_num", "") == "100000012" ? files.erase(row) : row + 1;
  for (auto& sale : document["sales"]) {
    if (sale.value("book_num", "") != "100000012") continue;
    for (const char* flag : {"sell_yn", "sell_able_yn", "own_able_yn", "rental_able_yn", "long_term_rental_able_yn",
                             "free_ticket_use_yn"})
      sale[flag] = "N";
    sale["use_able_free_ticket_count"] = "0";
    // Runs after the closing above, so what the test sets wins: with `own_able_yn` set to "Y",
    // owning is the one way left open.
    change(sale);
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // path is returned.
  std::ofstream(folder / "store.json") << document.dump();
  return folder;
}

namespace {

void registerVolume(std::u16string_view bookNum, std::u16string_view split, std::u16string_view path, int32_t place,
                    int32_t serviceType) {
  ShelvaneBookInfo record{};
  record.service_type = serviceType;
  SetRecordText(record.user_num, u"1000001");
  SetRecordText(record.book_num, bookNum);
  SetRecordText(record.split_num, split);
  SetRecordText(record.file_type, u"A");
  SetRecordText(record.series_num, u"200000001");
  SetRecordText(record.file_name, path);
  SetRecordText(record.title, u"두 권 이야기");
  // The volume's place in the series travels in `series_count`: 1 for the first volume, 2 for the
  // second.
  record.series_count = place;
  if (Shelvane_Tag* table = Shelvane_new()) {
    table->registerDownload(table, &record);
    table->release(table);
  }
}

}  // namespace

std::u16string RegisterSeriesVolume(std::u16string_view bookFolder, std::u16string_view bookNum,
                                    std::u16string_view split, std::u16string_view name, int32_t place,
                                    int32_t serviceType) {
  const std::u16string path = std::u16string(bookFolder) + u"/" + std::u16string(name);
  // `bookFolder` must already exist, since opening a stream creates no folders.
  std::ofstream(fs::path(path)) << "book";
  registerVolume(bookNum, split, path, place, serviceType);
  return path;
}

void ListSeriesVolumeWithoutFile(std::u16string_view bookNum, std::u16string_view split, int32_t place) {
  registerVolume(bookNum, split, u"", place, 1);
}

}  // namespace Qorin::testing
