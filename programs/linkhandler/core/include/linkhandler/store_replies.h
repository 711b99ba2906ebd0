// Reading the two store replies a link leads to: the store item behind a
// store page, and the book file's address.  A missing element or attribute
// reads as empty text; neither reader ever fails otherwise.
#pragma once

#include <string>
#include <string_view>

namespace lumeno {

// The first "row" of the first element "root".
struct StoreItemRow {
  std::u16string url;  // the book information service
  std::u16string book_num;
  std::u16string serial_num;
  std::u16string split_num;
  std::u16string file_type;
  std::u16string preview_url;
};

StoreItemRow readStoreItemReply(std::u16string_view reply);

// The "url" of "lumeno"'s child "download"; empty unless the reply is longer
// than 5 characters and starts with exactly "<?xml" (no byte-order mark or
// white space before it).
std::u16string readBookFileReply(std::u16string_view reply);

}  // namespace lumeno
