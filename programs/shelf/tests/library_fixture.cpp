// The generated store library; see library_fixture.h.
#include "library_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "testing/store_simulator.h"

namespace lumeno::shelfapp::testing {

// Builds a store folder for tests by linking the default fixtures into it and writing an enlarged
// copy of their order list. Existing orders of member 1000001 are counted first, then rows cloned
// from the first order are added until the count reaches the total; a total already met adds none.
// The returned counts are kept in step with the rows written.
GeneratedLibrary makeLibraryFixture(const std::filesystem::path& folder, int total) {
  const std::filesystem::path source = lumeno::testing::StoreSimulatorProcess::defaultFixtures();
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    // Were this linked too, the write at the end would follow the link and overwrite the source
    // fixture.
    if (entry.path().filename() == "store.json") continue;
    std::filesystem::create_directory_symlink(entry.path(), folder / entry.path().filename());
  }
  nlohmann::json store;
  std::ifstream(source / "store.json") >> store;
  // The serial's episodes carry their numbers, so episode orders show.
  for (auto& file : store["files"])
    if (file.value("serial_num", "") == "se0001") file["serialcount"] = std::to_string(std::stoi(file.value("split_num", "0")));
  auto& orders = store["orders"];
  GeneratedLibrary made;
  for (const auto& order : orders) {
    if (order.value("_member", "") != "1000001") continue;
    ++made.books;
    if (order.value("adult_yn", "") == "Y") ++made.adultBooks;
  }
  // A copy, since push_back may move the array's elements.
  const nlohmann::json pattern = orders.at(0);
  const char* fileTypes[] = {"0", "1", "6", "9", "A", "B", "D"};
  const char* services[] = {"buy", "rental", "rental_10", "buy"};
  const char* authors[] = {"가람 작가", "Brown", "나래 작가", "O'Neil"};
  for (int i = 0; made.books < total; ++i, ++made.books) {
    nlohmann::json row = pattern;
    row["book_num"] = std::to_string(300000000 + i);
    row["file_type"] = fileTypes[i % 7];
    row["service_type"] = services[i % 4];
    row["author"] = authors[i % 4];
    row["publisher"] = std::string("출판사 ") + char('A' + i % 5);
    // Days run 01 to 28, valid in every month: i = 8 gives "09", i = 9 gives "10", i = 28 starts
    // again at "01".
    row["order_time"] = "2026-10-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + " 09:00:00";
    row["expire_time"] = std::string(services[i % 4]).starts_with("rental") ? "2030-01-01 00:00:00" : "";
    row["view_yn"] = "N";
    std::string title = "책 " + std::to_string(1000 + i);
    if (i % 20 == 3) {
      title = "It's 봄날 " + std::to_string(i);
      ++made.apostropheTitles;
    }
    if (i == 7) title = "100% 진심";
    // Row 11 would otherwise be "buy" (11 % 4 = 3) with no expiry. Neither 7 nor 11 is 3 modulo
    // 20, so no counted apostrophe title is replaced.
    if (i == 11) {
      title = "지난 대여";
      row["service_type"] = "rental";
      row["expire_time"] = "2020-01-01 00:00:00";
    }
    row["title"] = title;
    row["adult_yn"] = i % 10 == 5 ? "Y" : "N";
    if (i % 10 == 5) ++made.adultBooks;
    orders.push_back(row);
  }
  // The temporary stream closes with this statement, so the file is flushed before the caller
  // reads it.
  std::ofstream(folder / "store.json") << store.dump();
  return made;
}

}  // namespace lumeno::shelfapp::testing
