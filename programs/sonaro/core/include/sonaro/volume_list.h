// The rows of the "목록" window: the volumes of the book's series, those in
// the book's folder and those of the store's series list, each once.  A
// volume on disk is a package beside the book (".baud" or ".paud") that
// names the same series list (its "lendinfo_path" metadata); a store
// volume that is on disk is opened from there, not downloaded again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sonaro/series_list.h"

namespace lumeno::sonaro {

struct ListedVolume {
  std::u16string num;           // book number, volume and file-type letter run together
  std::u16string name;          // the row's text
  std::u16string path;          // the file on disk; empty for a volume only the store has
  std::u16string lendinfoPath;  // the store's information page; empty for a volume only on disk
};

// The volumes in the folder of `bookPath` whose packages name
// `seriesAddress`, by file name; each named by its package's "split_name",
// else by its file's name.  None for an empty address.
std::vector<ListedVolume> VolumesOnDisk(std::u16string_view bookPath, std::u16string_view seriesAddress);

// The store's volumes in its order, each taking the file of the volume on
// disk with the same num; then the volumes on disk the store does not list.
std::vector<ListedVolume> MergeVolumes(const std::vector<SeriesVolume>& store, const std::vector<ListedVolume>& onDisk);

// The row of the book at `bookPath` (by its file, else by `num`); -1 when
// none is.
int ListedVolumeIndex(const std::vector<ListedVolume>& volumes, std::u16string_view bookPath, std::u16string_view num);

}  // namespace lumeno::sonaro
