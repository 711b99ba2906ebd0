/* A C caller of libDrusk that loads the library at run time, as the bulk
 * downloader's callers may: every export is resolved by name. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What one walk through the catalogue saw. */
typedef struct DruskCWalk {
  int32_t tabCount;
  char tabName[64];       /* the first tab's name, UTF-8 */
  int32_t productCount;   /* of the first tab */
  int32_t firstBookNum0;  /* first unit of the first product's book number */
  int64_t bytesReported;  /* sum of the download's progress steps */
  int32_t lastContentLength;
  int downloaded;
  int adult;
  char failure[160];      /* empty when every step ran */
} DruskCWalk;

/* Loads libraryPath, resolves every export, then logs in as userId (ASCII),
 * reads the tabs and the first tab's products, downloads its first product
 * into folder (UTF-8 path) and frees the handle. */
void druskCWalk(const char* libraryPath, const char* userId, const char* password, const char* folder,
                DruskCWalk* walk);

#ifdef __cplusplus
}
#endif
