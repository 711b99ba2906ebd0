// Formatting into new texts allocated with Mem_alloc (free them with Mem_free).
//
// The 8-bit form has the C library's vsnprintf meaning; the UTF-16 form has
// the Windows wide-printf meaning of the platform's u16vformat (%s takes a
// UTF-16 text, %ld is 32 bits).  Null when memory runs out.
#pragma once

#include <cstdarg>

char* FmtA_vstring(const char* format, va_list args);
char16_t* FmtW_vstring(const char16_t* format, va_list args);
