/* libParvoUpdate.so: updates the reader product's files.  The launcher
 * loads it by file name from the program folder.  Texts are UTF-16;
 * boolean results are 1 or 0; every function accepts a null handle. */
#pragma once

#include <stdint.h>

#include "platform/export.h"

typedef struct ParvoUpdateHandle ParvoUpdateHandle;
/* (total bytes, -1 for a reply without a length; bytes written in this
 * step).  Answers non-zero to go on, 0 to stop: the file's transfer then
 * ends and ParvoUpdate_process fails, the installed file untouched.  While
 * no byte arrives it is called with (0, 0) at least every 100 ms, so a stop
 * is heard during a stalled download too. */
typedef int32_t (*UpdateProgressCallback)(int32_t total, int32_t bytesThisStep);

LUMENO_API ParvoUpdateHandle* ParvoUpdate_new(const char16_t* stagingFolder);
LUMENO_API int32_t ParvoUpdate_isChanged(ParvoUpdateHandle* handle);
LUMENO_API int32_t ParvoUpdate_getCount(ParvoUpdateHandle* handle);
LUMENO_API const char16_t* ParvoUpdate_getFileName(ParvoUpdateHandle* handle, int32_t index);
LUMENO_API const char16_t* ParvoUpdate_getNoticeUrl(ParvoUpdateHandle* handle);
LUMENO_API int32_t ParvoUpdate_process(ParvoUpdateHandle* handle, int32_t index, UpdateProgressCallback progress);
LUMENO_API int32_t ParvoUpdate_processAll(ParvoUpdateHandle* handle);
LUMENO_API int32_t ParvoUpdate_needAfterService(ParvoUpdateHandle* handle);
LUMENO_API void ParvoUpdate_free(ParvoUpdateHandle** handle);
