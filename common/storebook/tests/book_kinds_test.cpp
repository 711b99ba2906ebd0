// The kind table: extension -> type code, group, letter and reader type;
// store letter -> saved extension, each program's label and opener; and the
// name helpers.
#include <gtest/gtest.h>

#include "storebook/book_kinds.h"

namespace lumeno {
namespace {

// Checks the lookups on book kinds row by row, from a path's extension or from a store letter. The
// same extension or letter carries a different number in each scheme (type code, reader type,
// library type, own-format type, audio engine kind), so a value from one table must not be used in
// another. The tables also fix where letter case counts, and what unknown, empty or two-character
// input gives: 0, an empty text, false or None, with a few exceptions noted at their rows.
TEST(BookFiles, ExtensionGivesCodeGroupAndLetter) {
  // A bare "pdf" counts as an extension, but behind a folder, as in "/x/pdf", it is a plain name
  // and gives 0. Only what follows the last dot is compared, so "a.epub?x=1" matches nothing.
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
    // Only the path's length goes into the message, because a narrow stream cannot print UTF-16
    // text.
    EXPECT_EQ(code, c.code) << std::u16string(c.path).size();
    EXPECT_EQ(GetFileTypeGroup(c.path), c.group) << c.code;
    EXPECT_EQ(FileTypeLetterOfCode(code), c.letter) << c.code;
  }
}

TEST(BookFiles, StoreFileTypeGivesTheSavedExtension) {
  // The whole text must be one known letter, so "AB" and "0 " give nothing, while "a" and "c" work
  // like their capitals. The mapping does not always reverse: "C" is saved as ".zip", an extension
  // whose type code is 0.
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
  // Both slashes separate folders, and the last dot starts the extension. Without a dot, base name
  // and extension both return the whole input, folders included, as for "/dir.v2/plain"; a
  // non-empty extension therefore does not prove there was a dot.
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
    // A null kind is compared as 0, so these rows do not tell an extension without a kind from a
    // kind without a reader type.
    const BookKind* kind = bookKindOfPath(c.path);
    EXPECT_EQ(kind ? kind->readerBookType : 0, c.readerType) << std::u16string(c.path).size();
  }
}

// The letter a file saved under its own letter's extension is filed under
// (the shelf's import of old book folders); the older formats sharing a
// letter have none here.
TEST(BookFiles, SavedFileLetterOnlyForTheLettersOwnExtension) {
  // "b.qzp" gives nothing here although its type code maps to "0", because files of letter "0" are
  // saved as ".qzb".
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
  // A label does not imply an opener: "6", "C", "5" and "4" are labelled in the shelf but open
  // with nothing. The shelf's label ignores case while its opener does not, so "a" reads "epub"
  // yet has no opener.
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
    // Copying UTF-16 units into a narrow string loses nothing here, since each type in the table
    // is plain ASCII.
    SCOPED_TRACE(std::string(c.type.begin(), c.type.end()));
    EXPECT_EQ(ShelfFileTypeLabel(c.type), c.shelfLabel);
    EXPECT_EQ(BulkDownloaderKindLabel(c.type), c.downloaderLabel);
    EXPECT_EQ(ShelfOpenerOf(c.type), c.opener);
  }
}

// The library's volume fallback ("0" -> "A" -> "B" -> "1") goes by these.
TEST(BookFiles, LibraryBookTypeByLetterInAnyCase) {
  // These are a numbering of their own: "A" is 14 here, while its ".bpub" has type code 16 and
  // reader type 18.
  const std::pair<std::u16string_view, int32_t> cases[] = {
      {u"0", 3},  {u"1", 7},  {u"6", 12}, {u"A", 14}, {u"a", 14}, {u"9", 16}, {u"B", 18},
      {u"b", 18}, {u"D", 21}, {u"d", 21}, {u"C", 23}, {u"5", 0},  {u"", 0},   {u"AB", 0},
  };
  for (const auto& [letter, type] : cases) EXPECT_EQ(LibraryBookTypeOf(letter), type) << letter.size();
}

// Every reader book type has one player family, whichever of its
// extensions names it; types no row has get none.
TEST(BookFiles, PlayerFamilyOfEachReaderBookType) {
  using enum PlayerFamily;
  // A known type may still lack a family, as kBookSwf does. The last three rows are numbers
  // outside the table, a negative one included, and must give kNone as well.
  const std::pair<int32_t, PlayerFamily> cases[] = {
      {kBookText, kQzx},  {kBookQzx, kQzx},   {kBookQzb, kQzx},   {kBookQzz, kQzx},   {kBookQzp, kQzx},
      {kBookBii, kQzx},   {kBookBbi, kQzx},   {kBookBpi, kQzx},   {kBookQzi, kQzx},   {kBookSwf, kNone},
      {kBookBpub, kEpub}, {kBookPpub, kEpub}, {kBookEpp, kEpub},  {kBookEpub, kEpub}, {kBookKpub, kKpc},
      {kBookBpdf, kPdf},  {kBookPpdf, kPdf},  {kBookBaud, kAudio}, {kBookPaud, kAudio}, {kBookUnknown, kNone},
      {2, kNone},         {26, kNone},        {-1, kNone},
  };
  for (const auto& [type, family] : cases) EXPECT_EQ(PlayerFamilyOf(type), family) << type;
}

// What the library and the bulk downloader do with each letter.
TEST(BookFiles, EachLettersLibraryColumnsAndAudioBooks) {
  struct Case {
    std::u16string_view letter;
    bool otherFormat, listed, audioBook;
  };
  // Being listed ignores case for "a" and "d", but the other two checks are exact: "d" is listed
  // and yet not an audio book. An empty letter is listed too, while unknown ones such as "Z" are
  // not.
  const Case cases[] = {
      {u"0", false, true, false},  {u"1", false, true, false},  {u"6", false, true, false},
      {u"9", true, true, false},   {u"A", true, true, false},   {u"B", true, true, false},
      {u"C", false, false, false}, {u"D", false, true, true},   {u"5", false, false, false},
      {u"4", false, false, false}, {u"a", false, true, false},  {u"d", false, true, false},
      {u"Z", false, false, false}, {u"", false, true, false},   {u"AB", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.letter.begin(), c.letter.end()));
    EXPECT_EQ(IsLibraryOtherFormat(c.letter), c.otherFormat);
    EXPECT_EQ(IsLibraryListed(c.letter), c.listed);
    EXPECT_EQ(IsAudioBookLetter(c.letter), c.audioBook);
  }
}

// The store's packages beside a book, by extension in any case, and back.
TEST(BookFiles, CompanionPackagesByExtension) {
  // Only the last extension decides, so "a.hsc.bak" is no package. A bare "hsc" is none either,
  // unlike the bare "pdf" that the type codes accept.
  const struct {
    const char16_t* path;
    Companion companion;
  } cases[] = {
      {u"/b/a.hsc", Companion::Purchase},
      {u"C:\\b\\A.HUL", Companion::Rental},
      {u"a.Hsc", Companion::Purchase},
      {u"a.baud", Companion::None},
      {u"a.hsc.bak", Companion::None},
      {u"hsc", Companion::None},
      {u"", Companion::None},
  };
  for (const auto& c : cases) EXPECT_EQ(CompanionOfPath(c.path), c.companion) << std::u16string(c.path).size();
  // The way back gives the lower-case extension with its dot, whatever case the path had.
  EXPECT_EQ(CompanionExtension(Companion::Purchase), u".hsc");
  EXPECT_EQ(CompanionExtension(Companion::Rental), u".hul");
  EXPECT_EQ(CompanionExtension(Companion::None), u"");
}

// The library's chain of file types for a missing volume: "0" → "A" → "B" →
// "1", then none.
TEST(BookFiles, LibraryFallbackChain) {
  // Feeding each answer back in from "0" gives "A", "B", "1" and then the empty text, which ends
  // the search. Letters outside the chain, such as "9", end it at once.
  const struct {
    const char16_t* fileType;
    const char16_t* next;
  } cases[] = {
      {u"0", u"A"}, {u"A", u"B"}, {u"a", u"B"}, {u"B", u"1"}, {u"1", u""},  {u"9", u""},
      {u"6", u""},  {u"D", u""},  {u"C", u""},  {u"", u""},   {u"AB", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(LibraryFallbackOf(c.fileType), c.next) << std::u16string(c.fileType).size();
}

// The own-format model's types and the audio engine's kinds, which number
// some extensions differently from the reader ("xml" 2 there, 1 here).
TEST(BookFiles, OwnFormatTypeAndAudioEngineKindByExtension) {
  // No row has both numbers set: an extension here belongs to the own-format model, to the audio
  // engine or to neither, as "qzi" and "epub" do.
  const struct {
    const char16_t* path;
    int32_t ownFormatType, audioEngineKind;
  } cases[] = {
      {u"a.txt", 1, 0},  {u"a.XML", 2, 0},   {u"a.qzx", 3, 0},   {u"a.qzm", 4, 0},  {u"a.bpz", 5, 0},
      {u"a.qzp", 6, 0},  {u"a.bii", 7, 0},   {u"a.pdi", 8, 0},   {u"a.bpi", 9, 0},  {u"a.swf", 10, 0},
      {u"a.qzi", 0, 0},  {u"a.hsc", 0, 1},   {u"a.HUL", 0, 2},   {u"a.epb", 0, 3},  {u"a.epp", 0, 4},
      {u"a.bpub", 0, 5}, {u"a.ppub", 0, 6},  {u"a.kpub", 0, 7},  {u"a.bpdf", 0, 8}, {u"a.ppdf", 0, 9},
      {u"a.baud", 0, 10}, {u"a.paud", 0, 11}, {u"a.epub", 0, 0}, {u"a.zip", 0, 0},
  };
  for (const auto& c : cases) {
    const BookKind* kind = bookKindOfPath(c.path);
    EXPECT_EQ(kind ? kind->ownFormatType : 0, c.ownFormatType) << std::u16string(c.path).size();
    EXPECT_EQ(kind ? kind->audioEngineKind : 0, c.audioEngineKind) << std::u16string(c.path).size();
  }
}

}  // namespace
}  // namespace lumeno
