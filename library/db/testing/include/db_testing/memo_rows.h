// Memos of one book file to fill a notes file that a test then damages:
// rows long enough that a few dozen span several pages, short enough that
// none overflows its page.
#pragma once

#include <cstdint>
#include <string>

#include "db/readinfo.h"

namespace dbtest {

// The memo text of the row of that id (ids run from 1 in a new file).
std::u16string memoText(int32_t id);
// `count` memos of one book file, the i-th (from 1) with memoText(i).
DTOList<ReadInfoDTO> memosOfOneBook(int count);

}  // namespace dbtest
