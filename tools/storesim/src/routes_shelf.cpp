// The shelf's store services: log-in, the library and file lists, series
// lists, the automatic free books, the book-file information service, the
// book files themselves and the cover images.
//
// Fixture fields: "members" (id, password, member_num, name, user_id,
// adult), "orders" (library-list rows; "_member" owner, "_items" the
// `item` values that list them: the shelf's "소장", "구매", "10년 소장", ""
// and "대여", "연재", and the fixture's own "all" and "rental"), "files" (file-list rows; "_member",
// "_items", "_file" the book file under books/), "series" (series_num,
// name, books: rows of book_num, split_num, split_name, series_count),
// "free_books" (rows; "_file").
#include <algorithm>

#include "package_addresses.h"
#include "store_queries.h"

namespace lumeno::storesim {
namespace {

// A list parameter that is not sent lists every row; one that is sent,
// even empty (the shelf's rental list asks for item ""), lists the rows
// filed under that value.
bool listedUnder(const Json& row, const RouteRequest& request, std::string_view parameter) {
  if (!request.hasParam(parameter) || !row.contains("_items")) return true;
  const std::string item = request.param(parameter);
  for (const auto& listed : row["_items"]) {
    if (jsonText(listed) == item) return true;
  }
  return false;
}

bool titleHolds(const Json& row, std::string_view search) {
  return search.empty() || row.value("title", "").find(search) != std::string::npos;
}

long numberParam(const RouteRequest& request, std::string_view name) {
  try {
    return std::stol(request.param(name));
  } catch (const std::exception&) {
    return 0;
  }
}

Reply login(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const Json* member = memberByLogin(document, request.param("id"), request.param("password"));
    if (!member) return xmlReply(errorRow("-201", "아이디 또는 비밀번호가 일치하지 않습니다."));
    Json row;
    row["member_num"] = member->value("member_num", "");
    row["name"] = member->value("name", "");
    row["user_id"] = member->value("user_id", "");
    row["error_num"] = "0";
    row["adult_yn"] = member->value("adult", false) ? "True" : "False";
    return xmlReply(rootRows({row}));
  });
}

Reply libraryList(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const std::string member = request.param("member_num");
    if (!StoreState::findMember(document, member)) return xmlReply(errorRow("-101", "회원 정보가 없습니다."));
    std::vector<Json> rows;
    for (const auto& row : rowsOf(document, "orders")) {
      if (row.value("_member", "") == member && listedUnder(row, request, "item") &&
          listedUnder(row, request, "item2") && titleHolds(row, request.param("search")))
        rows.push_back(row);
    }
    const long total = long(rows.size());
    // start_num and end_num count rows from 1, both included.
    const long first = std::max(1L, numberParam(request, "start_num"));
    const long last = numberParam(request, "end_num") > 0 ? std::min(total, numberParam(request, "end_num")) : total;
    std::vector<Json> page;
    for (long index = first; index <= last; ++index) page.push_back(rows[size_t(index - 1)]);
    // The first row of every list reply carries the count, so one request
    // serves both the count and the page.
    if (page.empty()) page.push_back(Json::object());
    page.front()["list_count"] = std::to_string(total);
    if (!page.front().contains("error_num")) page.front()["error_num"] = "0";
    return xmlReply(rootRows(page));
  });
}

Reply fileList(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const std::string member = request.param("member_num");
    if (!StoreState::findMember(document, member)) return xmlReply(errorRow("-101", "회원 정보가 없습니다."));
    std::string key = "serial_num";
    if (!request.hasParam(key)) key = request.hasParam("series_num") ? "series_num" : "book_num";
    const std::string number = request.param(key);
    std::vector<Json> rows;
    for (const auto& row : rowsOf(document, "files")) {
      if (row.value("_member", "") == member && !number.empty() && row.value(key, "") == number &&
          listedUnder(row, request, "item"))
        rows.push_back(row);
    }
    if (!rows.empty()) rows.front()["list_count"] = std::to_string(rows.size());
    return xmlReply(rootRows(rows));
  });
}

const Json* findSeries(const Json& document, std::string_view seriesNumber) {
  for (const auto& series : rowsOf(document, "series")) {
    if (series.value("series_num", "") == seriesNumber) return &series;
  }
  return nullptr;
}

Reply seriesBookList(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const Json* series = findSeries(document, request.param("series_num"));
    if (!series) return xmlReply(errorRow("-301", "시리즈 정보가 없습니다."));
    std::vector<Json> rows;
    for (const auto& book : rowsOf(*series, "books")) {
      Json row;
      row["name"] = series->value("name", "");
      for (const auto& [name, value] : book.items()) row[name] = value;
      row["error_num"] = "0";
      rows.push_back(std::move(row));
    }
    return xmlReply(rootRows(rows));
  });
}

Reply seriesOfBook(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const std::string book = request.param("book_num");
    for (const auto& series : rowsOf(document, "series")) {
      for (const auto& entry : rowsOf(series, "books")) {
        if (!book.empty() && entry.value("book_num", "") == book) {
          Json row;
          row["series_num"] = series.value("series_num", "");
          row["error_num"] = "0";
          return xmlReply(rootRows({row}));
        }
      }
    }
    Json row;
    row["series_num"] = "";
    row["error_num"] = "0";
    return xmlReply(rootRows({row}));
  });
}

Reply autoFreeList(const RouteRequest&, StoreState& state) {
  return state.with([&](const Json& document) {
    std::vector<Json> rows;
    for (const auto& row : rowsOf(document, "free_books")) {
      Json sent = row;
      if (!sent.contains("error_num")) sent["error_num"] = "0";
      rows.push_back(std::move(sent));
    }
    return xmlReply(rootRows(rows));
  });
}

}  // namespace

// The book-file information service; the catalogue's download reply is the
// same service, so it lives here once.
Reply bookFileInformation(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const std::string member = request.param("user_num");
    const Json* owner = StoreState::findMember(document, member);
    const Json* file = owner ? findBookFile(document, request.param("booknum"), member) : nullptr;
    if (!file) return xmlReply(downloadInfoReply("", "-2", "구매 정보가 없습니다.", ""));
    return xmlReply(downloadInfoReply(bookFileUrl(request, *file), "0", "", owner->value("user_id", "")));
  });
}

void addShelfRoutes(RouteTable& table) {
  table.add({"shelf.login", "POST", "/xml/shelvane_login\\.asp", ErrorForm::RootRow, login});
  table.add({"shelf.list", "GET", "/xml/shelvane_list\\.asp", ErrorForm::RootRow, libraryList});
  table.add({"shelf.file_list", "GET", "/xml/shelvane_file_list\\.asp", ErrorForm::RootRow, fileList});
  table.add(
      {"shelf.series_book_list", "GET", "/xml/shelvane_series_book_list\\.asp", ErrorForm::RootRow, seriesBookList});
  table.add({"shelf.series_val", "GET", "/xml/shelvane_series_val\\.asp", ErrorForm::RootRow, seriesOfBook});
  table.add({"shelf.auto_free_list", "POST", "/xml/xml_auto_free_list\\.asp", ErrorForm::RootRow, autoFreeList});
  table.add({"shelf.certificate", "GET", "/download/certificate\\.asp", ErrorForm::Lumeno, bookFileInformation});
  table.add({"shelf.certificate_serial", "GET", "/download/certificate_serial\\.asp", ErrorForm::Lumeno,
             bookFileInformation});
  table.add(
      {"shelf.book_file", "GET", "/files/([^/]+)", ErrorForm::None, [](const RouteRequest& request, StoreState& state) {
         const auto file = state.fixtureFile("books", request.match(1));
         if (!file) return notFoundReply();
         if (auto filled = packageWithServerAddress(*file, request.baseUrl)) {
           Reply reply = fileReply({});
           reply.body = std::move(*filled);
           return reply;
         }
         return fileReply(*file);
       }});
  // Covers: serial covers at /150/<serial>.jpg, book covers at
  // /150/<first four digits>/<book number>.jpg; both from covers/.
  table.add({"shelf.cover", "GET", "/150/(?:[^/]+/)?([^/]+\\.jpg)", ErrorForm::None,
             [](const RouteRequest& request, StoreState& state) {
               const auto file = state.fixtureFile("covers", request.match(1));
               return file ? fileReply(*file, "image/jpeg") : notFoundReply();
             }});
}

}  // namespace lumeno::storesim
