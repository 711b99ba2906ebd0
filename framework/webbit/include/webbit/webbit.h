/* Webbit: the HTTP and HTTPS client through which every program and library
 * talks to the store's and the update server's web servers.
 *
 * One handle serves one request (and optionally further requests on the same
 * host).  The calling order is: QuvoWebbit_new, QuvoWebbit_setParam for each
 * parameter, QuvoWebbit_connect, QuvoWebbit_getResponseType, then either
 * QuvoWebbit_getResponseSize + QuvoWebbit_getResponse (text) or one of the
 * QuvoWebbit_saveResponseFile calls (binary), and QuvoWebbit_free in every
 * case.  All texts are null-terminated UTF-16.
 *
 * Ownership: QuvoWebbit_new returns a heap handle or null; QuvoWebbit_free(&h)
 * releases it and nulls the caller's variable.  A handle is used by one
 * thread at a time; different handles may be used on different threads.
 * Every export answers its failure value for a null handle.
 *
 * Wire rules: HTTP/1.1 only; TLS peers are always verified; redirects are
 * followed (at most 10, never from https to http); connecting may take 60 s
 * and the transfer fails when no byte arrives for 30 s.  The response head,
 * and a text body, must arrive within 120 s of the request's start (else
 * QUVOWEBBIT_ERROR_TIMEOUT), and a text body may hold at most 32 MiB (else
 * QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE, without reading further); a binary
 * body saved to a file has no such limits, only the 30 s stall time-out.
 * A response head the client cannot take (a header line over 100 KiB)
 * gives QUVOWEBBIT_ERROR_INVALID_SERVER_RESPONSE.  Cookies a server
 * sets are kept in memory for the handle's life and sent with its later
 * requests and redirects, never with another handle's.  Failures are
 * reported with the WinHTTP error numbers callers show to the user
 * (QUVOWEBBIT_ERROR_*).
 *
 * Configuration hooks, read at the start of every request (meant for tests
 * and test installations, not for users):
 *   LUMENO_CA_FILE         PEM file of certificates to trust instead of the
 *                          system's store (verification stays on).
 *   LUMENO_HTTP_STALL_MS   stall time-out in milliseconds instead of 30000.
 *   LUMENO_HTTP_DEADLINE_MS  deadline for the head and a text body in
 *                          milliseconds instead of 120000.
 *   LUMENO_HTTP_TEXT_LIMIT cap of a text body in bytes instead of 33554432.
 * Times above a day, and a cap above 2^31 - 1 bytes, are taken as those.
 */
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#include <uchar.h>
#endif

#include "platform/export.h"

typedef struct QuvoWebbitHandle QuvoWebbitHandle;

typedef enum QuvoWebbitResponseType {
  QuvoWebbitResponseNone = 0,  /* no usable Content-Type header */
  QuvoWebbitResponseText = 1,  /* text, xml or html: buffered and decoded */
  QuvoWebbitResponseBinary = 2 /* anything else: streamed by a save */
} QuvoWebbitResponseType;

/* Progress of QuvoWebbit_saveResponseFileCallBack: the response size (-1 for
 * a chunked body, 0 when none was named) and the bytes written in this step. */
typedef void (*QuvoWebbitProgressCallback)(int32_t total, int32_t bytesWrittenThisStep);

/* Progress of QuvoWebbit_saveResponseFileCallBack2.  A streamed body reports
 * (context, 0, bytesSoFar) after each step and, once complete and saved,
 * (context, bytesSoFar, bytesSoFar).  Answer false to cancel. */
typedef bool (*QuvoWebbitProgressCallback2)(void* context, int32_t total, int32_t bytesSoFar);

/* Error numbers recorded by the handle (QuvoWebbit_getErrorCode). */
enum {
  QUVOWEBBIT_ERROR_NOT_ENOUGH_MEMORY = 8,
  QUVOWEBBIT_ERROR_TIMEOUT = 12002,
  QUVOWEBBIT_ERROR_INTERNAL = 12004,
  QUVOWEBBIT_ERROR_INVALID_URL = 12005,
  QUVOWEBBIT_ERROR_NAME_NOT_RESOLVED = 12007,
  QUVOWEBBIT_ERROR_OPERATION_CANCELLED = 12017,
  QUVOWEBBIT_ERROR_INCORRECT_HANDLE_STATE = 12019,
  QUVOWEBBIT_ERROR_CANNOT_CONNECT = 12029,
  QUVOWEBBIT_ERROR_CONNECTION_ERROR = 12030,
  QUVOWEBBIT_ERROR_INVALID_SERVER_RESPONSE = 12152,
  QUVOWEBBIT_ERROR_REDIRECT_FAILED = 12156,
  QUVOWEBBIT_ERROR_SECURE_FAILURE = 12175,
  /* WinHTTP's "response drain overflow": a text body over the cap. */
  QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE = 12184
};

/* Sets the HTTP library up for the whole process (libcurl's global set-up,
 * which is not safe beside other threads and must come before any exit
 * handler of the TLS library it starts).  Call it once on the main thread,
 * before any thread that may make a request starts: each program's main
 * does, and so does a library that starts request workers, from its entry
 * that programs call on their main thread.  Later calls do nothing.  A
 * request made without it sets the library up itself, on its own thread. */
LUMENO_API void QuvoWebbit_setUp(void);

/* Creates a handle for one request.  url and charset may be null (empty
 * text); a bad URL still gives a handle whose connect fails.  isPost: 0 GET,
 * 1 POST.  The charset ("utf-8", "EUC-KR", ...) chooses how parameters are
 * encoded and is the fallback for decoding the reply.  Null only when out of
 * memory. */
LUMENO_API QuvoWebbitHandle* QuvoWebbit_new(const char16_t* url, const char16_t* charset, int isPost);

/* Closes everything and frees the handle; sets *handle to null.  A null
 * pointer or null handle does nothing. */
LUMENO_API void QuvoWebbit_free(QuvoWebbitHandle** handle);

/* Adds a request parameter (null texts are empty).  The first value of a key
 * wins; parameters are sent in the order of their keys' UTF-16 units, key
 * and value fully percent-encoded.  1 when taken (also for a repeated key);
 * 0 for a null handle or once the handle is connected. */
LUMENO_API int QuvoWebbit_setParam(QuvoWebbitHandle* handle, const char16_t* key, const char16_t* value);

/* Sends the request and waits for the response head (a text body is read
 * whole, a binary body waits for a save).  1 when a response with status 200
 * and a text or binary type is ready.  0 for a null handle, an invalid URL,
 * a network failure (error code recorded) or a refused response (status not
 * 200, no Content-Type: error code 0).  A second call answers 1 at once and
 * sends nothing. */
LUMENO_API int QuvoWebbit_connect(QuvoWebbitHandle* handle);

/* Sends a further request ("/path?query") to the same host on a connected
 * handle, replacing the response and the parameters.  As connect; 0 for a
 * null, unconnected or closed handle or an empty text. */
LUMENO_API int QuvoWebbit_request(QuvoWebbitHandle* handle, const char16_t* pathAndQuery, int isPost);

/* Ends any transfer and closes the handle for good (only free remains useful). */
LUMENO_API void QuvoWebbit_close(QuvoWebbitHandle* handle);

/* Cancels the handle's requests; the one call another thread may make while
 * the handle's own thread uses it.  A connect, request, text read or save
 * running now ends soon with QUVOWEBBIT_ERROR_OPERATION_CANCELLED, and every
 * later one fails the same way.  The caller keeps the handle from being
 * freed during this call.  A null handle does nothing. */
LUMENO_API void QuvoWebbit_cancel(QuvoWebbitHandle* handle);

/* 1 once connect has opened the connection; 0 before, after close, or for null. */
LUMENO_API int QuvoWebbit_isConnected(QuvoWebbitHandle* handle);

/* The last recorded error number (QUVOWEBBIT_ERROR_* or a file error as a
 * Windows number); 0 when none or for a null handle. */
LUMENO_API uint32_t QuvoWebbit_getErrorCode(QuvoWebbitHandle* handle);

/* Percent-encodes text in the charset's bytes (UTF-8 for "utf-8"/"utf8"
 * spellings, CP949 for "EUC-KR" spellings; any other charset gives the empty
 * text): ASCII letters, digits and "-._~" stay, every other byte becomes
 * "%XX".  Returns a buffer owned by the calling thread, valid until that
 * thread's next call; never cut short.  Null texts are empty. */
LUMENO_API const char16_t* QuvoWebbit_urlEncoding(const char16_t* text, const char16_t* charset);

/* The type of the response: QuvoWebbitResponseNone/Text/Binary; 0 for null. */
LUMENO_API QuvoWebbitResponseType QuvoWebbit_getResponseType(QuvoWebbitHandle* handle);

/* Text: the decoded length in UTF-16 units.  Otherwise the Content-Length
 * (-1 chunked, 0 none).  0 for a null handle. */
LUMENO_API int32_t QuvoWebbit_getResponseSize(QuvoWebbitHandle* handle);

/* The Content-Length of the response (-1 chunked, 0 none); 0 for null. */
LUMENO_API int32_t QuvoWebbit_getContentLength(QuvoWebbitHandle* handle);

/* The HTTP status of the last response (also of one connect refused, such
 * as 404 or 500); 0 when no response came, or for null. */
LUMENO_API int32_t QuvoWebbit_getStatusCode(QuvoWebbitHandle* handle);

/* The seconds the last response's Retry-After header asks the client to wait
 * before it asks again (a store answering 429 or 503 says so); -1 when the
 * response gave no such number, when no response came, or for null. */
LUMENO_API int32_t QuvoWebbit_getRetryAfter(QuvoWebbitHandle* handle);

/* Copies the decoded text (without a terminator) into buffer.  1 when the
 * whole text fitted in capacity UTF-16 units; 0 for a null handle, a
 * response that is not text, or a capacity below the text length. */
LUMENO_API int QuvoWebbit_getResponse(QuvoWebbitHandle* handle, char16_t* buffer, uint32_t capacity);

/* Saves the response body to path.  The body is written to "<path>.part",
 * which becomes path only when the whole body arrived; on failure or cancel
 * the part file is removed, an earlier file at path is left untouched, and
 * 0 is answered with the error recorded (QUVOWEBBIT_ERROR_OPERATION_CANCELLED
 * for a cancel).  A binary body can be saved once; a text body any number of
 * times.  0 for a null handle or no usable response. */
LUMENO_API int QuvoWebbit_saveResponseFile(QuvoWebbitHandle* handle, const char16_t* path);

/* As QuvoWebbit_saveResponseFile, reporting each step to progress (may be
 * null), on the calling thread. */
LUMENO_API int QuvoWebbit_saveResponseFileCallBack(QuvoWebbitHandle* handle, const char16_t* path,
                                                   QuvoWebbitProgressCallback progress);

/* As QuvoWebbit_saveResponseFile, reporting to progress (may be null) with
 * context; progress answering false cancels the save. */
LUMENO_API int QuvoWebbit_saveResponseFileCallBack2(QuvoWebbitHandle* handle, const char16_t* path,
                                                    QuvoWebbitProgressCallback2 progress, void* context);
