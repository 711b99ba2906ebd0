// make-fixture-books FOLDER: writes the fixture books (fixture_books.h) into
// FOLDER, for the build, the integration tests and the store simulator.
#include <cstdio>

#include "fixture_books/fixture_books.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-fixture-books FOLDER\n");
    return 2;
  }
  std::string error;
  if (!lumeno::fixtures::writeFixtureBooks(argv[1], &error)) {
    std::fprintf(stderr, "make-fixture-books: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
