// What the shelf does with the `url` of a command line that reaches it (its
// own start, or one handed over by the launcher or the link handler): the
// store's home page is ignored, a store list address is fetched and merged
// into the library, and a "vantiroshelf://vantiroshelf" command address
// completes a web log-in (and may switch to the order list).
//
// Links come from web pages and from any local program, so a list address
// is taken only when it is an http(s) address on one of the store's hosts
// (it is always fetched over https), and a log-in result only when it
// carries the one-time token of a web log-in this shelf started.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "links/store_links.h"

namespace lumeno::shelfapp {

inline constexpr std::u16string_view kCommandAddress = u"vantiroshelf://vantiroshelf";
inline constexpr std::u16string_view kOrderListCommandAddress = u"vantiroshelf://vantiroshelf/orderlist";
inline constexpr std::u16string_view kHomePagePath = u"/mRoute.asp?site=vantiro&os=pc&login=N";

// The store's web pages: "https://" + the "WebHost" setting
// (HKCU\Software\Lumeno\Store, default "www.vantiro.co.kr") + path.
std::u16string storeWebPage(std::u16string_view path);

// The value of `key` in an address: the text after "key=" found at the
// start or right after "?" or "&", up to the next "&"; empty when absent.
// Values are taken as they stand (no percent-decoding).
std::u16string getUrlParam(std::u16string_view url, std::u16string_view key);

enum class UrlAction : int32_t {
  Nothing,         // no address, or the home page
  Refused,         // an address the shelf will not fetch (not the store's)
  DownloadList,    // a store list address
  LogIn,           // a web log-in result
  LogInOrderList,  // a web log-in result that also shows the order list
};

struct ShelfUrl {
  UrlAction action = UrlAction::Nothing;
  // For DownloadList: the https address to fetch.
  std::u16string listAddress;
};

// Decides what an address does; `hosts` are the store's hosts.
ShelfUrl classifyShelfUrl(std::u16string_view url, const StoreHosts& hosts);

// The one-time tokens of the web log-ins this shelf started.  A token goes
// into the return address handed to the store's log-in page and comes back
// with the result; it is good once, and for `lifetime`.
class LoginTokens {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr char16_t kTokenKey[] = u"login_token";

  explicit LoginTokens(std::chrono::seconds lifetime = std::chrono::minutes(30)) : lifetime_(lifetime) {}
  // The return address with a fresh token in its query.
  std::u16string issue(std::u16string_view returnAddress);
  // True, and the token spent, when the address carries a live token.
  bool redeem(std::u16string_view url, Clock::time_point now = Clock::now());

 private:
  std::mutex mutex_;
  std::chrono::seconds lifetime_;
  std::map<std::u16string, Clock::time_point, std::less<>> issued_;
};

}  // namespace lumeno::shelfapp
