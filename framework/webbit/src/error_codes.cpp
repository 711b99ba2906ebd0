// Translation of libcurl results and errno values into Windows numbers.
#include "webbit/error_codes.h"

#include <curl/curl.h>

#include <cerrno>

#include "webbit/webbit.h"

namespace lumeno::webbit {

// Maps failures to the one error number a connection reports, by two switches with a catch-all
// each, so that an unlisted value still gives a nonzero code. HttpTransfer::errorFor sorts out
// aborts by its own callbacks before it calls errorCodeForCurl, and file saving passes PartFile's
// error to errorCodeForErrno.
uint32_t errorCodeForCurl(int code) {
  switch (static_cast<CURLcode>(code)) {
    case CURLE_OK:
      return 0;
    case CURLE_OPERATION_TIMEDOUT:
      return QUVOWEBBIT_ERROR_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return QUVOWEBBIT_ERROR_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return QUVOWEBBIT_ERROR_CANNOT_CONNECT;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    // A body cut short counts as a lost connection; saveBody gives the same code when the bytes
    // received differ from contentLength_.
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
      return QUVOWEBBIT_ERROR_CONNECTION_ERROR;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP_RETURNED_ERROR:
      return QUVOWEBBIT_ERROR_INVALID_SERVER_RESPONSE;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:  // only a redirect can lead to another scheme
      return QUVOWEBBIT_ERROR_REDIRECT_FAILED;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return QUVOWEBBIT_ERROR_SECURE_FAILURE;
    case CURLE_URL_MALFORMAT:
      return QUVOWEBBIT_ERROR_INVALID_URL;
    case CURLE_OUT_OF_MEMORY:
      return QUVOWEBBIT_ERROR_NOT_ENOUGH_MEMORY;
    // Includes CURLE_WRITE_ERROR, which a write callback's refusal causes.
    default:
      return QUVOWEBBIT_ERROR_INTERNAL;
  }
}

// Zero is not treated as success here: it falls to the default and gives 29, so call this only
// after a failed operation.
uint32_t errorCodeForErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return 3;  // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return 5;  // ERROR_ACCESS_DENIED
    case ENOMEM:
      return QUVOWEBBIT_ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
      return 112;  // ERROR_DISK_FULL
    case ENAMETOOLONG:
      return 206;  // ERROR_FILENAME_EXCED_RANGE
    default:
      return 29;  // ERROR_WRITE_FAULT
  }
}

}  // namespace lumeno::webbit
