// The reader's sale and order services: the sale record of the next or
// previous volume, the member's coupons and their discounts, the cart, the
// free-ticket order, the paid order and the purchase-password check.  An
// order that goes through adds the volume to the member's library for the
// rest of the run, so the book-file information service then answers it,
// and puts it first in the catalogue's first tab, as the store lists the
// newest purchase first.
//
// Fixture fields: "sales": one object per volume on sale, its members the
// order-next reply's elements in reply order (serial_num or book_num,
// split_num, series_num, prices, flags, …; "_file" the book file a
// purchase delivers); "coupons": rows of "_member", member_coupon_num, name
// and discount; "members" (password for the checks, user_id and name).
#include <algorithm>
#include <ctime>

#include "store_queries.h"

namespace lumeno::storesim {
namespace {

long numberOf(std::string_view text) {
  try {
    return std::stol(std::string(text));
  } catch (const std::exception&) {
    return 0;
  }
}

// The order replies carry their values as child elements of root.
std::string elementReply(const std::vector<std::pair<std::string, std::string>>& elements,
                         std::string_view extra = {}) {
  std::string body(kXmlDeclaration);
  body += "<root>";
  for (const auto& [name, text] : elements) body += textElement(name, text);
  body += extra;
  body += "</root>";
  return body;
}

Reply orderError(std::string_view number, std::string_view message) {
  return xmlReply(elementReply({{"error_num", std::string(number)}, {"error_message", std::string(message)}}));
}

// The sales of the same serial, series or book as the request names.
std::vector<const Json*> salesOfGroup(const Json& document, const RouteRequest& request) {
  std::string key = "serial_num";
  std::string number = request.param(key);
  if (number.empty()) {
    key = request.param("series_num").empty() ? "book_num" : "series_num";
    number = request.param(key);
  }
  std::vector<const Json*> sales;
  for (const auto& sale : rowsOf(document, "sales")) {
    if (!number.empty() && sale.value(key, "") == number) sales.push_back(&sale);
  }
  std::sort(sales.begin(), sales.end(), [](const Json* a, const Json* b) {
    return numberOf(a->value("split_num", "")) < numberOf(b->value("split_num", ""));
  });
  return sales;
}

// The sale of exactly the volume the request names.
Json* saleOf(Json& document, std::string_view serial, std::string_view book, std::string_view split) {
  if (!document.contains("sales")) return nullptr;
  for (auto& sale : document["sales"]) {
    const bool item =
        serial.empty() ? sale.value("book_num", "") == book && !book.empty() : sale.value("serial_num", "") == serial;
    if (item && (split.empty() || sale.value("split_num", "") == split)) return &sale;
  }
  return nullptr;
}

std::string timeText(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// Puts the bought volume into the member's library: a file row (what the
// file lists and the book-file information answer) and, for a volume of a
// group not yet owned, a library row.
void listFirstInCatalogue(Json& document, const Json& row, const Json& sale) {
  auto catalogue = document.find("catalogue");
  if (catalogue == document.end() || !catalogue->contains("tabs") || (*catalogue)["tabs"].empty()) return;
  Json product;
  for (const char* key : {"book_num", "serial_num", "split_num", "file_type", "title", "author", "publisher"})
    product[key] = row.value(key, "");
  product["subtitle"] = "";
  product["name"] = sale.value("name", "");
  product["SerialCount"] = "";
  product["order_time"] = row.value("order_time", "");
  auto& products = (*catalogue)["tabs"][0]["products"];
  if (!products.is_array()) products = Json::array();
  products.insert(products.begin(), std::move(product));
}

std::string deliver(Json& document, const Json& member, const Json& sale, std::string_view serviceType,
                    const std::string& orderNumber) {
  const std::time_t now = std::time(nullptr);
  std::string expiry;
  if (serviceType != "buy") expiry = timeText(now + 86400L * std::max(1L, numberOf(sale.value("rental_term", "7"))));
  Json row;
  row["user_num"] = member.value("member_num", "");
  for (const char* key :
       {"book_num", "series_num", "serial_num", "split_num", "file_type", "title", "author", "publisher"})
    row[key] = sale.value(key, "");
  row["split_name"] = sale.value("_split_name", "");
  row["order_time"] = timeText(now);
  row["expire_time"] = expiry;
  row["service_type"] = std::string(serviceType);
  row["adult_yn"] = "N";
  row["view_yn"] = "Y";
  row["error_num"] = "0";
  row["_member"] = member.value("member_num", "");
  row["_items"] = Json::array({"all"});
  row["_file"] = sale.value("_file", "");
  row["_order"] = orderNumber;
  if (!document.contains("files")) document["files"] = Json::array();
  document["files"].push_back(row);

  const std::string group =
      itemNumber(row) == row.value("book_num", "") ? row.value("series_num", "") : itemNumber(row);
  bool listed = false;
  for (auto& order : document["orders"]) {
    if (order.value("_member", "") != row["_member"]) continue;
    const bool sameGroup =
        !group.empty() && (order.value("serial_num", "") == group || order.value("series_num", "") == group);
    if (sameGroup || (group.empty() && order.value("book_num", "") == row.value("book_num", ""))) {
      order["file_count"] = std::to_string(numberOf(order.value("file_count", "0")) + 1);
      listed = true;
    }
  }
  if (!listed) {
    Json order = row;
    order.erase("_file");
    order["file_count"] = "1";
    document["orders"].push_back(std::move(order));
  }
  listFirstInCatalogue(document, row, sale);
  return expiry;
}

Reply orderDone(const std::string& orderNumber, const std::string& expiry) {
  return xmlReply(
      elementReply({{"error_num", "0"}, {"error_message", ""}},
                   "<row order_num=\"" + escapeXml(orderNumber) + "\" expire_date=\"" + escapeXml(expiry) + "\"/>"));
}

Reply orderNext(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const Json* member = StoreState::findMember(document, request.param("member_num"));
    const auto sales = salesOfGroup(document, request);
    const long split = numberOf(request.param("split_num"));
    const bool next = request.param("flag") == "next";
    const Json* offer = nullptr;
    for (const Json* sale : sales) {
      const long volume = numberOf(sale->value("split_num", ""));
      if (next && volume > split && !offer) offer = sale;
      if (!next && volume < split) offer = sale;
    }
    // No adjacent volume: a root naming no book, which the reader takes as no offer.
    if (!offer) return xmlReply(elementReply({}));
    std::vector<std::pair<std::string, std::string>> elements;
    for (const auto& [name, value] : offer->items()) {
      if (name.empty() || name[0] == '_') continue;
      std::string text = jsonText(value);
      if (member && name == "id") text = member->value("user_id", "");
      if (member && name == "member_name") text = member->value("name", "");
      // A volume the member bought during the run is theirs from then on.
      if (member && name == "sell_yn" &&
          findBookFile(document, downloadKey(*offer), member->value("member_num", "")) != nullptr)
        text = "Y";
      elements.emplace_back(name, text);
    }
    return xmlReply(elementReply(elements));
  });
}

Reply couponList(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const std::string member = request.param("member_num");
    std::string coupons = "<couponList>";
    for (const auto& coupon : rowsOf(document, "coupons")) {
      if (coupon.value("_member", "") != member) continue;
      coupons += "<coupon member_coupon_num=\"" + escapeXml(coupon.value("member_coupon_num", "")) + "\">" +
                 escapeXml(coupon.value("name", "")) + "</coupon>";
    }
    return xmlReply(elementReply({}, coupons + "</couponList>"));
  });
}

Reply couponDiscount(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    std::string discount = "0";
    for (const auto& coupon : rowsOf(document, "coupons")) {
      if (coupon.value("_member", "") == request.param("member_num") &&
          coupon.value("member_coupon_num", "") == request.param("member_coupon_num"))
        discount = jsonText(coupon["discount"]);
    }
    return xmlReply(elementReply({{"coupon_discount_amount", discount}}));
  });
}

Reply cart(const RouteRequest& request, StoreState& state) {
  return state.with([&](Json& document) {
    if (!StoreState::findMember(document, request.param("member_num")))
      return orderError("-101", "회원 정보가 없습니다.");
    Json* sale = saleOf(document, request.param("serial_num"), request.param("book_num"), request.param("split_num"));
    if (!sale) return orderError("-401", "판매하지 않는 책입니다.");
    Json item;
    item["_member"] = request.param("member_num");
    item["serial_num"] = sale->value("serial_num", "");
    item["book_num"] = sale->value("book_num", "");
    item["split_num"] = sale->value("split_num", "");
    item["service_type"] = request.param("service_type");
    if (!document.contains("cart")) document["cart"] = Json::array();
    document["cart"].push_back(std::move(item));
    return orderError("0", "");
  });
}

Reply freeTicketOrder(const RouteRequest& request, StoreState& state) {
  const std::string orderNumber = state.nextNumber();
  return state.with([&](Json& document) {
    const Json* member = StoreState::findMember(document, request.param("member_num"));
    if (!member) return orderError("-101", "회원 정보가 없습니다.");
    Json* sale = saleOf(document, request.param("serial_num"), request.param("book_num"), request.param("split_num"));
    if (!sale) return orderError("-401", "판매하지 않는 책입니다.");
    const long tickets = numberOf(sale->value("use_able_free_ticket_count", "0"));
    if (sale->value("free_ticket_use_yn", "N") != "Y" || tickets <= 0)
      return orderError("-402", "사용할 수 있는 이용권이 없습니다.");
    (*sale)["use_able_free_ticket_count"] = std::to_string(tickets - 1);
    const Json buyer = *member;
    const Json bought = *sale;
    return orderDone(orderNumber, deliver(document, buyer, bought, "freeticket", orderNumber));
  });
}

Reply paidOrder(const RouteRequest& request, StoreState& state) {
  const std::string orderNumber = state.nextNumber();
  return state.with([&](Json& document) {
    const Json* member = StoreState::findMember(document, request.param("member_num"));
    if (!member) return orderError("-101", "회원 정보가 없습니다.");
    if (request.param("password_input_yn") == "Y" && request.param("password") != member->value("password", ""))
      return orderError("-301", "결제 비밀번호가 일치하지 않습니다.");
    if (numberOf(request.param("price")) < 0) return orderError("-403", "결제 금액이 틀립니다.");
    // A free volume names itself; a paid one is what the member put into
    // the cart last.
    Json* sale = saleOf(document, request.param("serial_num"), request.param("book_num"), request.param("split_num"));
    if (request.param("book_num").empty() && request.param("split_num").empty()) {
      sale = nullptr;
      for (const auto& item : rowsOf(document, "cart")) {
        if (item.value("_member", "") == member->value("member_num", ""))
          sale =
              saleOf(document, item.value("serial_num", ""), item.value("book_num", ""), item.value("split_num", ""));
      }
    }
    if (!sale) return orderError("-401", "판매하지 않는 책입니다.");
    const std::string service = request.param("service_type").empty() ? "buy" : request.param("service_type");
    const Json buyer = *member;
    const Json bought = *sale;
    if (document.contains("cart")) {
      auto& items = document["cart"];
      for (auto item = items.begin(); item != items.end();)
        item = item->value("_member", "") == buyer.value("member_num", "") ? items.erase(item) : item + 1;
    }
    return orderDone(orderNumber, deliver(document, buyer, bought, service, orderNumber));
  });
}

Reply validatePassword(const RouteRequest& request, StoreState& state) {
  return state.with([&](const Json& document) {
    const Json* member = StoreState::findMember(document, request.param("member_num"));
    const bool valid =
        member && !request.param("password").empty() && member->value("password", "") == request.param("password");
    Json row;
    row["validate"] = valid ? "Y" : "N";
    return xmlReply(elementReply({}, "<row" + attributesOf(row) + "/>"));
  });
}

}  // namespace

void addOrderRoutes(RouteTable& table) {
  table.add({"order.next", "GET", "/xml/b2c_order_next\\.asp", ErrorForm::RootElements, orderNext});
  table.add({"order.coupon_list", "GET", "/xml/member_coupon_list\\.asp", ErrorForm::RootRow, couponList});
  table.add({"order.coupon_discount", "GET", "/xml/coupon_discount\\.asp", ErrorForm::RootElements, couponDiscount});
  table.add({"order.cart", "GET", "/xml/b2c_order_cart\\.asp", ErrorForm::RootElements, cart});
  table.add({"order.freeticket", "GET", "/xml/b2c_order_freeticket\\.asp", ErrorForm::RootElements, freeTicketOrder});
  table.add({"order.process", "GET", "/xml/b2c_order_process\\.asp", ErrorForm::RootElements, paidOrder});
  table.add({"order.validate_password", "GET", "/xml/validate_password\\.asp", ErrorForm::RootRow, validatePassword});
  // The reader posts the two requests that carry the purchase password, so
  // the password never stands in an address.
  table.add({"order.process", "POST", "/xml/b2c_order_process\\.asp", ErrorForm::RootElements, paidOrder});
  table.add({"order.validate_password", "POST", "/xml/validate_password\\.asp", ErrorForm::RootRow, validatePassword});
}

}  // namespace lumeno::storesim
