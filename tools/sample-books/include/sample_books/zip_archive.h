// Writes ZIP archives in memory, for the book files this project makes for
// itself (sample books, fixtures, the store simulator's files).
#pragma once

#include <string>
#include <vector>

namespace lumeno::samples {

struct ZipMember {
  std::string name;     // UTF-8, "/"-separated
  std::string content;  // the entry's bytes
  bool stored = false;  // no compression (an EPUB's "mimetype" must be stored)
};

// The archive's bytes, members in the given order; empty when libzip fails.
std::string makeZipArchive(const std::vector<ZipMember>& members);

}  // namespace lumeno::samples
