/*
 * Pins down the path helpers with literal inputs and expected results: joining and splitting
 * UTF-16 paths, mapping them to paths on disk, and judging names and store numbers. Most checks
 * are plain string work. Those of diskPath and findFileIgnoringCase depend on what exists, so they
 * write files into a ScratchFolder first.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

TEST(Paths, JoinAndSplitAcceptBothSeparators) {
  EXPECT_EQ(joinPath(u"/a/b", u"c.epub"), u"/a/b/c.epub");
  // A separator on both sides becomes one, and a second part that starts with "/" does not replace
  // the first, as it would with the / operator of std::filesystem.
  EXPECT_EQ(joinPath(u"/a/b/", u"/c"), u"/a/b/c");
  EXPECT_EQ(joinPath(u"C:\\Book\\", u"x"), u"C:\\Book\\x");
  EXPECT_EQ(joinPath(u"", u"x"), u"x");
  EXPECT_EQ(lastPathSegment(u"a\\b/c.txt"), u"c.txt");
  EXPECT_EQ(lastPathSegment(u"c.txt"), u"c.txt");
  // The cut is at the last separator of either kind, here the "/", and the backslash in the part
  // before it stays as written.
  EXPECT_EQ(parentPath(u"a\\b/c.txt"), u"a\\b");
  EXPECT_EQ(parentPath(u"c.txt"), u"");
  // Only a dot in the last segment counts: "dir.v2/book" has no extension although its folder has
  // a dot. The case of the extension is kept.
  EXPECT_EQ(pathExtension(u"dir.v2/book.EPUB"), u"EPUB");
  EXPECT_EQ(pathExtension(u"dir.v2/book"), u"");
  EXPECT_EQ(toNativePath(u"a\\b/책.epub"), std::filesystem::path("a/b/책.epub"));
}

// A path on this disk is taken whole where that names something ("\" is a
// character of a name there), else in Windows form.
TEST(Paths, DiskPathsAreWholeWhereTheyNameSomething) {
  testing::ScratchFolder folder;
  // This is one folder named b\c holding one file named AC\DC.epub; read in Windows form it would
  // be b/c/AC/DC.epub, which does not exist.
  const std::filesystem::path whole = folder.path() / "b\\c" / "AC\\DC.epub";
  testing::writeFile(whole, "book");
  testing::writeFile(folder.path() / "x" / "y.epub", "book");
  EXPECT_EQ(diskPath(fromNativePath(whole)), whole);
  // Nothing has this whole text as its name, so the backslashes count as separators and lead to
  // the x/y.epub written above.
  EXPECT_EQ(diskPath(fromNativePath(folder.path()) + u"\\x\\y.epub"), folder.path() / "x" / "y.epub");
  EXPECT_EQ(diskPath(u"/a/b.epub"), std::filesystem::path("/a/b.epub"));
}

TEST(Paths, SafeFileNames) {
  struct Case {
    std::u16string name;
    bool safe;
  } cases[] = {
      {u"123456789001.epub", true},
      {u"소설 1권.epub", true},
      {u"", false},
      {u".", false},
      {u"..", false},
      {u"a/b", false},
      {u"a\\b", false},
      {u"a\nb", false},
      {std::u16string(200, u'x'), true},
      {std::u16string(201, u'x'), false},
      {std::u16string(67, u'가'), false},  // 201 bytes in UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(isSafeFileName(c.name), c.safe) << c.name.size();
}

TEST(Paths, FileNameFromUrl) {
  struct Case {
    std::u16string url;
    std::optional<std::u16string> name;
  } cases[] = {
      {u"http://h/d/123.epub?x=1#y", u"123.epub"},
      {u"https://h/d/책.bpdf", u"책.bpdf"},
      {u"https://h/d/", std::nullopt},
      {u"https://h", std::nullopt},
      {u"https://h/a/..", std::nullopt},
      {u"https://h/a/..%2F..%2Fx", u"..%2F..%2Fx"},  // no decoding: still one harmless name
      {u"https://h/a\\..\\evil", u"evil"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileNameFromUrl(c.url), c.name);
}

TEST(Paths, StoreNumbersAreLettersAndDigits) {
  EXPECT_TRUE(isStoreNumber(u"000123456"));
  EXPECT_TRUE(isStoreNumber(u"A01"));
  EXPECT_FALSE(isStoreNumber(u""));
  EXPECT_FALSE(isStoreNumber(u"../1"));
  EXPECT_FALSE(isStoreNumber(u"12 3"));
}

TEST(Paths, FindsCompanionFileIgnoringCase) {
  testing::ScratchFolder folder;
  testing::writeFile(folder.path() / "Image.XML", "x");
  EXPECT_EQ(findFileIgnoringCase(folder.path(), u"image.xml"), folder.path() / "Image.XML");
  // Both spellings now stand side by side, which takes a file system that tells case apart, and
  // the exact one has to win.
  testing::writeFile(folder.path() / "image.xml", "y");
  EXPECT_EQ(findFileIgnoringCase(folder.path(), u"image.xml"), folder.path() / "image.xml");
  EXPECT_FALSE(findFileIgnoringCase(folder.path(), u"subtitle.xml"));
}

}  // namespace
}  // namespace lumeno
