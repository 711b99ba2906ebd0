// The libcurl calls of the transfer layer as a table.  libcurl and the TLS,
// Kerberos, LDAP, SSH and IDN libraries it pulls in (two dozen) live only in
// libLumenoCurl.so: loading them cost every program's start a fifth of its
// dynamic linking, so a program loads the library with its first transfer
// (curlFunctions()) and one that never goes online never loads libcurl.
#pragma once

#include <curl/curl.h>

namespace lumeno::webbit {

struct CurlFunctions {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_pause) easy_pause;
  decltype(&curl_easy_reset) easy_reset;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

inline constexpr char16_t kCurlLibrary[] = u"libLumenoCurl.so";
// The library's one entry point: `const CurlFunctions* (*)()`.
inline constexpr char kCurlEntry[] = "LumenoCurl_functions";

// The table, loaded from the program folder by the first call (libcurl
// initialised once with it); null without the library.  A program makes
// that first call on its main thread (QuvoWebbit_setUp in webbit.h).
const CurlFunctions* curlFunctions();

}  // namespace lumeno::webbit
