// The forms of damage a library file meets, made on a sound SQLite file for
// the tests of what a program keeps of it: garbage over the whole file, the
// file cut short, one page of an index or of a table zeroed, a folder in
// the file's place.  With each, how many rows of a table a reader can still
// reach, computed from the sound file's page map.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace dbtest {

enum class Damage { Garbage, Cut, ZeroedIndexPage, ZeroedTablePage, Folder };
inline constexpr Damage kEveryDamage[] = {Damage::Garbage, Damage::Cut, Damage::ZeroedIndexPage,
                                          Damage::ZeroedTablePage, Damage::Folder};
std::string_view nameOf(Damage damage);

struct DamageDone {
  std::string bytes;     // what the file holds afterwards; empty for a folder
  int64_t rowsLeft = 0;  // rows of the table still reachable by a full scan
  int64_t rowsBefore = 0;
};

// Damages `file`, a sound database nobody has open, in the way named.  For
// the pages that are zeroed or cut off, `table` is the table whose rows are
// counted, and the one whose page (or whose index's page) is zeroed; it
// must span at least three leaf pages, and its rows must fit their pages
// (no overflow), so that every row lost is a row on a damaged page.
// Failures are reported through gtest's ADD_FAILURE.
DamageDone damageDatabase(const std::filesystem::path& file, Damage damage, const std::string& table);

}  // namespace dbtest
