// The three keys under which the library keeps a book's notes (book
// number, volume number, file-type letter), worked out from the book
// file's name alone, and the percent text stored with every note.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Qorin {

struct BookNoteKeys {
  std::u16string bookNumber;
  std::u16string volumeNumber;
  std::u16string fileType;
};

// A nine-character stem splits 6 + 3, an eleven-character one 9 + 2; the
// extension (any case) gives "A", "9", "B" or "D".  Anything else stays
// empty.
BookNoteKeys BookNoteKeysFromPath(std::u16string_view bookFile);

// page / pageCount * 100 as "%4.1f" without surrounding blanks; "0.0"
// for a book without pages.
std::u16string PercentText(int32_t page, int32_t pageCount);

}  // namespace Qorin
