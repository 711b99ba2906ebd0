// Loading libLumenoCurl.so on the first transfer (curl_functions.h).
#include "curl_functions.h"
#include "platform/known_folders.h"
#include "platform/loaded_library.h"
#include "platform/paths.h"

namespace lumeno::webbit {

const CurlFunctions* curlFunctions() {
  static const CurlFunctions* const loaded = [] {
    LoadedLibrary library(joinPath(fromNativePath(programFolder()), kCurlLibrary));
    auto entry = library.entry<const CurlFunctions* (*)()>(kCurlEntry);
    // libcurl keeps process-wide state; the library stays for the process's life.
    library.keepLoadedForProcessLife();
    const CurlFunctions* functions = entry ? entry() : nullptr;
    if (functions) functions->global_init(CURL_GLOBAL_DEFAULT);
    return functions;
  }();
  return loaded;
}

}  // namespace lumeno::webbit
