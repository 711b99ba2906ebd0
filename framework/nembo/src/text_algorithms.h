// The text operations behind the nemboStringA_ and nemboStringW_ exports,
// written once over the character type.  Every text they produce is
// interned; inputs need not be.  Indexes and lengths count characters
// (bytes for the 8-bit form, UTF-16 units for the wide form).
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "cii/atom.h"
#include "cii/fmt.h"
#include "cii/mem.h"
#include "platform/text.h"

namespace nembo {

template <class Char>
using View = std::basic_string_view<Char>;
template <class Char>
using Text = std::basic_string<Char>;

template <class Char>
struct Atoms;
template <>
struct Atoms<char> {
  static const char* intern(const char* text, int length) { return AtomA_new(text, length); }
  static char* vformat(const char* format, va_list args) { return FmtA_vstring(format, args); }
  static void retain(const char* atom) { AtomA_Retain(atom); }
  static void release(const char* atom) { AtomA_Release(atom); }
};
template <>
struct Atoms<char16_t> {
  static const char16_t* intern(const char16_t* text, int length) { return AtomW_new(text, length); }
  static char16_t* vformat(const char16_t* format, va_list args) { return FmtW_vstring(format, args); }
  static void retain(const char16_t* atom) { AtomW_Retain(atom); }
  static void release(const char16_t* atom) { AtomW_Release(atom); }
};

template <class Char>
const Char* intern(View<Char> text) {
  return Atoms<Char>::intern(text.data(), static_cast<int>(text.size()));
}

template <class Char>
int lengthOf(const Char* text) {
  return static_cast<int>(std::char_traits<Char>::length(text));
}

// Tab, line feed, form feed, carriage return and space; not vertical tab.
template <class Char>
bool isWhiteSpace(Char c) {
  return c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

inline int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

template <class Char>
int compare(const Char* a, const Char* b) {
  return sign(View<Char>(a).compare(View<Char>(b)));  // char_traits compare unsigned values
}

// Folds a-z only.  The 8-bit form orders folded characters as signed bytes,
// so bytes of 128 and above sort before ASCII; the wide form is unsigned.
template <class Char>
int compareNoCase(const Char* a, const Char* b) {
  auto fold = [](Char c) { return (c >= 'a' && c <= 'z') ? Char(c - 32) : c; };
  const Char* p = a;
  const Char* q = b;
  for (; *p != 0 && *q != 0; ++p, ++q) {
    Char x = fold(*p), y = fold(*q);
    if (x == y) continue;
    if constexpr (sizeof(Char) == 1) return static_cast<signed char>(x) > static_cast<signed char>(y) ? 1 : -1;
    return x > y ? 1 : -1;
  }
  return sign(lengthOf(a) - lengthOf(b));
}

template <class Char>
const Char* deleteAt(const Char* text, int index, int count) {
  Text<Char> result(text);
  int length = static_cast<int>(result.size());
  if (index < 0 || index >= length || count < 0) return intern<Char>(result);
  result.erase(index, count);  // erase clips at the end
  return intern<Char>(result);
}

template <class Char>
int find(const Char* text, const Char* sub, int start) {
  View<Char> haystack(text), needle(sub);
  if (needle.empty() || start < 0 || start >= static_cast<int>(haystack.size())) return -1;
  auto at = haystack.find(needle, start);
  return at == View<Char>::npos ? -1 : static_cast<int>(at);
}

template <class Char>
int findChar(const Char* text, Char c, int start) {
  View<Char> haystack(text);
  if (start < 0 || start >= static_cast<int>(haystack.size())) return -1;
  auto at = haystack.find(c, start);
  return at == View<Char>::npos ? -1 : static_cast<int>(at);
}

template <class Char>
int findOneOf(const Char* text, const Char* set) {
  auto at = View<Char>(text).find_first_of(View<Char>(set));
  return at == View<Char>::npos ? -1 : static_cast<int>(at);
}

template <class Char>
const Char* format(const Char* pattern, va_list args) {
  Char* formatted = Atoms<Char>::vformat(pattern, args);
  if (formatted == nullptr) return nullptr;
  const Char* atom = intern<Char>(formatted);
  FREE(formatted);
  return atom;
}

// Inserting at or past the end does nothing, so this never appends.
template <class Char>
const Char* insert(const Char* text, int index, const Char* sub) {
  Text<Char> result(text);
  if (index >= 0 && index < static_cast<int>(result.size())) result.insert(index, sub);
  return intern<Char>(result);
}

template <class Char>
const Char* left(const Char* text, int count) {
  return intern(View<Char>(text).substr(0, count < 0 ? 0 : count));
}

template <class Char>
const Char* right(const Char* text, int count) {
  View<Char> whole(text);
  std::size_t keep = count < 0 ? 0 : static_cast<std::size_t>(count);
  return intern(keep >= whole.size() ? whole : whole.substr(whole.size() - keep));
}

template <class Char>
const Char* changeCase(const Char* text, bool upper) {
  Text<Char> result(text);
  // A-Z and a-z only, whatever the locale, as the string classes promise.
  for (Char& c : result) c = upper ? lumeno::asciiToUpper(c) : lumeno::asciiToLower(c);
  return intern<Char>(result);
}

template <class Char>
const Char* mid(const Char* text, int start, int count) {
  View<Char> whole(text);
  if (start < 0) start = 0;
  if (start >= static_cast<int>(whole.size()) || count < 0) return nullptr;
  return intern(whole.substr(start, count));
}

template <class Char>
const Char* remove(const Char* text, Char c) {
  Text<Char> result(text);
  std::erase(result, c);
  return intern<Char>(result);
}

// Left to right, non-overlapping.  Every result is interned, also the
// unchanged text, so a caller may always take a hold on what it gets.
template <class Char>
const Char* replace(const Char* text, const Char* oldSub, const Char* newSub) {
  View<Char> whole(text), from(oldSub), to(newSub);
  if (from.empty() || whole.size() < from.size()) return intern(whole);
  Text<Char> result;
  for (std::size_t at = 0; at < whole.size();) {
    if (whole.substr(at, from.size()) == from) {
      result += to;
      at += from.size();
    } else {
      result += whole[at++];
    }
  }
  return intern<Char>(result);
}

// How many non-overlapping occurrences replace() would replace.
template <class Char>
int countOccurrences(const Char* text, const Char* sub) {
  View<Char> whole(text), needle(sub);
  if (needle.empty()) return 0;
  int count = 0;
  for (auto at = whole.find(needle); at != View<Char>::npos; at = whole.find(needle, at + needle.size())) ++count;
  return count;
}

template <class Char>
int reverseFind(const Char* text, Char c) {
  auto at = View<Char>(text).rfind(c);
  return at == View<Char>::npos ? -1 : static_cast<int>(at);
}

// Skips delimiters from *position; returns the token up to the next one and
// moves past it, or null with *position = -1 at the end.  Never empty.
template <class Char>
const Char* tokenize(const Char* text, const Char* delimiters, int* position) {
  View<Char> whole(text), set(delimiters);
  int length = static_cast<int>(whole.size());
  if (*position < 0 || *position >= length) {
    *position = -1;
    return nullptr;
  }
  auto start = whole.find_first_not_of(set, *position);
  if (start == View<Char>::npos) {
    *position = -1;
    return nullptr;
  }
  auto end = whole.find_first_of(set, start);
  if (end == View<Char>::npos) end = whole.size();
  *position = static_cast<int>(end) + 1;
  return intern(whole.substr(start, end - start));
}

// Trims the characters `strip` accepts from the chosen ends; null when
// nothing is left.
template <class Char, class Strip>
const Char* trim(const Char* text, bool leading, bool trailing, Strip strip) {
  View<Char> rest(text);
  while (leading && !rest.empty() && strip(rest.front())) rest.remove_prefix(1);
  while (trailing && !rest.empty() && strip(rest.back())) rest.remove_suffix(1);
  return rest.empty() ? nullptr : intern(rest);
}

template <class Char>
const Char* trimWhiteSpace(const Char* text, bool leading, bool trailing) {
  return trim(text, leading, trailing, isWhiteSpace<Char>);
}

template <class Char>
const Char* trimSet(const Char* text, const Char* set, bool leading, bool trailing) {
  View<Char> members(set);
  return trim(text, leading, trailing, [members](Char c) { return members.find(c) != View<Char>::npos; });
}

}  // namespace nembo
