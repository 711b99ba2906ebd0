// What a store link is: its kind, the store address it stands for, and the
// store hosts it may name.
//
// Links reach the link handler from any web page, so nothing here trusts
// them: a link is taken apart as an address (the same way the downloader
// takes apart what it fetches), its host is compared whole with the store's
// hosts, and a text that would be pasted into a command line must hold no
// white space, double quote or control character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "httpdown/http_down.h"

namespace lumeno {

// The kinds of link; the values are fixed.
enum class LinkKind : int32_t {
  ShelfCommand = 0,  // vantiroshelf://vantiroshelf/...: an order for the shelf itself
  OrderLink = 1,     // a store page naming an order ("order_num")
  MemberLink = 2,    // a store page naming a member ("member_num")
  StoreItemLink = 3, // a store page of an item: asks the store for the item
  BookInfoLink = 4,  // anything else: asks the address for the book file
};

// The store's hosts: those of its web pages, which decide a link's kind,
// and the others a link or a reply may name (the store's XML services).  An
// entry is "host" (on the scheme's default port) or "host:port"; host names
// are compared without regard to case, as the name system does.
class StoreHosts {
 public:
  explicit StoreHosts(const std::vector<std::u16string>& webHosts, const std::vector<std::u16string>& otherHosts = {});
  // The per-user settings under HKCU\Software\Lumeno\Store: "WebHost",
  // "WebHost2" and "WebHost3", the store's web host and its two development
  // hosts (defaults "www.vantiro.co.kr", "dev.vantiro.co.kr",
  // "test.vantiro.co.kr"), and "XmlHost", the store's XML services (default
  // "xml.vantiro.co.kr").  A missing or empty value takes its default.
  static StoreHosts fromSettings();

  bool isWebHost(const HttpDownUrl& address) const;
  // On any of the store's hosts.
  bool contains(const HttpDownUrl& address) const;
  // An absolute http or https address on any of the store's hosts.
  bool isStoreAddress(std::u16string_view address) const;

 private:
  struct Entry {
    std::u16string host;
    int port = 0;  // 0: the scheme's default port
    bool web = false;
  };
  void add(const std::u16string& text, bool web);
  bool matches(const HttpDownUrl& address, bool webOnly) const;
  std::vector<Entry> entries_;
};

// True when `link` holds name + "=" at its start or after "?" or "&", with a
// value (the text up to the next "&") that is not empty.  Case-sensitive.
bool hasQueryValue(std::u16string_view link, std::u16string_view name);

// The address a vantiroshelf:// or vantiroshelfs:// link stands for, always
// asked over https: what follows the scheme, after "https://".  Nothing when
// the link has another scheme or is no address.
std::optional<std::u16string> storeAddressOfLink(std::u16string_view link);

// The same address for an http or https address (one a store reply names).
std::optional<std::u16string> secureAddress(std::u16string_view address);

// The kind of a link: a shelf command when its scheme is "vantiroshelf" and
// its host is "vantiroshelf"; a member, order or store item link when its
// host is one of the store's web hosts; else a book information link.
LinkKind classifyLink(std::u16string_view link, const StoreHosts& hosts);

// A text that may stand as one value of a command line: not empty, and no
// white space (of any script), double quote or control character.
bool isCommandLineSafe(std::u16string_view value);

}  // namespace lumeno
