// Which library entries the shelf fetches: those never downloaded, and
// downloaded ones whose file is gone, empty or no longer opens as the
// store's package; an image book's description only has to be there.
#include "shelfapp/book_file_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "bookpackage/package_writer.h"
#include "platform/paths.h"
#include "testing/scratch.h"

namespace lumeno::shelfapp {
namespace {

TEST(BookFileState, DownloadedEntriesWhoseFileIsMissingOrDamagedAreFetchedAgain) {
  lumeno::testing::ScratchFolder folder;
  const std::string package = bookpackage::makeZipArchive({{"book.xml", "<book/>", false}, {"style.qzs", "p{}", false}});
  const struct Case {
    const char* name;
    const char* file;      // written into the folder; null: none
    std::string content;
    int64_t downloadTime;
    bool needed;
  } cases[] = {
      {"never downloaded", "10000000101.qzb", package, 0, true},
      {"whole package", "10000000101.qzb", package, 1700000000, false},
      {"package cut short", "10000000101.qzb", package.substr(0, package.size() / 2), 1700000000, true},
      {"empty file", "10000000101.bpub", "", 1700000000, true},
      {"text in a package's name", "10000000101.bpdf", "not a package", 1700000000, true},
      {"missing file", nullptr, "", 1700000000, true},
      {"image book description", "10000000201.bbi", "[file]\r\nversion=1\r\n", 1700000000, false},
      // A name on this disk may hold "\": the path is the file's, whole.
      {"whole package in a folder named with a backslash", "b\\c/10000000101.bpub", package, 1700000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = folder.path() / (c.file ? c.file : "10000000101.qzb");
    std::filesystem::remove(file);
    std::filesystem::create_directories(file.parent_path());
    if (c.file) std::ofstream(file, std::ios::binary) << c.content;
    auto entry = DownloadDTO::create();
    entry->setFileName(fromNativePath(file));
    entry->setDownloadTime(c.downloadTime);
    EXPECT_EQ(needsDownload(*entry), c.needed);
  }
  auto unnamed = DownloadDTO::create();
  unnamed->setDownloadTime(1700000000);
  EXPECT_TRUE(needsDownload(*unnamed)) << "a download row that names no file";
}

}  // namespace
}  // namespace lumeno::shelfapp
