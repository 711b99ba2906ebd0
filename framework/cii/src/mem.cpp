// Memory functions over the C heap.  Sizes of zero are rounded up to one
// byte so that a successful call never returns null.
#include "cii/mem.h"

#include <cstdint>
#include <cstdlib>

void* Mem_alloc(std::size_t size, const char*, int) { return std::malloc(size == 0 ? 1 : size); }

void* Mem_calloc(std::size_t count, std::size_t size, const char*, int) {
  if (count == 0 || size == 0) return std::calloc(1, 1);
  if (count > SIZE_MAX / size) return nullptr;
  return std::calloc(count, size);
}

void* Mem_resize(void* block, std::size_t size, const char*, int) { return std::realloc(block, size == 0 ? 1 : size); }

void Mem_free(void* block, const char*, int) { std::free(block); }
