// Error numbers that callers of the HTTP client see.  The library stood on
// WinHTTP and callers show its numbers to users and branch on them, so
// libcurl's results and the system's errno values are translated into the
// WinHTTP and Windows numbers of the same meaning.
#pragma once

#include <cstdint>

namespace lumeno::webbit {

// The WinHTTP number for a failed transfer's libcurl result (a CURLcode).
uint32_t errorCodeForCurl(int code);

// The Windows number for a failed file call's errno.
uint32_t errorCodeForErrno(int error);

}  // namespace lumeno::webbit
