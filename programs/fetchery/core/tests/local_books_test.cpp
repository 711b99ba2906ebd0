// Book files on disk: the scan order and the match of files to product lines.
#include <gtest/gtest.h>

#include "fetchery/local_books.h"
#include "fetchery/product_entry.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace lumeno::fetchery {
namespace {

TEST(LocalBooks, ASubFoldersFilesComeFirstEachFolderInNameOrder) {
  testing::ScratchFolder root;
  for (const char* name : {"b/22222222201.qzb", "a/deep/33333333301.bpub", "a/11111111101.qzb", "99999999901.qzb",
                           "10000000001.qzb", "notes.txt", "x.QZB"})
    testing::writeFile(root.path() / name, "x");
  std::vector<std::string> names;
  for (const auto& file : scanBookFiles(fromNativePath(root.path())))
    names.push_back(utf16ToUtf8(lastPathSegment(file.folder)) + "/" + utf16ToUtf8(file.fileName));
  const std::string top = root.path().filename().string();
  EXPECT_EQ(names, (std::vector<std::string>{"deep/33333333301.bpub", "a/11111111101.qzb", "b/22222222201.qzb",
                                             top + "/10000000001.qzb", top + "/99999999901.qzb"}));
  EXPECT_TRUE(scanBookFiles(fromNativePath(root.path() / "missing")).empty());
}

// The same book in the root and in a sub-folder: the sub-folder's copy is
// found, and the line's book path lies there.
TEST(LocalBooks, TheFirstFileInScanOrderIsTheLocalCopy) {
  testing::ScratchFolder root;
  testing::writeFile(root.path() / "10000000101.qzb", "root");
  testing::writeFile(root.path() / "sub" / "10000000101.qzb", "sub");
  testing::writeFile(root.path() / "1000000010.qzb", "ten");
  const auto files = scanBookFiles(fromNativePath(root.path()));

  DruskProductRecord record{};
  std::u16string(u"100000001").copy(record.bookNum, 9);
  std::u16string(u"01").copy(record.splitNum, 2);
  std::u16string(u"0").copy(record.fileType, 1);
  ProductEntry entry = makeProductEntry(record);
  ASSERT_TRUE(findLocalCopy(files, entry));
  EXPECT_EQ(entry.folder, fromNativePath(root.path() / "sub"));
  EXPECT_EQ(bookPath(entry), fromNativePath(root.path() / "sub" / "10000000101.qzb"));

  std::u16string(u"9").copy(record.fileType, 1);
  ProductEntry other = makeProductEntry(record);
  EXPECT_FALSE(findLocalCopy(files, other));
  EXPECT_EQ(bookPath(other), u"");
}

// Every kind the store sells a file of is found where the shelf keeps it,
// so its line reads "Y" and its book path is that file.
TEST(LocalBooks, EveryKindTheStoreSellsIsFoundInTheShelfsFolder) {
  const std::pair<std::u16string_view, std::u16string_view> kinds[] = {
      {u"0", u"qzb"}, {u"1", u"bbi"}, {u"6", u"epb"}, {u"9", u"kpub"}, {u"A", u"bpub"}, {u"B", u"bpdf"}, {u"D", u"baud"},
  };
  for (const auto& [letter, extension] : kinds) {
    SCOPED_TRACE(utf16ToUtf8(extension));
    testing::ScratchFolder root;
    const std::u16string fileName = u"10000000301." + std::u16string(extension);
    testing::writeFile(root.path() / "Vantiro내서재" / toNativePath(fileName), "x");

    DruskProductRecord record{};
    std::u16string(u"100000003").copy(record.bookNum, 9);
    std::u16string(u"01").copy(record.splitNum, 2);
    letter.copy(record.fileType, 1);
    ProductEntry entry = makeProductEntry(record);
    ASSERT_TRUE(findLocalCopy(scanBookFiles(fromNativePath(root.path())), entry));
    EXPECT_EQ(bookPath(entry), fromNativePath(root.path() / "Vantiro내서재" / toNativePath(fileName)));
  }
}

}  // namespace
}  // namespace lumeno::fetchery
