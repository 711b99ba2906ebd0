// Feeds arbitrary bytes to the unzip function as an archive, then walks and
// frees whatever entries it produced.
#include <cstddef>
#include <cstdint>

#include "unzip/zip_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NemboList* list = nemboList_new();
  if (ZUH_memory2UnzipMemory(data, static_cast<uint32_t>(size), list, 0) == 1) {
    volatile uint32_t sum = 0;
    for (NemboListPosition position = nemboList_headPosition(list); position != nullptr;) {
      auto* entry = static_cast<ZipEntry*>(nemboList_next(list, &position));
      for (uint32_t i = 0; i < entry->size; ++i) sum = sum + entry->data[i];
    }
  }
  nemboList_free(&list, ZUH_zipEntryFree);
  return 0;
}
