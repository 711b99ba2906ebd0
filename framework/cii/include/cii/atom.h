// The atom table: one shared, null-terminated copy of every distinct text,
// in an 8-bit (A) and a UTF-16 (W) form.
//
// Equal contents give equal pointers, so interned texts compare by pointer.
// An atom that has been held (Retain) is freed when its last hold is given
// back; an atom that was never held lives on.  A caller that keeps an atom
// past the next change of the table therefore takes a hold.  The table is
// safe to use from several threads at once (one lock).
#pragma once

// The atom for the first `length` characters of `text` (which may hold zero
// characters); null for a null text or a negative length.
const char* AtomA_new(const char* text, int length);
const char16_t* AtomW_new(const char16_t* text, int length);
// The atom for a whole null-terminated text; null for a null text.
const char* AtomA_string(const char* text);
const char16_t* AtomW_string(const char16_t* text);
// Takes or gives back one hold on an atom.  Pointers that are not atoms of
// this table are ignored rather than corrupting it.
void AtomA_Retain(const char* atom);
void AtomW_Retain(const char16_t* atom);
void AtomA_Release(const char* atom);
void AtomW_Release(const char16_t* atom);
// The number of holds on an atom, -1 when the pointer is not an atom (for tests).
int AtomA_holds(const char* atom);
int AtomW_holds(const char16_t* atom);
