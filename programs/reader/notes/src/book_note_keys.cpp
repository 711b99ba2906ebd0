// Book keys and percent texts of the reading notes (see book_note_keys.h).
#include "reader_notes/book_note_keys.h"

#include <cstdio>

namespace Qorin {

namespace {

// Folds only A to Z, so the match does not depend on the locale; other characters must be equal as
// they stand.
bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

BookNoteKeys BookNoteKeysFromPath(std::u16string_view bookFile) {
  BookNoteKeys keys;
  const size_t slash = bookFile.find_last_of(u"/\\");
  const std::u16string_view name = slash == std::u16string_view::npos ? bookFile : bookFile.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return keys;
  const std::u16string_view stem = name.substr(0, dot);
  // The dot stays in the extension, since the entries of kTypes carry it too.
  const std::u16string_view extension = name.substr(dot);
  // Lengths count UTF-16 units: "123456001.bpub" gives "123456", "001" and "A".
  if (stem.size() == 9) {
    keys.bookNumber = stem.substr(0, 6);
    keys.volumeNumber = stem.substr(6, 3);
  } else if (stem.size() == 11) {
    keys.bookNumber = stem.substr(0, 9);
    keys.volumeNumber = stem.substr(9, 2);
  }
  static constexpr std::pair<std::u16string_view, std::u16string_view> kTypes[] = {
      {u".bpub", u"A"}, {u".kpub", u"9"}, {u".bpdf", u"B"}, {u".baud", u"D"}};
  // Runs whatever the stem's length, so "notes.KPUB" gets "9" while both numbers stay empty.
  for (const auto& [ext, letter] : kTypes)
    if (SameIgnoringAsciiCase(extension, ext)) keys.fileType = letter;
  return keys;
}

std::u16string PercentText(int32_t page, int32_t pageCount) {
  const double percent = pageCount > 0 ? double(page) / double(pageCount) * 100.0 : 0.0;
  // The longest figure, INT32_MIN over 1, prints 15 characters, so the text is not cut.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%4.1f", percent);
  // Width 4 pads short figures on the left: page 1 of 20 prints " 5.0" and comes back as "5.0".
  std::string_view text(buffer);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::u16string(text.begin(), text.end());
}

}  // namespace Qorin
