// Locale-independent ASCII case handling and trimming.
#include <algorithm>

#include "platform/text.h"

namespace lumeno {
namespace {

// Compares, lowers and trims text of either character width through two shared templates.
// Comparison lowers one character of each side at a time and stops at the first difference, so it
// needs no copies; when one text is the start of the other, the shorter sorts first, as "ab"
// before "ABC". Equality, prefix and suffix tests all rest on it.
template <typename Char>
int compareFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = asciiToLower(a[i]);
    auto y = asciiToLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Gives a view into the caller's text, which must outlive it. The second loop stops at `begin`, so
// text of nothing but spaces ends as an empty view.
template <typename Char>
std::basic_string_view<Char> trimmed(std::basic_string_view<Char> text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isAsciiSpace(char16_t(text[begin]))) ++begin;
  while (end > begin && isAsciiSpace(char16_t(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::u16string asciiLowered(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = asciiToLower(c);
  return out;
}
std::string asciiLowered(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = asciiToLower(c);
  return out;
}
int compareIgnoreCase(std::u16string_view a, std::u16string_view b) { return compareFolded(a, b); }
int compareIgnoreCase(std::string_view a, std::string_view b) { return compareFolded(a, b); }
// Unequal lengths can never match here, so they are settled before any character is read.
bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && compareFolded(a, b) == 0;
}
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && compareFolded(a, b) == 0;
}
bool startsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}
// The length test comes first because the subtraction would wrap for a suffix longer than the
// text.
bool endsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && equalsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}
std::u16string_view trim(std::u16string_view text) { return trimmed(text); }
std::string_view trim(std::string_view text) { return trimmed(text); }

}  // namespace lumeno
