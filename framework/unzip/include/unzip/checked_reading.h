// Reading entries of an untrusted ZIP archive through libzip, with the limits
// every archive reader of the system shares: the unzip library (which
// inflates a whole archive held in memory) and the book package (which opens
// a book file and inflates its entries one at a time, on demand).
//
// An entry is read to its end, so libzip checks its CRC, and must give
// exactly the size the archive declares.
#pragma once

#include <zip.h>

#include <cstdint>
#include <optional>
#include <string>

namespace lumeno::unzip {

// One entry may inflate to at most 256 MiB, an archive to at most 1 GiB in
// all.  How many entries it may list, directory_budget.h says.
constexpr zip_uint64_t kEntryLimit = 256u << 20;
constexpr zip_uint64_t kTotalLimit = 1u << 30;

// An entry's name as UTF-16: names valid as UTF-8 are UTF-8; others come
// from Korean Windows archivers and are CP949.
std::u16string entryName(const char* raw);

// A folder entry: its name ends with "/" or "\".
bool isFolderEntry(const zip_stat_t& stat);
// An encrypted entry, which no reader can open (no password can be given).
bool isEncryptedEntry(const zip_stat_t& stat);

// Reads entry `index` into `destination`, which holds stat.size bytes; false
// when it is unreadable, lies about its size, or would pass the limits (check
// with fitsLimits before allocating).  `total` counts the bytes read so far
// from this archive and grows by the entry's size on success.
bool fitsLimits(const zip_stat_t& stat, zip_uint64_t total);
bool readCheckedEntryInto(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, zip_uint64_t& total,
                          unsigned char* destination);

// The same into a new string; nothing on failure.
std::optional<std::string> readCheckedEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                                            zip_uint64_t& total);

}  // namespace lumeno::unzip
