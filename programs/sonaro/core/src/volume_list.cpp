// The series window's rows; see volume_list.h.
#include "sonaro/volume_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "bookpackage/book_package.h"
#include "platform/paths.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"

namespace lumeno::sonaro {
namespace {

bool isAudioBook(std::u16string_view path) {
  const BookKind* kind = bookKindOfPath(path);
  return kind && kind->group == kAudioBookGroup;
}

// Joined in the same order as the store's num, so MergeVolumes can compare the two directly.
std::u16string numOf(std::u16string_view path) {
  const BookFileName name = parseBookFileName(path, NameReading::RunEnvironment);
  return name.number + name.volume + name.letter;
}

}  // namespace

std::vector<ListedVolume> VolumesOnDisk(std::u16string_view bookPath, std::u16string_view seriesAddress) {
  std::vector<ListedVolume> volumes;
  const std::u16string_view folder = parentPath(bookPath);
  if (seriesAddress.empty() || folder.empty()) return volumes;
  std::error_code error;
  // The error-code overloads keep a missing or unreadable folder from throwing; the loop then ends
  // with the rows gathered so far.
  for (auto entry = std::filesystem::directory_iterator(toNativePath(folder), error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::u16string path = fromNativePath(entry->path());
    // The path's kind is tested first, so packages of other kinds are never opened.
    if (!isAudioBook(path) || !entry->is_regular_file(error)) continue;
    bookpackage::PackageHolder package(BookPackage_open(path.c_str()));
    // A package without this entry compares unequal to every address. One with an empty entry
    // cannot match either, since an empty address was turned away above.
    if (!package || bookpackage::readMeta(package.get(), u"lendinfo_path") != seriesAddress) continue;
    const std::u16string fileName(lastPathSegment(path));
    volumes.push_back({numOf(path), bookpackage::readMeta(package.get(), u"split_name").value_or(fileName), path, {}});
    // The fallback above covers only a missing "split_name"; one that is present but empty is
    // caught here.
    if (volumes.back().name.empty()) volumes.back().name = fileName;
  }
  // Directory order is unspecified. All paths share one folder, so sorting by path sorts by file
  // name.
  std::sort(volumes.begin(), volumes.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return volumes;
}

std::vector<ListedVolume> MergeVolumes(const std::vector<SeriesVolume>& store,
                                       const std::vector<ListedVolume>& onDisk) {
  std::vector<ListedVolume> volumes;
  // Marks the files already given to a store volume. Each is given out once: when two files carry
  // the same num, the first goes to the store's row and the second is appended as a row of its
  // own.
  std::vector<bool> listed(onDisk.size(), false);
  for (const SeriesVolume& volume : store) {
    ListedVolume row{volume.num, volume.name, {}, volume.lendinfoPath};
    for (size_t i = 0; i < onDisk.size(); ++i) {
      if (listed[i] || onDisk[i].num != volume.num) continue;
      listed[i] = true;
      row.path = onDisk[i].path;
      break;
    }
    volumes.push_back(std::move(row));
  }
  for (size_t i = 0; i < onDisk.size(); ++i)
    if (!listed[i]) volumes.push_back(onDisk[i]);
  return volumes;
}

int ListedVolumeIndex(const std::vector<ListedVolume>& volumes, std::u16string_view bookPath, std::u16string_view num) {
  // The whole list is searched by file before any num is compared, so an earlier row with the same
  // num cannot win over the row of the open file. The test for an empty path keeps store-only rows
  // from matching an empty bookPath.
  for (size_t i = 0; i < volumes.size(); ++i)
    if (!volumes[i].path.empty() && volumes[i].path == bookPath) return int(i);
  for (size_t i = 0; i < volumes.size(); ++i)
    if (!num.empty() && volumes[i].num == num) return int(i);
  return -1;
}

}  // namespace lumeno::sonaro
