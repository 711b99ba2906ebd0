// Qorin::NEMBOStringW: a string object holding one interned UTF-16 text.
#define NEMBO_STRING_CLASS NEMBOStringW
#define NEMBO_STRING_CHAR char16_t
#include "nemboCString.inc"
