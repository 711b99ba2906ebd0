// XML reply writers; see xml_text.h.
#include "storesim/xml_text.h"

namespace lumeno::storesim {

// Writes XML replies as plain strings and edits finished ones. rootRows builds each row through
// attributesOf and jsonText, and escapeXml is applied to the values on the way; the functions that
// take a reply by value then change it by searching its text, without parsing it. They keep no
// state, so each result depends on the arguments alone.
std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Strings are taken with get, since dump would add JSON quotes. A number such as 1000001 keeps its
// JSON form, null gives an empty text, and so does an array or object.
std::string jsonText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "Y" : "N";
  if (value.is_number() || value.is_null()) return value.is_null() ? std::string() : value.dump();
  return {};
}

std::string attributesOf(const Json& row) {
  std::string out;
  for (const auto& [name, value] : row.items()) {
    // A key that starts with an underscore stays out of the reply, and nested values have no
    // attribute form.
    if (name.empty() || name[0] == '_' || value.is_structured()) continue;
    out += ' ' + name + "=\"" + escapeXml(jsonText(value)) + '"';
  }
  return out;
}

std::string rootRows(const std::vector<Json>& rows) {
  std::string out(kXmlDeclaration);
  out += "<root>";
  for (const auto& row : rows) out += "<row" + attributesOf(row) + "/>";
  out += "</root>";
  return out;
}

std::string errorRow(std::string_view number, std::string_view message) {
  return std::string(kXmlDeclaration) + "<root><row error_num=\"" + escapeXml(number) + "\" error_message=\"" +
         escapeXml(message) + "\"/></root>";
}

std::string withServerAddress(std::string text, std::string_view address) {
  // The search goes on behind the inserted address, so inserted text is not scanned again and the
  // loop ends.
  for (size_t at = text.find(kServerPlaceholder); at != std::string::npos;
       at = text.find(kServerPlaceholder, at + address.size()))
    text.replace(at, kServerPlaceholder.size(), address);
  return text;
}

std::string withRowsRepeated(std::string text, size_t rows) {
  const size_t start = text.find("<row ");
  const size_t end = start == std::string::npos ? start : text.find("/>", start);
  size_t present = 0;
  // Counts the rows already there. With rows A and B and 4 wanted, two copies of A go in right
  // behind the first, giving A A A B.
  for (size_t at = start; at != std::string::npos; at = text.find("<row ", at + 1)) ++present;
  if (end == std::string::npos || rows <= present) return text;
  const std::string row = text.substr(start, end + 2 - start);
  std::string copies;
  copies.reserve(row.size() * (rows - present));
  for (size_t i = present; i < rows; ++i) copies += row;
  text.insert(end + 2, copies);
  return text;
}

std::string withForeignPreviews(std::string text, size_t rows) {
  static constexpr std::string_view kAttribute = " preview_url=\"";
  size_t changed = 0;
  // A limit of 0 changes every row; the loop step counts a row whether its attribute was added or
  // replaced.
  for (size_t start = text.find("<row "); start != std::string::npos && (rows == 0 || changed < rows);
       start = text.find("<row ", start + 1), ++changed) {
    const size_t end = text.find("/>", start);
    if (end == std::string::npos) break;
    // Searches inside this row only, so that a later row's attribute is not taken for its own.
    const size_t at = text.substr(start, end - start).find(kAttribute);
    if (at == std::string::npos) {
      text.insert(end, std::string(kAttribute) + std::string(kForeignPreviewAddress) + "\"");
      continue;
    }
    const size_t value = start + at + kAttribute.size();
    text.replace(value, text.find('"', value) - value, kForeignPreviewAddress);
  }
  return text;
}

std::string textElement(std::string_view name, std::string_view text) {
  return "<" + std::string(name) + ">" + escapeXml(text) + "</" + std::string(name) + ">";
}

}  // namespace lumeno::storesim
