// The keys a store book's file name carries, worked out from the name alone:
// the notes are kept under them and the store's sale services are asked by
// them.
#pragma once

#include <string>
#include <string_view>

namespace Qorin {

// "<key><volume>.<ext>": a 9-character stem is a 6-character serial number
// and a 3-character split number, an 11-character one a 9-character book
// number and a 2-character split number.  The extension (any case) gives the
// type letter.  Anything else stays empty.
struct BookFileKeys {
  std::u16string keyNumber;
  std::u16string volumeNumber;
  std::u16string typeLetter;  // "A" .bpub, "9" .kpub, "B" .bpdf, "D" .baud
};
BookFileKeys ParseBookFileName(std::u16string_view path);

}  // namespace Qorin
