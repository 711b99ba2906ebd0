// Checked entry reading shared by the archive readers; see checked_reading.h.
#include "unzip/checked_reading.h"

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

std::optional<std::string> readCheckedEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                                            zip_uint64_t& total) {
  if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > kEntryLimit || total + stat.size > kTotalLimit) return std::nullopt;
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
  if (!file) return std::nullopt;
  // No reservation of the declared size: a lying header must not make a
  // tiny entry cost hundreds of megabytes.
  std::string bytes;
  char chunk[64 * 1024];
  for (;;) {
    zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
    if (got < 0) return std::nullopt;  // corrupt data or a CRC mismatch
    if (got == 0) break;
    bytes.append(chunk, std::size_t(got));
    if (bytes.size() > stat.size) return std::nullopt;
  }
  if (bytes.size() != stat.size) return std::nullopt;
  total += stat.size;
  return bytes;
}

}  // namespace lumeno::unzip
