// What the link handler asks the store: the store item behind a link of a
// store page, and the book-file information behind an item.
//
// Fixture fields: "files" and "free_books" (the item and its book file).
// Links carry no member, so any member's copy of an item answers.
#include "store_queries.h"

namespace lumeno::storesim {
namespace {

Reply storeItem(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const std::string book = request.param("book_num"), serial = request.param("serial_num");
    const std::string split = request.param("split_num");
    Json row;
    row["url"] = "";
    for (const char* list : {"files", "free_books"}) {
      for (const auto& file : rowsOf(document, list)) {
        const bool item = serial.empty() ? !book.empty() && file.value("book_num", "") == book
                                         : file.value("serial_num", "") == serial;
        if (!item || (!split.empty() && file.value("split_num", "") != split) || !row["url"].get<std::string>().empty())
          continue;
        row["url"] = request.baseUrl + "/link/bookinfo.asp";
        for (const char* key : {"book_num", "serial_num", "split_num", "file_type", "preview_url"})
          row[key] = file.value(key, "");
      }
    }
    if (row["url"] == "") {
      for (const char* key : {"book_num", "serial_num", "split_num", "file_type", "preview_url"}) row[key] = "";
    }
    return xmlReply(rootRows({row}));
  });
}

Reply bookInformation(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const Json* file = findBookFile(document, request.param("booknum"), "");
    if (!file) return xmlReply(downloadInfoReply("", "-2", "구매 정보가 없습니다.", ""));
    return xmlReply(downloadInfoReply(bookFileUrl(request, *file), "0", "", ""));
  });
}

}  // namespace

void addLinkRoutes(RouteTable& table) {
  table.add({"link.store_item", "GET", "/link/item\\.asp", ErrorForm::RootRow, storeItem});
  table.add({"link.book_info", "GET", "/link/bookinfo\\.asp", ErrorForm::Lumeno, bookInformation});
}

}  // namespace lumeno::storesim
