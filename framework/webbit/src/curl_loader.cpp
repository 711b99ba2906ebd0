// Loading libLumenoCurl.so on the first transfer (curl_functions.h).
#include "curl_functions.h"
#include "platform/loaded_library.h"
#include "webbit/http_transfer.h"

namespace lumeno::webbit {

// Loads the table once and keeps the result, null included, so a failed load is not retried.
const CurlFunctions* curlFunctions() {
  static const CurlFunctions* const loaded = [] {
    const auto* functions = loadProgramLibraryTable<CurlFunctions>(kCurlLibrary, kCurlEntry);
    // Inside the initialiser, so no caller sees the table before this has run.
    if (functions) functions->global_init(CURL_GLOBAL_DEFAULT);
    return functions;
  }();
  return loaded;
}

void setUpTransfers() { curlFunctions(); }

}  // namespace lumeno::webbit
