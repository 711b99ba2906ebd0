/* libPreparo.so: installs the files that must be in place before the
 * product update.  The launcher loads it by file name from the program
 * folder.  Boolean results are 1 or 0; every function accepts a null
 * handle. */
#pragma once

#include <stdint.h>

#include "platform/export.h"

typedef struct PreparoHandle PreparoHandle;

LUMENO_API PreparoHandle* Preparo_new(const char16_t* stagingFolder);
LUMENO_API int32_t Preparo_isChanged(PreparoHandle* handle);
LUMENO_API int32_t Preparo_process(PreparoHandle* handle);
LUMENO_API void Preparo_free(PreparoHandle** handle);
