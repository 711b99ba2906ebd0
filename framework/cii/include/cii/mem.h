// Checked memory for the framework libraries.
//
// Blocks are plain C heap blocks, so a block that one library allocated with
// its own copy of these functions can be released by the caller's copy of
// Mem_free: the callers of Diskel free its result texts and arrays that way.
// The file and line arguments name the calling source place; they serve
// diagnostics only.  Exhaustion is reported as a null result, never raised,
// so no exception can leave a C export because memory ran out.
#pragma once

#include <cstddef>

// A new block of `size` bytes (at least one), uninitialised; null when none can be had.
void* Mem_alloc(std::size_t size, const char* file, int line);
// A new zeroed block of `count` × `size` bytes; null on overflow or exhaustion.
void* Mem_calloc(std::size_t count, std::size_t size, const char* file, int line);
// The block grown or shrunk to `size` bytes; null (the old block untouched) when it cannot be had.
void* Mem_resize(void* block, std::size_t size, const char* file, int line);
// Releases a block; null is ignored.
void Mem_free(void* block, const char* file, int line);

#define ALLOC(size) Mem_alloc((size), __FILE__, __LINE__)
#define CALLOC(count, size) Mem_calloc((count), (size), __FILE__, __LINE__)
#define RESIZE(block, size) Mem_resize((block), (size), __FILE__, __LINE__)
#define FREE(block) Mem_free((block), __FILE__, __LINE__)
