// The store's replies about an audio book's series: the list of its volumes
// (root `lendInfo`, child `programs`, one element per volume with the texts
// `num`, `name` and `lendinfo_path`) and a volume's information page (root
// `lendInfo`, the text `contents_path` naming the volume's book file), and
// where the current book stands in the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumeno::sonaro {

struct SeriesVolume {
  std::u16string num;           // book number, volume and file-type letter run together
  std::u16string name;          // shown in the series window
  std::u16string lendinfoPath;  // address of the volume's information page
};

// The volumes in the reply's order; a volume lacking one of its three texts
// is left out, and a reply of another shape gives none.
std::vector<SeriesVolume> ParseSeriesList(std::u16string_view reply);

// The `contents_path` text of a volume's information page; empty when the
// page has none or is no such page.
std::u16string ParseVolumeContentsPath(std::u16string_view reply);

// The index of the volume whose num is exactly bookNum + splitNum +
// fileType; -1 when none is.
int CurrentSeriesIndex(const std::vector<SeriesVolume>& volumes, std::u16string_view bookNum,
                       std::u16string_view splitNum, std::u16string_view fileType);

}  // namespace lumeno::sonaro
