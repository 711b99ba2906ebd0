// Book-file names: extension -> type code, group and letter, and the name helpers.
#include <gtest/gtest.h>

#include "runenv/book_files.h"

namespace lumeno {
namespace {

TEST(BookFiles, ExtensionGivesCodeGroupAndLetter) {
  const struct {
    const char16_t* path;
    FileTypeCode code;
    FileTypeGroup group;
    const char16_t* letter;
  } cases[] = {
      {u"a.xml", 1, 0, u""},      {u"a.qzz", 3, 1, u""},           {u"a.qzb", 4, 1, u"0"},
      {u"a.qzp", 5, 1, u"0"},     {u"a.qzi", 6, 2, u"1"},          {u"a.bbi", 7, 2, u"1"},
      {u"a.bii", 8, 2, u"1"},     {u"a.bpi", 9, 2, u"1"},          {u"a.qzm", 10, 1, u"0"},
      {u"a.pdi", 11, 2, u"1"},    {u"a.epub", 12, 3, u""},         {u"a.epb", 13, 3, u"6"},
      {u"a.epp", 14, 3, u""},     {u"a.kpub", 15, 3, u"9"},        {u"a.bpub", 16, 3, u"A"},
      {u"a.ppub", 17, 3, u""},    {u"a.pdf", 18, 4, u""},          {u"a.bpdf", 19, 4, u"B"},
      {u"a.ppdf", 20, 4, u""},    {u"a.aud", 21, 5, u""},          {u"a.baud", 22, 5, u"D"},
      {u"a.paud", 23, 5, u""},    {u"/x/y/BOOK.EPUB", 12, 3, u""}, {u"C:\\x\\a.Baud", 22, 5, u"D"},
      {u"book.", 0, 0, u""},      {u"a.zip", 0, 0, u""},           {u"", 0, 0, u""},
      {u"pdf", 18, 4, u""},       {u"C:\\x\\pdf", 0, 0, u""},      {u"/x/pdf", 0, 0, u""},
      {u"a.epub?x=1", 0, 0, u""}, {u"dir.epub/name", 0, 0, u""},
  };
  for (const auto& c : cases) {
    const FileTypeCode code = GetFileTypeCode(c.path);
    EXPECT_EQ(code, c.code) << std::u16string(c.path).size();
    EXPECT_EQ(GetFileTypeGroup(c.path), c.group) << c.code;
    EXPECT_EQ(FileTypeLetterOfCode(code), c.letter) << c.code;
  }
}

TEST(BookFiles, StoreFileTypeGivesTheSavedExtension) {
  const struct {
    const char16_t* fileType;
    const char16_t* extension;
  } cases[] = {
      {u"D", u".baud"}, {u"C", u".zip"},  {u"c", u".zip"},  {u"B", u".bpdf"}, {u"1", u".bbi"},
      {u"A", u".bpub"}, {u"a", u".bpub"}, {u"9", u".kpub"}, {u"6", u".epb"},  {u"0", u".qzb"},
      {u"Z", u""},      {u"5", u""},      {u"", u""},       {u"AB", u""},     {u"0 ", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StoreFileExtension(c.fileType), c.extension) << std::u16string(c.fileType).size();
}

TEST(BookFiles, NameBaseNameAndExtension) {
  const struct {
    const char16_t* path;
    const char16_t* name;
    const char16_t* base;
    const char16_t* extension;
  } cases[] = {
      {u"/a\\b/c.d.epub", u"c.d.epub", u"c.d", u".epub"},
      {u"C:\\a/b\\c.txt", u"c.txt", u"c", u".txt"},
      {u"plain", u"plain", u"plain", u"plain"},
      {u"/dir.v2/plain", u"plain", u"/dir.v2/plain", u"/dir.v2/plain"},
      {u"/dir/", u"", u"", u""},
      {u".hidden", u".hidden", u"", u".hidden"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileBaseName(c.path), c.base);
    EXPECT_EQ(ExtractFileExt(c.path), c.extension);
  }
}

}  // namespace
}  // namespace lumeno
