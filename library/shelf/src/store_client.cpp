// Text requests through Webbit and the reading of the store's row replies.
#include "shelf/store_client.h"

#include <charconv>

#include "platform/text.h"
#include "runenv/store_host_settings.h"

namespace shelf {
namespace {

// Builds the https addresses of the store, sends text requests through Webbit and reads values out
// of the XML rows that come back. requestText opens a client, sets the parameters, connects and
// copies the answer, in that order, and sets the reply's text only when every step worked. The row
// helpers answer missing attributes with an empty text or "no error", so their callers need no
// null tests.
std::u16string httpsAddress(const std::u16string& host, std::u16string_view path) {
  return u"https://" + host + std::u16string(path);
}

}  // namespace

std::u16string storeAddress(std::u16string_view path) {
  return httpsAddress(lumeno::storeXmlHost(), path);
}

std::u16string bookImageAddress(std::u16string_view path) {
  return httpsAddress(lumeno::storeHostSetting(u"BookImageHost", kDefaultBookImageHost), path);
}

std::u16string serialImageAddress(std::u16string_view path) {
  return httpsAddress(lumeno::storeHostSetting(u"SerialImageHost", kDefaultSerialImageHost), path);
}

// The copies supply the terminator that a view need not have. The client can come back empty, so
// callers test it before use.
WebbitClient openClient(std::u16string_view url, std::u16string_view charset, bool post, std::stop_token stop) {
  const std::u16string urlText(url), charsetText(charset);
  return WebbitClient(QuvoWebbit_new(urlText.c_str(), charsetText.c_str(), post ? 1 : 0), std::move(stop));
}

// Reads the leading number and ignores what follows: "12 vols" gives 12. Without a number, or with
// one too large for 32 bits, the value stays 0.
int32_t decimalValue(std::u16string_view text) {
  const std::string ascii = lumeno::utf16ToUtf8(lumeno::trim(text));
  int32_t value = 0;
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return value;
}

TextReply requestText(std::u16string_view url, std::u16string_view charset, const RequestParameters& parameters,
                      bool post, std::stop_token stop) {
  TextReply reply;
  // A request stopped before it starts opens no connection at all.
  if (stop.stop_requested()) {
    reply.errorCode = QUVOWEBBIT_ERROR_OPERATION_CANCELLED;
    return reply;
  }
  WebbitClient client = openClient(url, charset, post, std::move(stop));
  if (!client) return reply;
  for (const auto& [name, value] : parameters) QuvoWebbit_setParam(client.get(), name.c_str(), value.c_str());
  if (!QuvoWebbit_connect(client.get()) || QuvoWebbit_getResponseType(client.get()) != QuvoWebbitResponseText) {
    // Both values are kept because failureOf turns to the status when there is no error code.
    reply.errorCode = QuvoWebbit_getErrorCode(client.get());
    reply.status = QuvoWebbit_getStatusCode(client.get());
    return reply;
  }
  const int32_t size = QuvoWebbit_getResponseSize(client.get());
  if (size < 0) return reply;
  std::u16string text(static_cast<size_t>(size), u'\0');
  // The extra unit is the string's own terminator: for a reply of 5 units the library may write 6,
  // the last being the zero at data()[5].
  if (!QuvoWebbit_getResponse(client.get(), text.data(), static_cast<uint32_t>(size) + 1)) {
    reply.errorCode = QuvoWebbit_getErrorCode(client.get());
    return reply;
  }
  reply.text = std::move(text);
  return reply;
}

lumeno::XmlNode replyRoot(std::u16string_view text, const char16_t* rootTag) {
  // The parser takes a bare pointer, so the view is copied to be sure of a terminator.
  const std::u16string terminated(text);
  return lumeno::XmlNode::parse(terminated.c_str(), rootTag);
}

// A missing, empty or "0" number means no error; any other text does.
bool isErrorRow(const lumeno::XmlNode& row) {
  const char16_t* error = row.attribute(u"error_num");
  if (error == nullptr) return false;
  const std::u16string_view value(error);
  return !value.empty() && value != u"0";
}

// Text beyond kLongestStoreText units is cut off, and a missing attribute cannot be told from an
// empty one.
std::u16string attributeText(const lumeno::XmlNode& element, const char16_t* name) {
  const char16_t* value = element.attribute(name);
  if (!value) return {};
  return std::u16string(lumeno::leadingUnits(value, kLongestStoreText));
}

}  // namespace shelf
