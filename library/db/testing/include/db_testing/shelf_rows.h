// A shelf filled with downloaded books, for the benchmarks that read or
// write a library of a known size.
#pragma once

#include <cstdint>

#include "db/shelvane.h"

namespace dbtest {

// Adds `count` books ("책 0", "책 1", …, book numbers from 200000000) with
// their download rows on shelf `shelfId`, in one batch.  Whether it was
// committed.
bool fillShelf(Shelvane& library, int count, int32_t shelfId);

}  // namespace dbtest
