// The catalogue services of the bulk downloader's client: log-in, the tab
// list, each tab's product list and the download reply (the book-file
// information service, which the tab list points at).
//
// Fixture fields: "members" (as for the shelf) and "catalogue": {"tabs":
// [{"tab_name", "products": [product rows]}]}.  A tab's product list is
// /xml/fetchery_product_list.asp?tab=<index>; it needs a known member_num.
#include "store_queries.h"

namespace lumeno::storesim {
namespace {

const Json& tabsOf(const Json& document) {
  static const Json empty = Json::object();
  const auto found = document.find("catalogue");
  return rowsOf(found != document.end() ? *found : empty, "tabs");
}

Reply login(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const Json* member = memberByLogin(document, request.param("id"), request.param("password"));
    if (!member || request.param("site") != "Vantiro")
      return xmlReply(errorRow("-201", "아이디 또는 비밀번호가 일치하지 않습니다."));
    Json row;
    row["member_num"] = member->value("member_num", "");
    row["adult_yn"] = member->value("adult", false) ? "TRUE" : "FALSE";
    row["error_num"] = "0";
    return xmlReply(rootRows({row}));
  });
}

Reply tabList(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    std::string body(kXmlDeclaration);
    body += "<url>";
    size_t index = 0;
    for (const auto& tab : tabsOf(document)) {
      Json row;
      row["tab_name"] = tab.value("tab_name", "");
      row["url"] = request.baseUrl + "/xml/fetchery_product_list.asp?tab=" + std::to_string(index++);
      row["download_url"] = request.baseUrl + "/download/certificate.asp";
      row["error_num"] = "0";
      body += "<row" + attributesOf(row) + "/>";
    }
    body += "</url>";
    return xmlReply(body);
  });
}

Reply productList(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    if (!StoreState::findMember(document, request.param("member_num")))
      return xmlReply(errorRow("-101", "회원 정보가 없습니다."));
    const Json& tabs = tabsOf(document);
    size_t index = tabs.size();
    try {
      index = std::stoul(request.param("tab"));
    } catch (const std::exception&) {
    }
    if (index >= tabs.size()) return xmlReply(errorRow("-102", "없는 탭입니다."));
    std::vector<Json> rows;
    for (const auto& product : rowsOf(tabs[index], "products")) {
      Json row = product;
      if (!row.contains("error_num")) row["error_num"] = "0";
      rows.push_back(std::move(row));
    }
    return xmlReply(rootRows(rows));
  });
}

}  // namespace

void addCatalogueRoutes(RouteTable& table) {
  table.add({"catalogue.login", "POST", "/xml/member_login2\\.asp", ErrorForm::RootRow, login});
  table.add({"catalogue.tab_list", "GET", "/xml/fetchery_tab_list\\.xml", ErrorForm::RootRow, tabList});
  table.add({"catalogue.product_list", "GET", "/xml/fetchery_product_list\\.asp", ErrorForm::RootRow, productList});
}

}  // namespace lumeno::storesim
