// Qorin::NEMBOStringA: a string object holding one interned 8-bit text.
#define NEMBO_STRING_CLASS NEMBOStringA
#define NEMBO_STRING_CHAR char
#include "nemboCString.inc"
