// The shelf's addresses; see shelf_links.h.
#include "shelfapp/shelf_links.h"

#include <openssl/rand.h>

#include "runenv/store_host_settings.h"

namespace lumeno::shelfapp {

namespace {

// Compares the whole address, so a home page address with a query added does not match.
bool isHomePage(std::u16string_view url) {
  // The link handler hands store pages over as http addresses; the shelf
  // itself names them over https.
  const std::u16string hostAndPath = storeWebHost() + std::u16string(kHomePagePath);
  return url == u"http://" + hostAndPath || url == u"https://" + hostAndPath;
}

// Sixteen random bytes as 32 hex digits, high half first: 0xa7 becomes "a7". Empty when the
// generator fails, which issue must check before storing it.
std::u16string randomToken() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string token;
  for (unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

}  // namespace

std::u16string storeWebPage(std::u16string_view path) { return u"https://" + storeWebHost() + std::u16string(path); }

std::u16string getUrlParam(std::u16string_view url, std::u16string_view key) {
  const std::u16string pattern = std::u16string(key) + u"=";
  for (size_t at = url.find(pattern); at != std::u16string_view::npos; at = url.find(pattern, at + 1)) {
    // The key must start the text or follow "?" or "&". Looking for "id" in "?uid=1&id=2" skips
    // the match inside "uid" and returns "2". The value comes back as written, without
    // percent-decoding.
    if (at != 0 && url[at - 1] != u'?' && url[at - 1] != u'&') continue;
    const size_t start = at + pattern.size();
    const size_t end = url.find(u'&', start);
    return std::u16string(
        url.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
  }
  return {};
}

ShelfUrl classifyShelfUrl(std::u16string_view url, const StoreHosts& hosts) {
  ShelfUrl result;
  if (url.empty() || isHomePage(url)) return result;
  if (url.find(kCommandAddress) != std::u16string_view::npos) {
    result.action = url.find(u"/orderlist") != std::u16string_view::npos ? UrlAction::LogInOrderList : UrlAction::LogIn;
    return result;
  }
  // secureAddress is asked only about store addresses; a miss in either step ends as Refused.
  const std::optional<std::u16string> secure = hosts.isStoreAddress(url) ? secureAddress(url) : std::nullopt;
  if (!secure) {
    result.action = UrlAction::Refused;
    return result;
  }
  result.action = UrlAction::DownloadList;
  result.listAddress = *secure;
  return result;
}

std::u16string LoginTokens::issue(std::u16string_view returnAddress) {
  const std::u16string token = randomToken();
  // Without a token the address goes out unchanged, and redeem returns false for it.
  if (token.empty()) return std::u16string(returnAddress);
  {
    std::lock_guard lock(mutex_);
    issued_[token] = Clock::now();
  }
  // An address that already has a query gets "&", so its own parameters stay intact.
  const char16_t separator = returnAddress.find(u'?') == std::u16string_view::npos ? u'?' : u'&';
  return std::u16string(returnAddress) + separator + kTokenKey + u"=" + token;
}

// Lookup and removal share one lock, so of two threads bringing the same token only one can find
// it.
bool LoginTokens::redeem(std::u16string_view url, Clock::time_point now) {
  const std::u16string token = getUrlParam(url, kTokenKey);
  if (token.empty()) return false;
  std::lock_guard lock(mutex_);
  const auto found = issued_.find(token);
  if (found == issued_.end()) return false;
  const bool live = now - found->second <= lifetime_;
  // Erased even when its lifetime has passed: a token gets one try, and a second redeem returns
  // false.
  issued_.erase(found);
  return live;
}

}  // namespace lumeno::shelfapp
