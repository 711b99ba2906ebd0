// Book packages for the audio engine; see package_reader.h.
#include "audio/package_reader.h"

#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "unzip/zip_utils.h"

namespace lumeno::audio {

namespace {
// Unpacks a whole book package into a list of entries held in memory, then answers lookups by
// entry name and reads metadata values from the package's ini entry. The reader owns the list, and
// lookups walk it from the head.
constexpr std::u16string_view kMetadataEntry = u"META-INF/package.ini";
}

struct PackageReader::Entries {
  NemboList* list = nullptr;
  ~Entries() { nemboList_free(&list, ZUH_zipEntryFree); }
};

std::unique_ptr<PackageReader> PackageReader::open(const std::filesystem::path& file) {
  auto bytes = readFileBytes(file);
  // The unzip call takes a 32-bit size, so a larger file is refused here before the cast could
  // truncate it.
  if (!bytes || bytes->empty() || bytes->size() > UINT32_MAX) return nullptr;
  auto entries = std::make_unique<Entries>();
  entries->list = nemboList_new();
  if (!entries->list || !ZUH_memory2UnzipMemory(bytes->data(), uint32_t(bytes->size()), entries->list, 0))
    return nullptr;
  std::unique_ptr<PackageReader> reader(new PackageReader);
  reader->entries_ = std::move(entries);
  return reader;
}

PackageReader::~PackageReader() = default;

// The span borrows the entry's memory, so it must not outlive the reader. Names must match
// exactly, and the first of any duplicates wins.
std::optional<std::span<const uint8_t>> PackageReader::entry(std::u16string_view name) const {
  for (NemboListPosition at = nemboList_headPosition(entries_->list); at;) {
    auto* zipEntry = static_cast<const ZipEntry*>(nemboList_next(entries_->list, &at));
    // An entry without a name is passed over, since comparing with a null pointer would be
    // undefined.
    if (zipEntry && zipEntry->name && name == zipEntry->name) return std::span<const uint8_t>(zipEntry->data, zipEntry->size);
  }
  return std::nullopt;
}

std::u16string PackageReader::meta(std::u16string_view key) const {
  auto bytes = entry(kMetadataEntry);
  if (!bytes) return {};
  return getProfileStringFromBytes(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                   u"metadata", key, u"");
}

}  // namespace lumeno::audio
