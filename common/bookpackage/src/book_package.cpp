// Reading book packages with libzip straight from the file; see
// book_package.h.
//
// Opening reads only the central directory and the metadata, so the shelf
// can read the titles of many large books (audio books run to hundreds of
// megabytes) without inflating them.  Entries are inflated on first use with
// the unzip library's checks and kept until the package closes, because the
// callers hold on to the bytes (the audio decoder reads the recording until
// the end).
#include "bookpackage/book_package.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "bookpackage/entry_names.h"
#include "platform/export_boundary.h"
#include "platform/huge_pages.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "unzip/checked_reading.h"
#include "unzip/directory_budget.h"

namespace {

namespace checked = lumeno::unzip;
using lumeno::bookpackage::isSafeEntryName;
using lumeno::bookpackage::normalizedEntryName;

// Metadata is a few lines; anything larger is not ours.
constexpr zip_uint64_t kMetadataLimit = 1u << 20;
// An archive within the inflated-size limit cannot be much larger than it:
// stored entries add only their headers.
constexpr std::uintmax_t kFileLimit = checked::kTotalLimit + checked::kTotalLimit / 8;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct Item {
  std::u16string name;  // normalised: "/" separators
  zip_uint64_t index;   // in the archive
};

}  // namespace

namespace {

struct InflatedEntry {
  std::unique_ptr<uint8_t[]> bytes;  // followed by one zero byte
  size_t size = 0;
};

}  // namespace

struct BookPackage {
  std::mutex mutex;
  std::unique_ptr<char[]> readBuffer;  // the archive's stream buffer: closed before it goes
  std::unique_ptr<zip_t, ArchiveCloser> archive;
  std::vector<Item> items;  // file entries in archive order
  std::unordered_map<std::u16string, size_t> byName;
  std::unordered_map<std::u16string, size_t> byLoweredName;  // the first of names equal ignoring case
  std::map<size_t, InflatedEntry> inflated;                  // item → bytes, until close
  zip_uint64_t total = 0;                                    // bytes inflated so far
  std::vector<std::pair<std::u16string, std::u16string>> metadata;

  // The bytes of item `item`, inflated once; null when it cannot be read.
  const InflatedEntry* bytesOf(size_t item) {
    if (auto found = inflated.find(item); found != inflated.end()) return &found->second;
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), items[item].index, 0, &stat) != 0 || !checked::fitsLimits(stat, total))
      return nullptr;
    // Read straight into the entry's own buffer, which is not zero-filled
    // first: for a recording of tens of megabytes that fill cost as much as
    // the read.
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(stat.size + 1);
    // A large entry (a PDF book is megabytes) is written whole at once: its
    // pages are made present in one step, not faulted in 4 KB at a time.
    if (stat.size >= lumeno::kHugePageBytes) lumeno::prepareForWriting(bytes.get(), stat.size + 1);
    if (!checked::readCheckedEntryInto(archive.get(), items[item].index, stat, total, bytes.get())) return nullptr;
    bytes[stat.size] = 0;  // handed out as a terminated string as well
    return &inflated.emplace(item, InflatedEntry{std::move(bytes), size_t(stat.size)}).first->second;
  }

  std::optional<size_t> find(const char16_t* name) const {
    std::u16string wanted = normalizedEntryName(name);
    if (auto exact = byName.find(wanted); exact != byName.end()) return exact->second;
    if (auto loose = byLoweredName.find(lumeno::asciiLowered(wanted)); loose != byLoweredName.end())
      return loose->second;
    return std::nullopt;
  }
};

namespace {

// Lists the file entries; false when a name is unsafe or given twice, or the
// directory cannot be read.
bool listEntries(BookPackage& package) {
  zip_int64_t count = zip_get_num_entries(package.archive.get(), 0);
  if (count < 0) return false;
  for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
    zip_stat_t stat;
    if (zip_stat_index(package.archive.get(), index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
      return false;
    std::u16string raw = checked::entryName(stat.name);
    if (checked::isFolderEntry(stat)) {
      // A folder's name must be as safe as a file's: "../" is no folder of ours.
      if (!isSafeEntryName(std::u16string_view(raw).substr(0, raw.size() - 1))) return false;
      continue;
    }
    if (checked::isEncryptedEntry(stat)) continue;
    if (!isSafeEntryName(raw)) return false;
    std::u16string name = normalizedEntryName(raw);
    if (!package.byName.emplace(name, package.items.size()).second) return false;
    package.byLoweredName.emplace(lumeno::asciiLowered(name), package.items.size());
    package.items.push_back({std::move(name), index});
  }
  return true;
}

// Reads the metadata section; a package whose metadata entry is too large,
// damaged or not UTF-8 simply has none.
void readMetadata(BookPackage& package) {
  auto found = package.byName.find(lumeno::bookpackage::kMetadataEntry);
  if (found == package.byName.end()) return;
  zip_stat_t stat;
  zip_uint64_t index = package.items[found->second].index;
  if (zip_stat_index(package.archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
      stat.size > kMetadataLimit)
    return;
  std::optional<std::string> text = checked::readCheckedEntry(package.archive.get(), index, stat, package.total);
  if (!text || !lumeno::isValidUtf8(*text)) return;
  package.metadata = lumeno::iniSectionValues(*text, lumeno::bookpackage::kMetadataSection);
}

// The package's archive, read through a stream with a large buffer: the
// unzip library reads an entry a few kilobytes at a time, and with the
// stream's default buffer a PDF book of megabytes took a thousand system
// calls to read.
bool openArchive(BookPackage& package, const std::filesystem::path& file) {
  constexpr size_t kReadBuffer = 64 * 1024;
  package.readBuffer = std::make_unique_for_overwrite<char[]>(kReadBuffer);
  FILE* stream = std::fopen(file.c_str(), "rbe");
  if (!stream) return false;
  std::setvbuf(stream, package.readBuffer.get(), _IOFBF, kReadBuffer);
  zip_error_t error;
  zip_error_init(&error);
  // The source owns the stream from here and closes it when it is freed.
  zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);  // -1: to the end
  if (!source) {
    std::fclose(stream);
    zip_error_fini(&error);
    return false;
  }
  if (checked::weighDirectory(source) != checked::DirectoryVerdict::Fits) {
    zip_source_free(source);
    zip_error_fini(&error);
    return false;
  }
  package.archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!package.archive) zip_source_free(source);  // not taken over by a failed open
  zip_error_fini(&error);
  return package.archive != nullptr;
}

std::unique_ptr<BookPackage> open(const char16_t* path) {
  std::filesystem::path file = lumeno::diskPath(path);
  std::error_code error;
  // Only a regular file: opening a pipe or a device could block for ever.
  if (!std::filesystem::is_regular_file(file, error)) return nullptr;
  std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > kFileLimit) return nullptr;

  auto package = std::make_unique<BookPackage>();
  if (!openArchive(*package, file) || !listEntries(*package)) return nullptr;
  readMetadata(*package);
  return package;
}

bool deliver(const InflatedEntry* entry, const uint8_t** data, uint32_t* size) {
  if (entry == nullptr) return false;
  *data = entry->bytes.get();
  *size = uint32_t(entry->size);
  return true;
}

char16_t* copyText(const std::u16string& text) {
  auto* copy = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
  if (copy) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return copy;
}

}  // namespace

BookPackage* BookPackage_open(const char16_t* path) {
  if (path == nullptr) return nullptr;
  return lumeno::guarded<BookPackage*>(nullptr, [&] { return open(path).release(); });
}

void BookPackage_close(BookPackage** package) {
  if (package == nullptr || *package == nullptr) return;
  delete *package;
  *package = nullptr;
}

bool BookPackage_readEntry(BookPackage* package, const char16_t* name, const uint8_t** data, uint32_t* size) {
  if (package == nullptr || name == nullptr || data == nullptr || size == nullptr) return false;
  return lumeno::guarded(false, [&] {
    std::lock_guard lock(package->mutex);
    std::optional<size_t> item = package->find(name);
    return item && deliver(package->bytesOf(*item), data, size);
  });
}

bool BookPackage_readFirstEntry(BookPackage* package, const uint8_t** data, uint32_t* size) {
  if (package == nullptr || data == nullptr || size == nullptr) return false;
  return lumeno::guarded(false, [&] {
    std::lock_guard lock(package->mutex);
    return !package->items.empty() && deliver(package->bytesOf(0), data, size);
  });
}

char16_t* BookPackage_getMeta(BookPackage* package, const char16_t* key) {
  if (package == nullptr || key == nullptr) return nullptr;
  return lumeno::guarded<char16_t*>(nullptr, [&]() -> char16_t* {
    // The metadata never changes after opening: no lock needed.
    for (const auto& [name, value] : package->metadata)
      if (lumeno::equalsIgnoreCase(name, lumeno::trim(std::u16string_view(key)))) return copyText(value);
    return nullptr;
  });
}

char16_t* BookPackage_getOwnerMemberNumber(BookPackage* package) {
  return BookPackage_getMeta(package, lumeno::bookpackage::kOwnerMemberNumberKey);
}

void BookPackage_freeText(char16_t** text) {
  if (text == nullptr) return;
  std::free(*text);
  *text = nullptr;
}

int32_t BookPackage_entryCount(BookPackage* package) { return package == nullptr ? 0 : int32_t(package->items.size()); }

const char16_t* BookPackage_entryName(BookPackage* package, int32_t index) {
  if (package == nullptr || index < 0 || size_t(index) >= package->items.size()) return nullptr;
  return package->items[size_t(index)].name.c_str();
}

namespace lumeno::bookpackage {

std::optional<std::string_view> readEntry(BookPackage* package, const std::u16string& name) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!BookPackage_readEntry(package, name.c_str(), &data, &size)) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

std::optional<uint64_t> entrySize(BookPackage* package, int32_t index) {
  if (package == nullptr || index < 0 || size_t(index) >= package->items.size()) return std::nullopt;
  return lumeno::guarded<std::optional<uint64_t>>(std::nullopt, [&]() -> std::optional<uint64_t> {
    std::lock_guard lock(package->mutex);
    zip_stat_t stat;
    if (zip_stat_index(package->archive.get(), package->items[size_t(index)].index, 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
      return std::nullopt;
    return uint64_t(stat.size);
  });
}

std::optional<uint64_t> entrySize(BookPackage* package, const std::u16string& name) {
  if (package == nullptr) return std::nullopt;
  const std::optional<size_t> item = package->find(name.c_str());
  return item ? entrySize(package, int32_t(*item)) : std::nullopt;
}

bool entryTooLarge(BookPackage* package, const std::u16string& name) {
  const std::optional<uint64_t> size = entrySize(package, name);
  return size && *size > lumeno::unzip::kEntryLimit;
}

std::optional<std::u16string> readMeta(BookPackage* package, const std::u16string& key) {
  char16_t* value = BookPackage_getMeta(package, key.c_str());
  if (value == nullptr) return std::nullopt;
  std::u16string text = value;
  BookPackage_freeText(&value);
  return text;
}

std::vector<std::pair<std::u16string, std::u16string>> metadataOf(BookPackage* package) {
  return package == nullptr ? std::vector<std::pair<std::u16string, std::u16string>>{} : package->metadata;
}

}  // namespace lumeno::bookpackage
