// Small writers for the store's XML replies: escaped attributes and texts,
// and the row lists most services answer with.  Fixture rows are JSON
// objects whose members become attributes in their stored order; members
// whose names begin with "_" are the fixture's own bookkeeping and are
// never sent.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace lumeno::storesim {

using Json = nlohmann::ordered_json;

// Stands for the simulator's own address ("http://127.0.0.1:PORT" as the
// client wrote it) in fixture texts and the update manifest.
inline constexpr std::string_view kServerPlaceholder = "{server}";
// `text` with every "{server}" replaced by `address`.
std::string withServerAddress(std::string text, std::string_view address);
// A list reply whose first "<row .../>" is repeated until the list holds
// `rows` rows; a reply without such a row unchanged.
std::string withRowsRepeated(std::string text, size_t rows);
// Where previews on a host that is no store's point: `.invalid` never resolves.
inline constexpr std::string_view kForeignPreviewAddress = "https://preview.invalid/preview.bpub";
// A list reply whose first `rows` rows (every row when 0) name
// `kForeignPreviewAddress` as their "preview_url".
std::string withForeignPreviews(std::string text, size_t rows);

// The declaration every reply starts with (the link handler requires it).
inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

std::string escapeXml(std::string_view text);
// A JSON scalar as the text the store would print; objects and arrays give "".
std::string jsonText(const Json& value);
// ` name="value"` for every sendable member of `row`.
std::string attributesOf(const Json& row);
// `<?xml…?><root><row …/>…</root>`.
std::string rootRows(const std::vector<Json>& rows);
// `<root><row error_num="-1" error_message="…"/></root>`, the store's refusal.
std::string errorRow(std::string_view number, std::string_view message);
// `<name>text</name>` with the text escaped.
std::string textElement(std::string_view name, std::string_view text);

}  // namespace lumeno::storesim
