// The series window's rows: the volumes beside the book that name its
// series list, merged with the store's list so each volume shows once and
// one on disk is opened from there.
#include "sonaro/volume_list.h"

#include <gtest/gtest.h>

#include "bookpackage/package_writer.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace lumeno::sonaro {
namespace {

constexpr char kSeries[] = "https://store.example/audio/lendinfo_series.asp?series_num=200000003";

void writeVolume(const std::filesystem::path& file, const bookpackage::Metadata& metadata) {
  std::string error;
  ASSERT_TRUE(bookpackage::writeBookPackage(file, {{"aud/sound.mp3", "x"}}, metadata, &error)) << error;
}

// A row as "name<file name, or - when only the store has it>".
std::string rowsOf(const std::vector<ListedVolume>& volumes) {
  std::string text;
  for (const ListedVolume& volume : volumes)
    text += utf16ToUtf8(volume.name) + "<" +
            (volume.path.empty() ? std::string("-") : utf16ToUtf8(lastPathSegment(volume.path))) + "> ";
  return text;
}

TEST(VolumeList, TheRowsAreTheVolumesOnDiskAndTheStoresEachOnce) {
  const std::vector<SeriesVolume> store = {
      {u"10000000801D", u"1권", u"https://store.example/v1"},
      {u"10000001602D", u"2권", u"https://store.example/v2"},
  };
  struct Case {
    const char* name;
    bool secondOnDisk;
    bool storeAnswered;
    const char* rows;
  } cases[] = {
      {"both on disk, the store's list", true, true, "1권<10000000801.baud> 2권<10000001602.baud> "},
      {"one on disk, the store's list", false, true, "1권<10000000801.baud> 2권<-> "},
      {"both on disk, no store", true, false, "1권<10000000801.baud> 2권<10000001602.baud> "},
      {"one on disk, no store", false, false, "1권<10000000801.baud> "},
  };
  for (const Case& c : cases) {
    lumeno::testing::ScratchFolder folder;
    writeVolume(folder.path() / "10000000801.baud", {{"split_name", "1권"}, {"lendinfo_path", kSeries}});
    if (c.secondOnDisk)
      writeVolume(folder.path() / "10000001602.baud", {{"split_name", "2권"}, {"lendinfo_path", kSeries}});
    // Another series, a book without a series and a file that is no book
    // stay out of the list.
    writeVolume(folder.path() / "10000000901.baud",
                {{"split_name", "1권"}, {"lendinfo_path", "https://store.example/x"}});
    writeVolume(folder.path() / "10000001001.baud", {{"split_name", "1권"}});
    lumeno::testing::writeFile(folder.path() / "10000001101.baud", "not a package");
    const std::u16string book = fromNativePath(folder.path() / "10000000801.baud");
    const auto onDisk = VolumesOnDisk(book, utf8ToUtf16(kSeries));
    const auto rows = MergeVolumes(c.storeAnswered ? store : std::vector<SeriesVolume>{}, onDisk);
    EXPECT_EQ(rowsOf(rows), c.rows) << c.name;
    EXPECT_EQ(ListedVolumeIndex(rows, book, u"10000000801D"), 0) << c.name;
  }
}

}  // namespace
}  // namespace lumeno::sonaro
