// Nembo: interned texts, string classes over them, and three containers of
// pointer-sized values (array, doubly linked list, hash map).
//
// Interned texts.  Every text a nemboStringA_ (8-bit) or nemboStringW_
// (UTF-16) function returns is an atom of the library's atom table: one copy
// per distinct content, so equal results are the same pointer and results
// are compared by pointer.  A result carries no hold: it stays valid until
// the table next changes on any thread (a string object giving back its last
// hold on that text).  Keep results in NEMBOStringA / NEMBOStringW objects to
// hold them.  Inputs need not be interned.  Indexes are 0-based and lengths
// count characters (bytes, or UTF-16 units).  White space is tab, line feed,
// form feed, carriage return and space; case folding touches A-Z and a-z only.
// Texts must not be null; the functions take no locks of their own.
//
// Containers.  Values are untyped pointers that the containers never look
// into or free: the function given to clear or free releases them.  `new`
// returns a heap object or null; `free` takes the address of the caller's
// variable and sets it to null.  Every function answers 0 or null for a null
// handle, a position of another list is not detected, and an index outside
// the container gives 0 (null) and changes nothing.  A container is used by
// one thread at a time.
#pragma once

#include "platform/export.h"

#ifdef __cplusplus
#include <cstdarg>
#else
#include <stdarg.h>
#include <uchar.h>
#endif

// ---- Interned text functions (8-bit form; the W form below is the same) ----

// The interned copy of a text.
LUMENO_API const char* nemboStringA(const char* text);
// -1, 0 or 1: ordinal order, characters as unsigned values.
LUMENO_API int nemboStringA_Compare(const char* a, const char* b);
// -1, 0 or 1 with a-z folded to A-Z; the 8-bit form orders the folded
// characters as signed bytes (128 and above before ASCII), the W form unsigned.
LUMENO_API int nemboStringA_CompareNoCase(const char* a, const char* b);
// The text without `count` characters from `index` (cut at `index` when that
// reaches the end); unchanged for an index below 0 or at or past the end.
LUMENO_API const char* nemboStringA_Delete(const char* text, int index, int count);
// Index of the first occurrence of `sub` at or after `start`, -1 if none; an
// empty `sub` is never found.
LUMENO_API int nemboStringA_Find(const char* text, const char* sub, int start);
// Index of the first `c` at or after `start`, -1 if none.
LUMENO_API int nemboStringA_FindChar(const char* text, char c, int start);
// Index of the first character of `text` that is in `set`, -1 if none.
LUMENO_API int nemboStringA_FindOneOf(const char* text, const char* set);
// The formatted text (vsnprintf meaning; the W form has the Windows wide
// meaning: %s takes a UTF-16 text, %ld is 32 bits); null when memory runs out.
LUMENO_API const char* nemboStringA_Format(const char* format, ...);
// The text with `sub` inserted before `index`; unchanged for an index below 0
// or at or past the end, so nothing can be appended.
LUMENO_API const char* nemboStringA_Insert(const char* text, int index, const char* sub);
// The first `count` characters (all when the text is shorter).
LUMENO_API const char* nemboStringA_Left(const char* text, int count);
LUMENO_API const char* nemboStringA_MakeLower(const char* text);
LUMENO_API const char* nemboStringA_MakeUpper(const char* text);
// `count` characters from `start` (below 0 counts as 0), clipped at the end;
// null when `start` is at or past the end or `count` is below 0.
LUMENO_API const char* nemboStringA_Mid(const char* text, int start, int count);
// The text without any `c`.
LUMENO_API const char* nemboStringA_Remove(const char* text, char c);
// Every non-overlapping `oldSub`, left to right, replaced by `newSub`; an
// empty `oldSub` replaces nothing.  Always an interned text.
LUMENO_API const char* nemboStringA_Replace(const char* text, const char* oldSub, const char* newSub);
// Index of the last `c`, -1 if none.
LUMENO_API int nemboStringA_ReverseFind(const char* text, char c);
// The last `count` characters (all when the text is shorter).
LUMENO_API const char* nemboStringA_Right(const char* text, int count);
// The next non-empty token at or after *position, ended by a character of
// `delimiters`; *position moves past its delimiter.  At the end: null and
// *position = -1.  Start with *position = 0 and loop until null.
LUMENO_API const char* nemboStringA_Tokenize(const char* text, const char* delimiters, int* position);
// Trims white space (Trim, TrimLeft, TrimRight) or characters of `set` (the
// Char forms) from both ends, the start or the end; null when nothing is left.
LUMENO_API const char* nemboStringA_Trim(const char* text);
LUMENO_API const char* nemboStringA_TrimChar(const char* text, const char* set);
LUMENO_API const char* nemboStringA_TrimLeft(const char* text);
LUMENO_API const char* nemboStringA_TrimLeftChar(const char* text, const char* set);
LUMENO_API const char* nemboStringA_TrimRight(const char* text);
LUMENO_API const char* nemboStringA_TrimRightChar(const char* text, const char* set);

// ---- The same functions over UTF-16 texts ----

LUMENO_API const char16_t* nemboStringW(const char16_t* text);
LUMENO_API int nemboStringW_Compare(const char16_t* a, const char16_t* b);
LUMENO_API int nemboStringW_CompareNoCase(const char16_t* a, const char16_t* b);
LUMENO_API const char16_t* nemboStringW_Delete(const char16_t* text, int index, int count);
LUMENO_API int nemboStringW_Find(const char16_t* text, const char16_t* sub, int start);
LUMENO_API int nemboStringW_FindChar(const char16_t* text, char16_t c, int start);
LUMENO_API int nemboStringW_FindOneOf(const char16_t* text, const char16_t* set);
LUMENO_API const char16_t* nemboStringW_Format(const char16_t* format, ...);
LUMENO_API const char16_t* nemboStringW_Insert(const char16_t* text, int index, const char16_t* sub);
LUMENO_API const char16_t* nemboStringW_Left(const char16_t* text, int count);
LUMENO_API const char16_t* nemboStringW_MakeLower(const char16_t* text);
LUMENO_API const char16_t* nemboStringW_MakeUpper(const char16_t* text);
LUMENO_API const char16_t* nemboStringW_Mid(const char16_t* text, int start, int count);
LUMENO_API const char16_t* nemboStringW_Remove(const char16_t* text, char16_t c);
LUMENO_API const char16_t* nemboStringW_Replace(const char16_t* text, const char16_t* oldSub, const char16_t* newSub);
LUMENO_API int nemboStringW_ReverseFind(const char16_t* text, char16_t c);
LUMENO_API const char16_t* nemboStringW_Right(const char16_t* text, int count);
LUMENO_API const char16_t* nemboStringW_Tokenize(const char16_t* text, const char16_t* delimiters, int* position);
LUMENO_API const char16_t* nemboStringW_Trim(const char16_t* text);
LUMENO_API const char16_t* nemboStringW_TrimChar(const char16_t* text, const char16_t* set);
LUMENO_API const char16_t* nemboStringW_TrimLeft(const char16_t* text);
LUMENO_API const char16_t* nemboStringW_TrimLeftChar(const char16_t* text, const char16_t* set);
LUMENO_API const char16_t* nemboStringW_TrimRight(const char16_t* text);
LUMENO_API const char16_t* nemboStringW_TrimRightChar(const char16_t* text, const char16_t* set);

// ---- Containers ----

typedef struct NemboArray NemboArray;
typedef struct NemboList NemboList;
typedef struct NemboListNode* NemboListPosition;  // a node; valid until it is removed
typedef struct NemboMap NemboMap;

// Called with the address of each value slot by the array's and the list's
// clear and free.
typedef void (*NemboValueFree)(void** slot);
// A list search's test: exactly 1 means "this value".
typedef int (*NemboListPredicate)(const void* key, void* value);
// 0 when two map keys are equal.
typedef int (*NemboMapCompare)(const void* a, const void* b);
typedef unsigned int (*NemboMapHash)(const void* key);
// Called with each map entry's key and the address of its value.
typedef void (*NemboMapEntryFree)(const void* key, void** value);

// Array: values in slots 0 to size - 1.
// A new empty array with room for `capacity` values (100 when 0 or below).
LUMENO_API NemboArray* nemboArray_new(int capacity);
// Appends; a full array grows by a tenth (doubles below 10).  1, or 0 with
// the array unchanged when it cannot grow.
LUMENO_API int nemboArray_add(NemboArray* array, void* value);
LUMENO_API void* nemboArray_get(NemboArray* array, int index);
// Stores a value and returns the one that was there.
LUMENO_API void* nemboArray_setAt(NemboArray* array, int index, void* value);
// Removes and returns a value; later values move down by one.
LUMENO_API void* nemboArray_remove(NemboArray* array, int index);
LUMENO_API void* nemboArray_head(NemboArray* array);
LUMENO_API void* nemboArray_tail(NemboArray* array);
LUMENO_API void* nemboArray_removeHead(NemboArray* array);
LUMENO_API void* nemboArray_removeTail(NemboArray* array);
LUMENO_API int nemboArray_size(NemboArray* array);
// Calls `release` (when not null) on each slot in index order; size becomes 0.
LUMENO_API void nemboArray_clear(NemboArray* array, NemboValueFree release);
// Clears with `release`, frees the array and sets *array to null.
LUMENO_API void nemboArray_free(NemboArray** array, NemboValueFree release);

// List: a doubly linked list of nodes.  Walk it with
//   for (NemboListPosition p = nemboList_headPosition(l); p != NULL;) value = nemboList_next(l, &p);
// A new empty list; null when out of memory.
LUMENO_API NemboList* nemboList_new(void);
LUMENO_API int nemboList_size(NemboList* list);
// Appends or prepends a value; its node, or null (list unchanged) when out of memory.
LUMENO_API NemboListPosition nemboList_addTail(NemboList* list, void* value);
LUMENO_API NemboListPosition nemboList_addHead(NemboList* list, void* value);
// A new node before or after `position`; its node, or null when out of memory.
LUMENO_API NemboListPosition nemboList_insertBefore(NemboList* list, NemboListPosition position, void* value);
LUMENO_API NemboListPosition nemboList_insertAfter(NemboList* list, NemboListPosition position, void* value);
// First or last value, 0 when empty.
LUMENO_API void* nemboList_head(NemboList* list);
LUMENO_API void* nemboList_tail(NemboList* list);
// First or last node, null when empty.
LUMENO_API NemboListPosition nemboList_headPosition(NemboList* list);
LUMENO_API NemboListPosition nemboList_tailPosition(NemboList* list);
// The node or value at `index`, counted from the head.
LUMENO_API NemboListPosition nemboList_getPosition(NemboList* list, int index);
LUMENO_API void* nemboList_get(NemboList* list, int index);
// The value at *position; *position moves to the next (previous) node, null
// past the end.
LUMENO_API void* nemboList_next(NemboList* list, NemboListPosition* position);
LUMENO_API void* nemboList_prev(NemboList* list, NemboListPosition* position);
// Reads a node's value; setAt stores one and returns the one that was there.
LUMENO_API void* nemboList_getAt(NemboList* list, NemboListPosition position);
LUMENO_API void* nemboList_setAt(NemboList* list, NemboListPosition position, void* value);
// The first node from the head for which `test(key, value)` returns exactly 1.
LUMENO_API NemboListPosition nemboList_find(NemboList* list, const void* key, NemboListPredicate test);
// Moves a node to the front.
LUMENO_API void nemboList_moveToHead(NemboList* list, NemboListPosition position);
// Unlink and free a node (by index, the first, the last, or a position) and
// return its value.
LUMENO_API void* nemboList_remove(NemboList* list, int index);
LUMENO_API void* nemboList_removeHead(NemboList* list);
LUMENO_API void* nemboList_removeTail(NemboList* list);
LUMENO_API void* nemboList_removeAt(NemboList* list, NemboListPosition position);
// Calls `release` (when not null) on each node's value slot from the head and
// frees every node.
LUMENO_API void nemboList_clear(NemboList* list, NemboValueFree release);
// Clears with `release`, frees the list and sets *list to null.
LUMENO_API void nemboList_free(NemboList** list, NemboValueFree release);

// Map: a hash map with chained buckets.  The bucket count is the largest of
// 509, 1021, 2053, 4093, 8191, 16381, 32771 and 65521 below `sizeHint`, else
// 509.  Null callbacks take the defaults: keys equal when they are the same
// value, hash = key value >> 2.
LUMENO_API NemboMap* nemboMap_new(int sizeHint, NemboMapCompare compare, NemboMapHash hash);
// The key's value, 0 when absent.
LUMENO_API void* nemboMap_get(NemboMap* map, const void* key);
// Sets the key's value; returns the previous one, 0 for a new key.
LUMENO_API void* nemboMap_put(NemboMap* map, const void* key, void* value);
// Removes the key; returns its value, 0 when absent.
LUMENO_API void* nemboMap_remove(NemboMap* map, const void* key);
LUMENO_API int nemboMap_size(NemboMap* map);
// Calls `release` (when not null) for every entry, bucket by bucket, and
// removes the entries: a later clear or free does not see them again.
LUMENO_API void nemboMap_clear(NemboMap* map, NemboMapEntryFree release);
// Clears with `release`, frees the map and sets *map to null.
LUMENO_API void nemboMap_free(NemboMap** map, NemboMapEntryFree release);

#ifdef __cplusplus
#include "nembo/NEMBOString.h"
#endif
