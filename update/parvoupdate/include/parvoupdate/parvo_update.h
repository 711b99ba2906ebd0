/* libParvoUpdate.so: updates the reader product's files.  Each processed
 * file is downloaded and verified into the staging folder; the set is
 * installed all at once when the last of the list is verified.  The
 * launcher loads it by file name from the program folder.  Texts are UTF-16;
 * boolean results are 1 or 0; every function accepts a null handle. */
#pragma once

#include <stdint.h>

#include "platform/export.h"

typedef struct ParvoUpdateHandle ParvoUpdateHandle;
/* (total bytes, -1 for a reply without a length; bytes written in this
 * step).  Its result is ignored: a caller stops an update with
 * ParvoUpdate_stop. */
typedef int32_t (*UpdateProgressCallback)(int32_t total, int32_t bytesThisStep);

LUMENO_API ParvoUpdateHandle* ParvoUpdate_new(const char16_t* stagingFolder);
LUMENO_API int32_t ParvoUpdate_isChanged(ParvoUpdateHandle* handle);
LUMENO_API int32_t ParvoUpdate_getCount(ParvoUpdateHandle* handle);
LUMENO_API const char16_t* ParvoUpdate_getFileName(ParvoUpdateHandle* handle, int32_t index);
LUMENO_API const char16_t* ParvoUpdate_getNoticeUrl(ParvoUpdateHandle* handle);
LUMENO_API int32_t ParvoUpdate_process(ParvoUpdateHandle* handle, int32_t index, UpdateProgressCallback progress);
LUMENO_API int32_t ParvoUpdate_processAll(ParvoUpdateHandle* handle);
/* Safe from any thread while another processes: the transfer under way
 * ends at once (also while it waits for a byte) and every later
 * ParvoUpdate_process fails, the installed files untouched. */
LUMENO_API void ParvoUpdate_stop(ParvoUpdateHandle* handle);
LUMENO_API int32_t ParvoUpdate_needAfterService(ParvoUpdateHandle* handle);
LUMENO_API void ParvoUpdate_free(ParvoUpdateHandle** handle);
