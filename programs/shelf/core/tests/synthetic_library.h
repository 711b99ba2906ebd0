// A generated library for the tests and benchmarks of the library view's
// long lists, written straight through `Shelvane`: books of every file type,
// book type and sync flag, adult books, two shelves, titles, authors and
// publishers that repeat (so every order has ties), books never downloaded
// or read (empty sort keys), and one-volume series that show as their
// volume.
#pragma once

#include <cstdint>

#include "db/shelvane.h"

namespace lumeno::shelfapp::testing {

struct SyntheticLibrary {
  int32_t firstShelfId = 0;   // most books
  int32_t secondShelfId = 0;  // every ninth book
};

// Adds `books` books to the library's shelf `firstShelfId` and to a second
// shelf it makes.
SyntheticLibrary fillSyntheticLibrary(Shelvane& library, int32_t firstShelfId, int books);

}  // namespace lumeno::shelfapp::testing
