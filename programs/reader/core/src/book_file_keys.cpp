// Keys from a book file's name (see book_file_keys.h).
#include "reader/book_file_keys.h"

#include <utility>

namespace Qorin {

namespace {

// Takes keys from a book's file name alone, without touching the disk: the length of the stem
// decides how it is cut into key and volume number, and the extension separately decides the type
// letter.
bool EqualsIgnoringAsciiCase(std::u16string_view text, std::u16string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // Only `text` is folded, so `lower` must already be in lower case to match.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

BookFileKeys ParseBookFileName(std::u16string_view path) {
  BookFileKeys keys;
  const size_t separator = path.find_last_of(u"/\\");
  const std::u16string_view name = separator == std::u16string_view::npos ? path : path.substr(separator + 1);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return keys;
  const std::u16string_view stem = name.substr(0, dot);
  const std::u16string_view extension = name.substr(dot);
  // Only the length is checked, not that the characters are digits: "123456789.bpub" gives key
  // 123456, volume 789 and letter A, while an eleven-character stem is cut 9 and 2.
  if (stem.size() == 9) {
    keys.keyNumber = stem.substr(0, 6);
    keys.volumeNumber = stem.substr(6, 3);
  } else if (stem.size() == 11) {
    keys.keyNumber = stem.substr(0, 9);
    keys.volumeNumber = stem.substr(9, 2);
  }
  static constexpr std::pair<std::u16string_view, std::u16string_view> kTypeLetters[] = {
      {u".bpub", u"A"}, {u".kpub", u"9"}, {u".bpdf", u"B"}, {u".baud", u"D"}};
  for (const auto& [ext, letter] : kTypeLetters)
    if (EqualsIgnoringAsciiCase(extension, ext)) keys.typeLetter = letter;
  return keys;
}

}  // namespace Qorin
