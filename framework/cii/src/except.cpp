// Raising an exception throws the one C++ type that carries it.
#include "cii/except.h"

void Except_raise(const Except_T* exception, const char* file, int line) { throw Except_Raised{exception, file, line}; }
