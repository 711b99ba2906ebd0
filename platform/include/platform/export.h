// Marks the flat C entry points that a shared library exports.  Everything
// else in a library is built with hidden visibility.
#pragma once

#define LUMENO_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define LUMENO_EXTERN_C extern "C"
#else
#define LUMENO_EXTERN_C
#endif

#define LUMENO_API LUMENO_EXTERN_C LUMENO_EXPORT
