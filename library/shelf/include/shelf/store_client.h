// How the shelf services reach the store: the host settings and the two
// kinds of request every service makes through Webbit (a text reply read
// whole, a binary body saved to a file).  Every value goes to the client as
// a parameter, so the client encodes it; nothing from the user or a reply is
// pasted into an address.
//
// Hosts are settings under HKCU "Software\Lumeno\Store", read through
// runenv/store_host_settings.h: "XmlHost" (the store's XML and download services),
// "BookImageHost" and "SerialImageHost" (the cover servers).  A value may be
// "host:port"; requests always use HTTPS.  Tests point all three at the
// store simulator.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text_cut.h"
#include "webbit/webbit.h"
#include "xmldom/xml_node.h"

namespace shelf {

inline constexpr char16_t kDefaultBookImageHost[] = u"img.vantiro.co.kr";
inline constexpr char16_t kDefaultSerialImageHost[] = u"serialimg.vantiro.co.kr";

// "https://HOST" + path for the store's XML host and the two image hosts.
std::u16string storeAddress(std::u16string_view path);
std::u16string bookImageAddress(std::u16string_view path);
std::u16string serialImageAddress(std::u16string_view path);

// A Webbit handle freed with its owner.  When the stop token given is
// stopped while the handle lives, its request is cancelled at once (through
// Webbit's cancel), so a worker being stopped never waits for a server's
// connect or stall time-out; the request then fails as cancelled.
class WebbitClient {
 public:
  WebbitClient(QuvoWebbitHandle* handle, std::stop_token stop)
      : handle_(handle), cancelOnStop_(std::move(stop), Cancel{handle}) {}
  QuvoWebbitHandle* get() const { return handle_.get(); }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  struct Free {
    void operator()(QuvoWebbitHandle* handle) const { QuvoWebbit_free(&handle); }
  };
  struct Cancel {
    QuvoWebbitHandle* handle;
    void operator()() const { QuvoWebbit_cancel(handle); }
  };
  std::unique_ptr<QuvoWebbitHandle, Free> handle_;
  // Declared last, so it is gone (and any cancel in progress finished)
  // before the handle is freed.
  std::stop_callback<Cancel> cancelOnStop_;
};

// A GET (or POST) handle for `url`, cancelled when `stop` is stopped; empty
// only when out of memory.
WebbitClient openClient(std::u16string_view url, std::u16string_view charset, bool post = false,
                        std::stop_token stop = {});

using RequestParameters = std::vector<std::pair<std::u16string, std::u16string>>;

// The outcome of a text request: the text, or the client's error number
// (0 when the server answered with something that is not text) and the
// reply's HTTP status (0 when none came).
struct TextReply {
  std::optional<std::u16string> text;
  uint32_t errorCode = 0;
  int32_t status = 0;
};

// Sends a GET (or a POST) with the parameters and reads a text reply whole;
// ends at once, without text, when `stop` is stopped.
TextReply requestText(std::u16string_view url, std::u16string_view charset, const RequestParameters& parameters,
                      bool post = false, std::stop_token stop = {});

// The first `root` element of a reply and its `row` children.  A row whose
// `error_num` is present, not empty and not "0" marks the reply as refused.
lumeno::XmlNode replyRoot(std::u16string_view text, const char16_t* rootTag = u"root");
bool isErrorRow(const lumeno::XmlNode& row);
// The decimal value of a number text of a reply (blanks around it
// allowed); 0 when it does not begin with one.
int32_t decimalValue(std::u16string_view text);
// The attribute's value, or the empty text; kept to its first
// kLongestStoreText units (platform/text_cut.h).
using lumeno::kLongestStoreText;
std::u16string attributeText(const lumeno::XmlNode& element, const char16_t* name);

}  // namespace shelf
