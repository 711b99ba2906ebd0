/* Drusk: the store catalogue client of the bulk downloader.
 *
 * It logs in to the store's catalogue, lists the catalogue's tabs and the
 * products of one tab, and downloads a product's book file into a folder
 * with progress reports.  Everything it answers lands in caller buffers;
 * only the handle crosses the boundary, and only Drusk_free destroys it.
 *
 * Ownership: Drusk_new returns a heap handle or null; Drusk_free(&h)
 * releases it and nulls the caller's variable.  Every function but
 * Drusk_new, Drusk_free and Drusk_login answers its failure value (0, -1 or
 * false, as noted) for a null handle or a handle that is not logged in.
 *
 * Threads: each handle has one lock, held by every call for its whole run
 * (network exchange and file writing included), so calls on one handle from
 * several threads run one after another.  Handles are independent.
 *
 * Texts are null-terminated UTF-16; counts and indexes are int32; booleans
 * are one byte holding 1 or 0.
 *
 * Calling order: Drusk_new, Drusk_login, Drusk_getTabControlCount before
 * any call taking a tab index, Drusk_getProductCount for a tab before
 * Drusk_getProductList, Drusk_download once the tab list was read, and
 * Drusk_free at the end.
 */
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#include <uchar.h>
#endif

#include "platform/export.h"

typedef struct DruskHandle DruskHandle;

/* One product of a tab's list, as Drusk_getProductList fills it.  Other
 * programs read this record, so its layout is fixed: 952 bytes, no padding.
 * Each text is cut to fit its field and always terminated (author and
 * publisher keep at most 100 characters). */
#pragma pack(push, 1)
typedef struct DruskProductRecord {
  char16_t bookNum[12];    /* book number, or the serial number of an episode */
  char16_t splitNum[4];    /* volume */
  char16_t fileType[4];    /* file type letter */
  char16_t title[92];
  char16_t subtitle[42];
  char16_t name[92];       /* the episode's name */
  char16_t author[102];
  char16_t publisher[102];
  char16_t orderTime[20];  /* "YYYY-MM-DD hh:mm:ss" */
  int32_t serialCount;
  int32_t tabIndex;        /* the tab the list was read for */
  int32_t listIndex;       /* position in that tab's list, from 0 */
} DruskProductRecord;
#pragma pack(pop)

/* Download progress: the content length of the book file (-1 when the store
 * sends it chunked) and the bytes written since the previous call.  Called
 * on the downloading thread. */
typedef void (*DruskProgressCallback)(int32_t contentLength, int32_t bytesSincePrevious);

/* A new handle for the site named (only "vantiro", exactly, can log in; a
 * handle for any other name, or a null name, never does).  Null only when
 * memory runs out. */
LUMENO_API DruskHandle* Drusk_new(const char16_t* site);

/* Frees *handle and sets it to null.  A null address or handle does nothing
 * (but null the variable). */
LUMENO_API void Drusk_free(DruskHandle** handle);

/* Logs in with the member's id and password (null reads as empty).  True
 * when logged in.  A failed log-in leaves an earlier log-in in force. */
LUMENO_API bool Drusk_login(DruskHandle* handle, const char16_t* userId, const char16_t* password);

/* True when the handle is logged in and the member is an adult. */
LUMENO_API bool Drusk_isAdult(DruskHandle* handle);

/* Reads the catalogue's tab list anew; its number of tabs, 0 on failure. */
LUMENO_API int32_t Drusk_getTabControlCount(DruskHandle* handle);

/* The length in characters of tab index's name; the name with its
 * terminator is copied into buffer (may be null) only when size (in
 * characters) is larger than the length.  -1 for a bad index, 0 before
 * log-in. */
LUMENO_API int32_t Drusk_getTabControlName(DruskHandle* handle, int32_t index, char16_t* buffer, int32_t size);

/* Makes tab the current tab and reads its product list anew; the number of
 * products, 0 on failure (then the handle holds no products). */
LUMENO_API int32_t Drusk_getProductCount(DruskHandle* handle, int32_t tab);

/* Fills records[0 .. count-1] from the current tab's products (records may
 * be null: nothing is written).  The number of products; -1 when capacity
 * is below it (nothing written); 0 before log-in. */
LUMENO_API int32_t Drusk_getProductList(DruskHandle* handle, DruskProductRecord* records, int32_t capacity);

/* Fills records[0 .. n-1] from the first n of the current tab's products,
 * n being the smaller of capacity and their number: a caller that shows a
 * part of a long list holds records for that part only.  The number
 * written; -1 for a negative capacity or null records with a capacity
 * above 0; 0 before log-in. */
LUMENO_API int32_t Drusk_getFirstProducts(DruskHandle* handle, DruskProductRecord* records, int32_t capacity);

/* Downloads the book file of product index of tab into folder, reporting to
 * progress (may be null).  A tab other than the current one has its product
 * list read first.  The file is written beside its final name and renamed
 * only when complete; a failed download leaves no file and any earlier file
 * of that name untouched.  True when the file was saved. */
LUMENO_API bool Drusk_download(DruskHandle* handle, int32_t tab, int32_t index, const char16_t* folder,
                               DruskProgressCallback progress);

/* Cancels downloads on handle (cancel true) or lifts that (false), from any
 * thread: the one call that does not wait for the handle's lock.  While
 * cancelled, the download running now ends soon and every later one at
 * once, each answering false and leaving no file (an earlier file of that
 * name untouched).  New handles are not cancelled.  A null handle does
 * nothing; the caller keeps the handle alive during the call. */
LUMENO_API void Drusk_cancelDownloads(DruskHandle* handle, bool cancel);

/* The HTTP client's error number (QUVOWEBBIT_ERROR_*, webbit.h) of the
 * handle's last catalogue request (log-in, tab list, product list,
 * download reply or book file): 0 when the store answered (also when the
 * answer was refused), the file error of a book file that could not be
 * written (3 path not found, 5 access denied, 112 disk full, 206 name too
 * long, 29 write fault), QUVOWEBBIT_ERROR_TIMEOUT when no whole reply came in time,
 * QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE when the reply was longer than the
 * client takes, QUVOWEBBIT_ERROR_OPERATION_CANCELLED after
 * Drusk_cancelRequest.  0 for a null handle. */
LUMENO_API uint32_t Drusk_getLastRequestError(DruskHandle* handle);

/* The HTTP status of the store's reply to the handle's last catalogue
 * request (200, or a refusal such as 404 or a server error such as 500);
 * 0 when no reply came, and for a null handle. */
LUMENO_API int32_t Drusk_getLastRequestStatus(DruskHandle* handle);

/* Ends the store requests of every call on handle that began before it
 * (log-in, tab list, product list, a download's list and reply), from any
 * thread and without waiting for the handle's lock: a call running or
 * waiting for the lock fails soon as on a network failure.  Calls begun
 * later run as usual.  A null handle does nothing; the caller keeps the
 * handle alive during the call. */
LUMENO_API void Drusk_cancelRequest(DruskHandle* handle);

/* The seconds, rounded up, until a request or download of handle that the
 * store asked to wait (a busy reply naming a pause) is sent again; 0 when
 * none waits, and for a null handle.  From any thread, without waiting for
 * the handle's lock, so a window can say how long the store keeps it. */
LUMENO_API int32_t Drusk_getRetryWait(DruskHandle* handle);
