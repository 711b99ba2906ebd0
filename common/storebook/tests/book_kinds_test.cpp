// The kind table: extension -> type code, group, letter and reader type;
// store letter -> saved extension, each program's label and opener; and the
// name helpers.
#include <gtest/gtest.h>

#include "storebook/book_kinds.h"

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

TEST(BookFiles, ReaderBookTypeByExtensionInAnyCase) {
  const struct {
    const char16_t* path;
    int32_t readerType;
  } cases[] = {
      {u"a.txt", 1},  {u"a.XML", 1},   {u"a.qzx", 3},  {u"a.qzm", 4},   {u"a.bpz", 5},   {u"a.qzp", 6},
      {u"a.pdi", 8},  {u"a.swf", 10},  {u"a.qzi", 14}, {u"a.Bpub", 18}, {u"a.epub", 21}, {u"a.kpub", 22},
      {u"a.bpdf", 24}, {u"a.baud", 27}, {u"a.pdf", 0},  {u"a.epb", 0},   {u"a.aud", 0},   {u"/b.d/noext", 0},
  };
  for (const auto& c : cases) {
    const BookKind* kind = bookKindOfPath(c.path);
    EXPECT_EQ(kind ? kind->readerBookType : 0, c.readerType) << std::u16string(c.path).size();
  }
}

// The letter a file saved under its own letter's extension is filed under
// (the shelf's import of old book folders); the older formats sharing a
// letter have none here.
TEST(BookFiles, SavedFileLetterOnlyForTheLettersOwnExtension) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"/a/b.QZB", u"0"}, {u"c:\\a\\b.epb", u"6"}, {u"b.baud", u"D"}, {u"b.qzz", u""},
      {u"noext", u""},     {u"b.bbi", u"1"},          {u"b.qzp", u""},   {u"b.zip", u""},
  };
  for (const auto& [path, letter] : cases) EXPECT_EQ(SavedFileLetter(path), letter) << path.size();
}

// The shelf's and the bulk downloader's labels differ by their own rules:
// "1" is "pdf" in the shelf and "image" in the downloader, which also shows
// nothing for "6" and "C" and compares letters exactly.
TEST(BookFiles, EachProgramsLabelAndTheShelfsOpener) {
  struct Case {
    std::u16string_view type, shelfLabel, downloaderLabel;
    BookOpener opener;
  };
  const Case cases[] = {
      {u"0", u"epub", u"epub", BookOpener::Reader},  {u"1", u"pdf", u"image", BookOpener::Reader},
      {u"9", u"epub", u"epub", BookOpener::Reader},  {u"A", u"epub", u"epub", BookOpener::Reader},
      {u"B", u"pdf", u"pdf", BookOpener::Reader},    {u"D", u"mp3", u"mp3", BookOpener::AudioBookPlayer},
      {u"6", u"epub", u"", BookOpener::None},        {u"C", u"이미지팩", u"", BookOpener::None},
      {u"5", u"zip", u"", BookOpener::None},         {u"4", u"wma", u"", BookOpener::None},
      {u"", u"", u"", BookOpener::None},             {u"a", u"epub", u"", BookOpener::None},
      {u"d", u"mp3", u"", BookOpener::None},         {u"c", u"이미지팩", u"", BookOpener::None},
      {u"7", u"", u"", BookOpener::None},            {u"AB", u"", u"", BookOpener::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type.begin(), c.type.end()));
    EXPECT_EQ(ShelfFileTypeLabel(c.type), c.shelfLabel);
    EXPECT_EQ(BulkDownloaderKindLabel(c.type), c.downloaderLabel);
    EXPECT_EQ(ShelfOpenerOf(c.type), c.opener);
  }
}

// The library's volume fallback ("0" -> "A" -> "B" -> "1") goes by these.
TEST(BookFiles, LibraryBookTypeByLetterInAnyCase) {
  const std::pair<std::u16string_view, int32_t> cases[] = {
      {u"0", 3},  {u"1", 7},  {u"6", 12}, {u"A", 14}, {u"a", 14}, {u"9", 16}, {u"B", 18},
      {u"b", 18}, {u"D", 21}, {u"d", 21}, {u"C", 23}, {u"5", 0},  {u"", 0},   {u"AB", 0},
  };
  for (const auto& [letter, type] : cases) EXPECT_EQ(LibraryBookTypeOf(letter), type) << letter.size();
}

}  // namespace
}  // namespace lumeno
