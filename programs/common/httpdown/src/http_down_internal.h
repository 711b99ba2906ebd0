// What CHttpDown's source files share and its tests check directly.
#pragma once

#include <string>

#include "httpdown/http_down.h"

namespace lumeno {

// The absolute URL the transfer layer sends for an address's parts: path and
// query in UTF-8 with blanks, controls, quotes and non-ASCII bytes escaped
// (escapes already in them pass unchanged).
std::string requestUrl(const HttpDownUrl& parts);

}  // namespace lumeno
