// The 8-bit interned text exports: guards over the shared text algorithms.
// A failure inside (memory) gives null or -1 rather than an exception.
#include "cii/except.h"
#include "nembo/nembo.h"
#include "text_algorithms.h"

using Char = char;

const Char* nemboStringA(const Char* text) {
  // The result type is spelled out because a bare nullptr would not give a character pointer type.
  // The int functions below can take theirs from 0 or -1.
  return Except_shield<const Char*>(nullptr, [&] { return nembo::intern(nembo::View<Char>(text)); });
}
int nemboStringA_Compare(const Char* a, const Char* b) {
  // The fallback is 0, the same answer as for equal texts.
  return Except_shield(0, [&] { return nembo::compare(a, b); });
}
int nemboStringA_CompareNoCase(const Char* a, const Char* b) {
  return Except_shield(0, [&] { return nembo::compareNoCase(a, b); });
}
// Removing 2 characters at index 1 of "abcdef" gives "adef"; a count of 10 there gives "a".
const Char* nemboStringA_Delete(const Char* text, int index, int count) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::deleteAt(text, index, count); });
}
// The result counts from the beginning of the text, not from `start`: "bc" in "abcabc" from 2 is
// found at 4. The fallback -1 reads as not found.
int nemboStringA_Find(const Char* text, const Char* sub, int start) {
  return Except_shield(-1, [&] { return nembo::find(text, sub, start); });
}
int nemboStringA_FindChar(const Char* text, Char c, int start) {
  return Except_shield(-1, [&] { return nembo::findChar(text, c, start); });
}
int nemboStringA_FindOneOf(const Char* text, const Char* set) {
  return Except_shield(-1, [&] { return nembo::findOneOf(text, set); });
}
const Char* nemboStringA_Format(const Char* format, ...) {
  va_list args;
  va_start(args, format);
  // The shield returns a fallback rather than letting an exception out, so va_end below still runs
  // after a failure. The arguments are started and ended here because only the variadic function
  // itself can do so.
  const Char* result = Except_shield<const Char*>(nullptr, [&] { return nembo::format(format, args); });
  va_end(args);
  return result;
}
// Inserting "X" at index 1 of "abc" gives "aXbc", while index 3 is the end and gives "abc" back.
const Char* nemboStringA_Insert(const Char* text, int index, const Char* sub) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::insert(text, index, sub); });
}
const Char* nemboStringA_Left(const Char* text, int count) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::left(text, count); });
}
// The flag picks the direction: false folds to lower case here, true to upper case in
// nemboStringA_MakeUpper.
const Char* nemboStringA_MakeLower(const Char* text) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::changeCase(text, false); });
}
const Char* nemboStringA_MakeUpper(const Char* text) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::changeCase(text, true); });
}
// From "abcdef", start 4 and count 5 give "ef". Null can mean a start past the end, a negative
// count or a failure, so callers must test for it before using the result.
const Char* nemboStringA_Mid(const Char* text, int start, int count) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::mid(text, start, count); });
}
const Char* nemboStringA_Remove(const Char* text, Char c) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::remove(text, c); });
}
// Matches do not overlap and are taken from the left, so replacing "aa" by "b" in "aaa" gives
// "ba".
const Char* nemboStringA_Replace(const Char* text, const Char* oldSub, const Char* newSub) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::replace(text, oldSub, newSub); });
}
int nemboStringA_ReverseFind(const Char* text, Char c) {
  return Except_shield(-1, [&] { return nembo::reverseFind(text, c); });
}
const Char* nemboStringA_Right(const Char* text, int count) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::right(text, count); });
}
// The caller's position is the only state between calls, so the same text must be passed each
// time. With "a,,b" and ",", the first call gives "a" and leaves position 2, the second skips the
// empty token and gives "b", and the third gives null. A failure also gives null, which ends the
// caller's loop.
const Char* nemboStringA_Tokenize(const Char* text, const Char* delimiters, int* position) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::tokenize(text, delimiters, position); });
}
const Char* nemboStringA_Trim(const Char* text) {
  // The two flags choose the ends, first the start and then the end of the text; the one-sided
  // forms below clear one of them.
  return Except_shield<const Char*>(nullptr, [&] { return nembo::trimWhiteSpace(text, true, true); });
}
const Char* nemboStringA_TrimChar(const Char* text, const Char* set) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::trimSet(text, set, true, true); });
}
// For "  a b " this gives "a b "; inner and trailing spaces stay.
const Char* nemboStringA_TrimLeft(const Char* text) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::trimWhiteSpace(text, true, false); });
}
const Char* nemboStringA_TrimLeftChar(const Char* text, const Char* set) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::trimSet(text, set, true, false); });
}
const Char* nemboStringA_TrimRight(const Char* text) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::trimWhiteSpace(text, false, true); });
}
// `set` is a list of single characters, not a suffix: trimming "xy" from the end of "axyx" leaves
// "a". A text made up only of such characters gives null, not an empty text.
const Char* nemboStringA_TrimRightChar(const Char* text, const Char* set) {
  return Except_shield<const Char*>(nullptr, [&] { return nembo::trimSet(text, set, false, true); });
}
