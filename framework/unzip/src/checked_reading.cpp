// Checked entry reading shared by the archive readers; see checked_reading.h.
#include "unzip/checked_reading.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/text.h"

namespace lumeno::unzip {
namespace {

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

std::u16string entryName(const char* raw) {
  std::u16string name = utf8ToUtf16(raw);
  bool malformed = name.find(u'\uFFFD') != std::u16string::npos && std::strstr(raw, "\xEF\xBF\xBD") == nullptr;
  return malformed ? cp949ToUtf16(raw) : name;
}

bool isFolderEntry(const zip_stat_t& stat) {
  std::size_t length = std::strlen(stat.name);
  return length > 0 && (stat.name[length - 1] == '/' || stat.name[length - 1] == '\\');
}

bool isEncryptedEntry(const zip_stat_t& stat) {
  return (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
}

bool fitsLimits(const zip_stat_t& stat, zip_uint64_t total) {
  return (stat.valid & ZIP_STAT_SIZE) && stat.size <= kEntryLimit && total + stat.size <= kTotalLimit;
}

bool readCheckedEntryInto(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, zip_uint64_t& total,
                          unsigned char* destination) {
  if (!fitsLimits(stat, total)) return false;
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
  if (!file) return false;
  constexpr zip_uint64_t kStep = 64 * 1024;
  zip_uint64_t filled = 0;
  for (;;) {
    // Past the declared size one more byte is asked for: data that goes on
    // is a lie about the size, and the read that finds the end checks the CRC.
    unsigned char spare;
    const bool full = filled == stat.size;
    zip_int64_t got = full ? zip_fread(file.get(), &spare, 1)
                           : zip_fread(file.get(), destination + filled, std::min(kStep, stat.size - filled));
    if (got < 0) return false;  // corrupt data or a CRC mismatch
    if (got == 0) break;
    if (full) return false;
    filled += zip_uint64_t(got);
  }
  if (filled != stat.size) return false;
  total += stat.size;
  return true;
}

std::optional<std::string> readCheckedEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                                            zip_uint64_t& total) {
  if (!fitsLimits(stat, total)) return std::nullopt;
  std::string bytes(stat.size, '\0');
  if (!readCheckedEntryInto(archive, index, stat, total, reinterpret_cast<unsigned char*>(bytes.data())))
    return std::nullopt;
  return bytes;
}

}  // namespace lumeno::unzip
