// How the shelf services reach the store: the host settings and the two
// kinds of request every service makes through Webbit (a text reply read
// whole, a binary body saved to a file).  Every value goes to the client as
// a parameter, so the client encodes it; nothing from the user or a reply is
// pasted into an address.
//
// Hosts are settings under HKCU "Software\Lumeno\Store": "XmlHost" (the
// store's XML and download services), "BookImageHost" and "SerialImageHost"
// (the cover servers).  A value may be "host:port"; requests always use
// HTTPS.  Tests point all three at the store simulator.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webbit/webbit.h"
#include "xmldom/xml_node.h"

namespace shelf {

inline constexpr char16_t kDefaultStoreXmlHost[] = u"xml.vantiro.co.kr";
inline constexpr char16_t kDefaultBookImageHost[] = u"img.vantiro.co.kr";
inline constexpr char16_t kDefaultSerialImageHost[] = u"serialimg.vantiro.co.kr";

// "https://HOST" + path for the store's XML host and the two image hosts.
std::u16string storeAddress(std::u16string_view path);
std::u16string bookImageAddress(std::u16string_view path);
std::u16string serialImageAddress(std::u16string_view path);

// A Webbit handle freed with its owner.
struct WebbitFree {
  void operator()(QuvoWebbitHandle* handle) const { QuvoWebbit_free(&handle); }
};
using WebbitClient = std::unique_ptr<QuvoWebbitHandle, WebbitFree>;
// A GET (or POST) handle for `url`; empty only when out of memory.
WebbitClient openClient(std::u16string_view url, std::u16string_view charset, bool post = false);

using RequestParameters = std::vector<std::pair<std::u16string, std::u16string>>;

// The outcome of a text request: the text, or the client's error number
// (0 when the server answered with something that is not text).
struct TextReply {
  std::optional<std::u16string> text;
  uint32_t errorCode = 0;
};

// Sends a GET (or a POST) with the parameters and reads a text reply whole.
TextReply requestText(std::u16string_view url, std::u16string_view charset, const RequestParameters& parameters,
                      bool post = false);

// The first `root` element of a reply and its `row` children.  A row whose
// `error_num` is present, not empty and not "0" marks the reply as refused.
lumeno::XmlNode replyRoot(std::u16string_view text, const char16_t* rootTag = u"root");
bool isErrorRow(const lumeno::XmlNode& row);
// The decimal value of a number text of a reply (blanks around it
// allowed); 0 when it does not begin with one.
int32_t decimalValue(std::u16string_view text);
// The attribute's value, or the empty text.
std::u16string attributeText(const lumeno::XmlNode& element, const char16_t* name);

}  // namespace shelf
