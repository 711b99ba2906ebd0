// The order-list tests' store; see order_fixture.h.
#include "order_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "testing/store_simulator.h"

namespace lumeno::shelfapp::testing {

namespace {

using Json = nlohmann::json;

// Every value is a string, numbers and flags included. The defaults describe a bought, single-file
// book of member 1000001 with book_num left empty, so callers overwrite only the fields in which
// their row differs.
Json order(const std::string& item, const std::string& title) {
  Json row = {{"user_num", "1000001"}, {"book_num", ""},      {"series_num", ""},     {"before_series_num", ""},
              {"serial_num", ""},      {"split_num", "01"},   {"file_type", "A"},     {"title", title},
              {"author", "루메노 작가"}, {"publisher", "루메노 출판"}, {"split_name", ""}, {"file_list_url", ""},
              {"order_time", "2026-11-01 10:00:00"}, {"expire_time", ""}, {"file_count", "1"}, {"serialcount", ""},
              {"gift_yn", "N"},        {"service_type", "buy"}, {"download_url", ""},  {"preview_url", ""},
              {"url", ""},             {"reader_type", "L"},  {"adult_yn", "N"},      {"view_yn", "Y"},
              {"error_num", "0"},      {"_member", "1000001"}};
  // The category goes in as a one-element array, so "소장" becomes ["소장"].
  row["_items"] = Json::array({item});
  return row;
}

std::string number(int base, int index) { return std::to_string(base + index); }

}  // namespace

// The folder must already exist and hold no earlier copy: the recursive copy creates only the last
// directory level and throws on a file that is already there.
std::filesystem::path makeOrderFixtures(const std::filesystem::path& folder) {
  const std::filesystem::path store = folder / "store";
  std::filesystem::copy(lumeno::testing::StoreSimulatorProcess::defaultFixtures(), store,
                        std::filesystem::copy_options::recursive);
  Json document;
  std::ifstream(store / "store.json") >> document;
  // The file lists answer for every category.
  for (auto& file : document["files"]) file.erase("_items");

  Json orders = Json::array();
  const std::pair<const char*, const char*> served[] = {
      {"100000001", "0"}, {"100000003", "6"}, {"100000005", "A"}};
  const char* servedTitles[] = {"바람의 노래", "작은 정원", "푸른 바다"};
  // These rows go in first because kSeriesRow counts on them filling positions 0 to 2.
  for (int i = 0; i < 3; ++i) {
    Json row = order("소장", servedTitles[i]);
    row["book_num"] = served[i].first;
    row["file_type"] = served[i].second;
    orders.push_back(row);
  }
  // Lands at position 3, which is kSeriesRow; a row added before it would shift that constant.
  Json series = order("소장", "별의 시리즈");
  series["series_num"] = "200000001";
  series["file_list_url"] = "/xml/shelvane_file_list.asp";
  series["file_count"] = "2";
  series["gift_yn"] = "Y";
  orders.push_back(series);
  const char* searchTitles[] = {"톰&제리의 모험", "100% 순수", "snake_case 연구", "한글날 특집"};
  for (const char* title : searchTitles) {
    Json row = order("소장", title);
    // The array's size before the push serves as the index, so these four get 300000004 to
    // 300000007 and the filler below carries on without a clash.
    row["book_num"] = number(300000000, static_cast<int>(orders.size()));
    orders.push_back(row);
  }
  // Tops the list up to kOwnedCount whatever was added above: 8 rows stand here, so 62 follow.
  while (orders.size() < kOwnedCount) {
    Json row = order("소장", "구매 도서 " + std::to_string(orders.size()));
    row["book_num"] = number(300000000, static_cast<int>(orders.size()));
    // Sizes 14, 21 and so on to 63 match, which gives eight rows an expiry time.
    if (orders.size() % 7 == 0) row["expire_time"] = "2036-11-01 10:00:00";
    orders.push_back(row);
  }
  for (int i = 0; i < kTenYearCount; ++i) {
    Json row = order("10년 소장", "십년 도서 " + std::to_string(i));
    row["book_num"] = number(400000000, i);
    row["service_type"] = "rental_10";
    orders.push_back(row);
  }
  Json serial = order("연재", "루메노 연재");
  serial["serial_num"] = "se0001";
  serial["file_type"] = "0";
  serial["serialcount"] = "3";
  serial["file_list_url"] = "/xml/shelvane_file_list.asp";
  serial["file_count"] = "3";
  orders.push_back(serial);
  // Starts at 1 because the serial above is already one of the 30. Titles are all the same here;
  // serial_num and split_name tell the rows apart.
  for (int i = 1; i < kWebNovelCount; ++i) {
    Json row = order("연재", "연재 소설");
    row["serial_num"] = "se" + number(5000, i);
    row["split_num"] = "001";
    row["file_type"] = "0";
    row["serialcount"] = std::to_string(i);
    row["split_name"] = "제" + std::to_string(i) + "화";
    orders.push_back(row);
  }
  document["orders"] = orders;
  // The temporary stream closes at the end of this statement, so the file is written out before
  // the path is returned.
  std::ofstream(store / "store.json") << document.dump(1);
  return store;
}

}  // namespace lumeno::shelfapp::testing
