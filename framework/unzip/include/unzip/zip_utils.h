// ZipUtils: a ZIP archive held in memory, unzipped into a NemboList of
// entries held in memory.  The readers look an entry up by name and use its
// bytes; nothing is ever written to disk, so entry names (".." included) are
// only names.
//
// Archives are untrusted: an archive that cannot be read whole and
// consistently (bad offsets, a CRC or size that does not match the bytes,
// an entry over 256 MiB, more than 1 GiB in all, a directory of more
// entries than the memory budget of unzip/directory_budget.h holds)
// gives failure and adds nothing.  Folder entries are not listed, and
// encrypted entries are left out (no password can be given).
#pragma once

#include <stdint.h>

#include "nembo/nembo.h"
#include "platform/export.h"

// One archive file.  The list holds pointers to these.
typedef struct ZipEntry {
  char16_t* name;       // path inside the archive, null-terminated UTF-16 (UTF-8 names, else CP949)
  unsigned char* data;  // the uncompressed bytes, followed by one zero byte
  uint32_t size;        // byte count, without the zero byte
} ZipEntry;

// Appends one ZipEntry per file of the archive (`length` bytes at `archive`)
// to `entries`, in archive order.  `options` is reserved: pass 0.  1 on
// success (also for an archive without files); 0, with the list as it was,
// when an argument is null or the bytes are not a readable ZIP archive.
// The archive bytes stay the caller's; the entries are freed with
// ZUH_zipEntryFree, e.g. nemboList_free(&entries, ZUH_zipEntryFree).
LUMENO_API int ZUH_memory2UnzipMemory(const void* archive, uint32_t length, NemboList* entries, unsigned int options);

// Frees the ZipEntry whose address is in *slot and sets *slot to null; a
// null address or entry is ignored.
LUMENO_API void ZUH_zipEntryFree(void** slot);
