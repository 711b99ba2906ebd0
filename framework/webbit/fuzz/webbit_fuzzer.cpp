// Feeds arbitrary bytes to the parts of the client that read outside input
// without a network: the response-head parser and body decoding (heads come
// from servers), URL cracking with query parsing, and parameter encoding
// (URLs and values come from store replies and users).
//
// Input layout: the bytes up to the first NUL are a response head; the rest,
// read as UTF-8, is a URL.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "connection.h"
#include "platform/text.h"
#include "webbit/response_head.h"
#include "webbit/url_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumeno::webbit;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = std::min(input.find('\0'), input.size());
  const std::string_view head = input.substr(0, split);
  const std::u16string url = lumeno::utf8ToUtf16(input.substr(std::min(split + 1, input.size())));

  parseStatus(head);
  const ContentType contentType = parseContentType(head, u"utf-8");
  parseContentLength(head);
  decodeBody(head, decodeMode(contentType.charset));

  QuvoWebbitConnection connection(url, u"EUC-KR", 0);
  connection.setParam(url, url);
  urlEncode(url, u"utf-8", Escapes::Keep);
  return 0;
}
