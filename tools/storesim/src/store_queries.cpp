// Shared fixture look-ups; see store_queries.h.
#include "store_queries.h"

#include "platform/text.h"

namespace lumeno::storesim {

// An empty id is refused because a member without an "id" reads as "" and would match it. The
// result points into the document and lasts only as long as it does.
const Json* memberByLogin(const Json& document, std::string_view id, std::string_view password) {
  for (const auto& member : rowsOf(document, "members")) {
    if (!id.empty() && member.value("id", "") == id && member.value("password", "") == password) return &member;
  }
  return nullptr;
}

std::string itemNumber(const Json& row) {
  const std::string serial = row.value("serial_num", "");
  return serial.empty() ? row.value("book_num", "") : serial;
}

// The parts are joined without a separator: book "100", volume "2" and type "P" give "1002P".
std::string downloadKey(const Json& row) {
  return itemNumber(row) + row.value("split_num", "") + row.value("file_type", "");
}

// A row lacking all the key fields has an empty key, so an empty key is refused first. A "files"
// row of another member is skipped and the search goes on; "free_books" rows have no owner check.
const Json* findBookFile(const Json& document, std::string_view key, std::string_view memberNumber) {
  if (key.empty()) return nullptr;
  for (const auto& row : rowsOf(document, "files")) {
    if (downloadKey(row) != key) continue;
    if (memberNumber.empty() || row.value("_member", "") == memberNumber) return &row;
  }
  for (const auto& row : rowsOf(document, "free_books")) {
    if (downloadKey(row) == key) return &row;
  }
  return nullptr;
}

// Only the last part of the path is used: "books/a b.epub" ends in "/files/a%20b.epub".
std::string bookFileUrl(const RouteRequest& request, const Json& row) {
  std::string name = row.value("_file", "");
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  return request.baseUrl + "/files/" + percentEncode(name);
}

std::string downloadInfoReply(std::string_view url, std::string_view errorNumber, std::string_view message,
                              std::string_view userId) {
  return std::string(kXmlDeclaration) + "<lumeno><download url=\"" + escapeXml(url) + "\"/><error num=\"" +
         escapeXml(errorNumber) + "\" message=\"" + escapeXml(percentEncode(message)) + "\"/><user id=\"" +
         escapeXml(userId) + "\"/></lumeno>";
}

const Json& rowsOf(const Json& document, std::string_view listName) {
  // Static because the function returns a reference, which must outlive the call.
  static const Json empty = Json::array();
  const auto found = document.find(std::string(listName));
  return found != document.end() && found->is_array() ? *found : empty;
}

std::string percentEncode(std::string_view text) {
  // Escapes already in the text are encoded again: "%20" becomes "%2520".
  return utf16ToUtf8(
      percentEncoded(text, PercentEncoding{.upperCaseDigits = true, .blankAsPlus = false, .keepEscapes = false}));
}

}  // namespace lumeno::storesim
