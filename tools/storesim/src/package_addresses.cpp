// Filling the simulator's address into a book package; see
// package_addresses.h.
#include "package_addresses.h"

#include <vector>

#include "bookpackage/book_package.h"
#include "bookpackage/package_writer.h"
#include "platform/text.h"
#include "storesim/xml_text.h"

namespace lumeno::storesim {

// Rebuilds a book package in memory with the server address filled into its metadata entry. The
// entries are read in order, copied into a list and written out as a new archive; the file on disk
// stays as it is. A single unreadable entry gives up the whole package.
std::optional<std::string> packageWithServerAddress(const std::filesystem::path& file, std::string_view address) {
  bookpackage::PackageHolder package(BookPackage_open(utf8ToUtf16(file.string()).c_str()));
  if (!package) return std::nullopt;
  std::vector<bookpackage::Entry> entries;
  bool named = false;
  for (int32_t index = 0; index < BookPackage_entryCount(package.get()); ++index) {
    const std::u16string name = BookPackage_entryName(package.get(), index);
    const std::optional<std::string_view> data = bookpackage::readEntry(package.get(), name);
    if (!data) return std::nullopt;
    std::string content(*data);
    // Only the metadata entry is searched, so the same placeholder text in another entry goes
    // through unchanged.
    if (name == bookpackage::kMetadataEntry && content.find(kServerPlaceholder) != std::string::npos) {
      content = withServerAddress(std::move(content), address);
      named = true;
    }
    const std::string utf8 = utf16ToUtf8(name);
    entries.push_back({utf8, std::move(content), utf8 == "mimetype"});
  }
  // Without a placeholder there is nothing to rewrite, and the caller gets no copy.
  if (!named) return std::nullopt;
  std::string bytes = bookpackage::makeZipArchive(entries);
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace lumeno::storesim
