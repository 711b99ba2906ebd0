// Unzipping an in-memory archive with libzip.  Every entry is read with the
// shared checks and limits (checked_reading.h); entries are collected first
// and handed to the list only when the whole archive has been read, so a
// failure leaves the list untouched.
#include "unzip/zip_utils.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/export_boundary.h"
#include "unzip/checked_reading.h"
#include "unzip/directory_budget.h"

namespace {

namespace checked = lumeno::unzip;

struct EntryDeleter {
  void operator()(ZipEntry* entry) const {
    void* slot = entry;
    ZUH_zipEntryFree(&slot);
  }
};
using EntryHolder = std::unique_ptr<ZipEntry, EntryDeleter>;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

char16_t* copyText(const std::u16string& text) {
  auto* copy = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
  if (copy) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return copy;
}

// Reads one entry whole into a list record; null when the entry cannot be
// read within the limits.  The bytes go straight into the entry's own
// buffer: a large entry is never held twice.
EntryHolder readEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, zip_uint64_t& total) {
  if (!checked::fitsLimits(stat, total)) return nullptr;
  EntryHolder entry(static_cast<ZipEntry*>(std::calloc(1, sizeof(ZipEntry))));
  if (!entry) return nullptr;
  entry->name = copyText(checked::entryName(stat.name));
  entry->data = static_cast<unsigned char*>(std::malloc(stat.size + 1));
  if (!entry->name || !entry->data) return nullptr;
  if (!checked::readCheckedEntryInto(archive, index, stat, total, entry->data)) return nullptr;
  entry->data[stat.size] = 0;
  entry->size = static_cast<uint32_t>(stat.size);
  return entry;
}

bool unzip(const void* bytes, uint32_t length, NemboList* list) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes, length, 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) return false;
  if (checked::weighDirectory(source) != checked::DirectoryVerdict::Fits) {
    zip_source_free(source);
    return false;
  }
  zip_error_init(&error);
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);  // not taken over by a failed open
    return false;
  }
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) return false;

  std::vector<EntryHolder> entries;
  zip_uint64_t total = 0;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) return false;
    if (checked::isFolderEntry(stat)) continue;
    if (checked::isEncryptedEntry(stat)) continue;
    entries.push_back(readEntry(archive.get(), index, stat, total));
    if (!entries.back()) return false;
  }

  int before = nemboList_size(list);
  for (EntryHolder& entry : entries) {
    if (nemboList_addTail(list, entry.get()) == nullptr) {
      while (nemboList_size(list) > before) {
        void* added = nemboList_removeTail(list);
        ZUH_zipEntryFree(&added);
      }
      return false;
    }
    entry.release();
  }
  return true;
}

}  // namespace

int ZUH_memory2UnzipMemory(const void* archive, uint32_t length, NemboList* entries, unsigned int) {
  if (archive == nullptr || length == 0 || entries == nullptr) return 0;
  return lumeno::guarded(0, [&] { return unzip(archive, length, entries) ? 1 : 0; });
}

void ZUH_zipEntryFree(void** slot) {
  if (slot == nullptr || *slot == nullptr) return;
  auto* entry = static_cast<ZipEntry*>(*slot);
  std::free(entry->name);
  std::free(entry->data);
  std::free(entry);
  *slot = nullptr;
}
