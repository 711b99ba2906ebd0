// libLumenoCurl.so: libcurl behind the table of curl_functions.h.
#include "curl_functions.h"
#include "platform/export.h"

// Hands out the address of one static table, so the pointer needs no freeing and stays good while
// the library is loaded.
LUMENO_API const lumeno::webbit::CurlFunctions* LumenoCurl_functions() {
  // Filled by position: the order must match the members of CurlFunctions.
  static const lumeno::webbit::CurlFunctions functions{
      &curl_global_init,     &curl_easy_init,         &curl_easy_setopt,    &curl_easy_getinfo,
      &curl_easy_pause,      &curl_easy_reset,        &curl_easy_cleanup,   &curl_multi_init,
      &curl_multi_add_handle, &curl_multi_remove_handle, &curl_multi_perform, &curl_multi_info_read,
      &curl_multi_poll,      &curl_multi_wakeup,      &curl_multi_cleanup,  &curl_slist_append,
      &curl_slist_free_all};
  return &functions;
}
