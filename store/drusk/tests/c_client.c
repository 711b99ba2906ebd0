/* The C walk through libDrusk: dlopen, every export by name, log-in, tabs,
 * products and one download. */
#include "c_client.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "drusk/drusk.h"

/* Drives the library as a plain C program would, through function pointers looked up by name, and
   records what it saw in a DruskCWalk for the caller to judge. Each stage runs only if the one it
   needs succeeded: log-in, then tabs and products, then a download of the first product. These
   pointer types must match the exports' signatures, since dlsym checks none of it. */
typedef DruskHandle* (*NewFunction)(const char16_t*);
typedef void (*FreeFunction)(DruskHandle**);
typedef bool (*LoginFunction)(DruskHandle*, const char16_t*, const char16_t*);
typedef bool (*IsAdultFunction)(DruskHandle*);
typedef int32_t (*TabCountFunction)(DruskHandle*);
typedef int32_t (*TabNameFunction)(DruskHandle*, int32_t, char16_t*, int32_t);
typedef int32_t (*ProductCountFunction)(DruskHandle*, int32_t);
typedef int32_t (*ProductListFunction)(DruskHandle*, DruskProductRecord*, int32_t);
typedef bool (*DownloadFunction)(DruskHandle*, int32_t, int32_t, const char16_t*, DruskProgressCallback);

/* The progress callback has no context argument, so its totals live in statics, which druskCWalk
   resets at the start and copies out at the end. */
static int64_t bytesReported;
static int32_t lastContentLength;

static void onProgress(int32_t contentLength, int32_t bytes) {
  bytesReported += bytes;
  lastContentLength = contentLength;
}

/* ASCII or UTF-8 (BMP only) to UTF-16; enough for the test's texts. */
static void toUtf16(const char* text, char16_t* out, size_t capacity) {
  size_t length = 0;
  const unsigned char* in = (const unsigned char*)text;
  while (*in && length + 1 < capacity) {
    if (*in < 0x80) {
      out[length++] = *in++;
    } else if ((*in & 0xE0) == 0xC0) {
      /* The bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9. */
      out[length++] = (char16_t)(((in[0] & 0x1F) << 6) | (in[1] & 0x3F));
      in += 2;
    } else {
      out[length++] = (char16_t)(((in[0] & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
      in += 3;
    }
  }
  out[length] = 0;
}

static void toUtf8(const char16_t* text, char* out, size_t capacity) {
  size_t length = 0;
  /* A unit takes up to 3 bytes and the terminator one more. With a capacity of 64, the loop stops
     after 20 three-byte characters, at 60 bytes. */
  for (; *text && length + 4 < capacity; ++text) {
    if (*text < 0x80) {
      out[length++] = (char)*text;
    } else if (*text < 0x800) {
      out[length++] = (char)(0xC0 | (*text >> 6));
      out[length++] = (char)(0x80 | (*text & 0x3F));
    } else {
      out[length++] = (char)(0xE0 | (*text >> 12));
      out[length++] = (char)(0x80 | ((*text >> 6) & 0x3F));
      out[length++] = (char)(0x80 | (*text & 0x3F));
    }
  }
  out[length] = 0;
}

/* Declares its variable in the calling function, so it cannot be wrapped in a block. It relies on
   `library` and `walk` being in scope, and a missing export returns from druskCWalk itself. */
#define RESOLVE(type, variable, name)                                               \
  type variable = (type)dlsym(library, name);                                       \
  if (!variable) {                                                                  \
    snprintf(walk->failure, sizeof walk->failure, "no export %s", name);            \
    dlclose(library);                                                               \
    return;                                                                         \
  }

void druskCWalk(const char* libraryPath, const char* userId, const char* password, const char* folder,
                DruskCWalk* walk) {
  memset(walk, 0, sizeof *walk);
  bytesReported = 0;
  lastContentLength = 0;
  void* library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    snprintf(walk->failure, sizeof walk->failure, "dlopen: %s", dlerror());
    return;
  }
  RESOLVE(NewFunction, druskNew, "Drusk_new")
  RESOLVE(FreeFunction, druskFree, "Drusk_free")
  RESOLVE(LoginFunction, druskLogin, "Drusk_login")
  RESOLVE(IsAdultFunction, druskIsAdult, "Drusk_isAdult")
  RESOLVE(TabCountFunction, druskTabCount, "Drusk_getTabControlCount")
  RESOLVE(TabNameFunction, druskTabName, "Drusk_getTabControlName")
  RESOLVE(ProductCountFunction, druskProductCount, "Drusk_getProductCount")
  RESOLVE(ProductListFunction, druskProductList, "Drusk_getProductList")
  RESOLVE(DownloadFunction, druskDownload, "Drusk_download")

  char16_t id[64], secret[64], target[512];
  toUtf16(userId, id, 64);
  toUtf16(password, secret, 64);
  toUtf16(folder, target, 512);

  DruskHandle* handle = druskNew(u"vantiro");
  if (!handle || !druskLogin(handle, id, secret)) {
    snprintf(walk->failure, sizeof walk->failure, "log-in failed");
  } else {
    walk->adult = druskIsAdult(handle);
    walk->tabCount = druskTabCount(handle);
    char16_t name[32];
    /* With no buffer, the call only reports the length, which sizes the real call below. */
    const int32_t length = druskTabName(handle, 0, NULL, 0);
    if (length >= 0 && length < 32 && druskTabName(handle, 0, name, length + 1) == length) toUtf8(name, walk->tabName, 64);
    walk->productCount = druskProductCount(handle, 0);
    DruskProductRecord records[8];
    /* More than 8 products would not fit `records`, and the list call would refuse them, so such a
       list skips the download. */
    if (walk->productCount > 0 && walk->productCount <= 8 &&
        druskProductList(handle, records, 8) == walk->productCount) {
      walk->firstBookNum0 = records[0].bookNum[0];
      walk->downloaded = druskDownload(handle, 0, 0, target, onProgress);
    }
  }
  /* Outside the branches, so a handle whose log-in failed is freed as well. */
  druskFree(&handle);
  if (handle) snprintf(walk->failure, sizeof walk->failure, "free left the handle");
  walk->bytesReported = bytesReported;
  walk->lastContentLength = lastContentLength;
  /* Comes last because the function pointers lead into the library and are dead once it is
     unloaded. */
  dlclose(library);
}
