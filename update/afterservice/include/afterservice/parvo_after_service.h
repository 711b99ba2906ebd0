/* libParvoAfterService.so: finishes an update of the launcher's own files.
 * The reader, the shelf and the audio-book player call it on a thread of
 * their own at start-up when started with "/parvo:needAfterService".
 * Boolean results are 1 or 0; every function accepts a null handle. */
#pragma once

#include <stdint.h>

#include "platform/export.h"

typedef struct ParvoAsHandle ParvoAsHandle;

LUMENO_API ParvoAsHandle* ParvoAs_new(const char16_t* stagingFolder);
LUMENO_API int32_t ParvoAs_hasDontMoveFiles(ParvoAsHandle* handle);
LUMENO_API int32_t ParvoAs_process(ParvoAsHandle* handle);
LUMENO_API void ParvoAs_free(ParvoAsHandle** handle);
