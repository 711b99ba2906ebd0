// Feeds arbitrary bytes to the book-package reader as a book file, then
// reads every entry, the first entry and the metadata it offers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bookpackage/book_package.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/book_package_fuzzer." + std::to_string(::getpid()) + ".bpub";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  BookPackage* package = BookPackage_open(lumeno::utf8ToUtf16(path).c_str());
  if (package != nullptr) {
    volatile uint32_t sum = 0;
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    for (int32_t i = 0; i < BookPackage_entryCount(package); ++i) {
      if (!BookPackage_readEntry(package, BookPackage_entryName(package, i), &bytes, &length)) continue;
      for (uint32_t k = 0; k <= length; ++k) sum = sum + bytes[k];  // the zero byte after the entry too
    }
    if (BookPackage_readFirstEntry(package, &bytes, &length)) sum = sum + length;
    for (const char16_t* key : {u"title", u"adult", u"user_id"}) {
      char16_t* value = BookPackage_getMeta(package, key);
      BookPackage_freeText(&value);
    }
    BookPackage_close(&package);
  }
  std::remove(path.c_str());
  return 0;
}
