// Full-text search over a book's objects.  Only Character objects take part
// in a match: spaces, line breaks and pictures between them
// are passed over, so a word is found across a line break.  Every hit is
// marked on its objects with the search-hit flag for the page drawing and
// listed by its first object for the search dialog.  Hidden characters
// (footnote bodies) are searched like any other.
#include "platform/text.h"
#include "xmlbook/qzx_book.h"

namespace Qorin {

int32_t FindTextInQzxBook(QzxBook& book, std::u16string_view word) {
  word = lumeno::trim(word);
  if (word.empty()) return -1;
  if (word == book.lastSearchWord) return int32_t(book.searchHits.size());
  book.lastSearchWord = word;
  book.searchHits.clear();

  // The marks of the previous search go everywhere, not only where this one looks.
  std::vector<int32_t> characters;  // object indices of the Character objects
  for (size_t i = 0; i < book.objects.size(); ++i) {
    QzxObject& object = book.objects[i];
    object.flags &= uint8_t(~kQzxSearchHit);
    if (object.kind == kQzxCharacter) characters.push_back(int32_t(i));
  }
  std::u16string folded;
  for (char16_t c : word) folded.push_back(lumeno::asciiToLower(c));
  const size_t length = folded.size();
  const auto matchesAt = [&](size_t start) {
    for (size_t j = 0; j < length; ++j)
      if (lumeno::asciiToLower(book.objects[size_t(characters[start + j])].character) != folded[j]) return false;
    return true;
  };

  // A failed partial match starts again at the next character; a hit
  // resumes after its last character, so hits never share objects.
  for (size_t start = 0; start + length <= characters.size();) {
    if (!matchesAt(start)) {
      ++start;
      continue;
    }
    for (size_t j = 0; j < length; ++j) book.objects[size_t(characters[start + j])].flags |= kQzxSearchHit;
    book.searchHits.push_back(uint32_t(characters[start]));
    start += length;
  }
  return int32_t(book.searchHits.size());
}

}  // namespace Qorin
