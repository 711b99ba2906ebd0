// What store book file names say under each program's reading, and the
// names and stems written back.
#include "storebook/book_file_name.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace lumeno {
namespace {

// Pins down how one path splits into number, volume and letter under each NameReading. Each test
// hands expectReadings a reading and a table of rows, and every row goes through parseBookFileName
// and has its three parts compared. An empty expected string means the reading gives nothing for
// that part. Two further tests go the other way, joining parts into a file name with format and
// cutting a download key to its stem with stemOfDownloadKey.
struct Case {
  std::u16string_view path;
  std::u16string_view number, volume, letter;
};

void expectReadings(NameReading reading, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // Rows share the same three checks, so the path is attached to any failure to tell which row
    // broke.
    SCOPED_TRACE(utf16ToUtf8(c.path));
    const BookFileName name = parseBookFileName(c.path, reading);
    EXPECT_EQ(name.number, c.number);
    EXPECT_EQ(name.volume, c.volume);
    EXPECT_EQ(name.letter, c.letter);
  }
}

// A 9-character stem is taken by its length alone, whatever it begins with.
TEST(BookFileName, TheReaderTakesKeysByLengthAndTheLetterByExtension) {
  // Nine characters split 6+3 and eleven split 9+2, so "12345678901" gives "123456789" and "01".
  // At seven or eight characters number and volume stay empty, yet the letter still comes from the
  // extension. Without an extension even a nine-character name gives nothing, and the dot in
  // "/b.d/" belongs to the folder.
  expectReadings(NameReading::Reader, {
                                          {u"/home/u/Books/123456001.bpub", u"123456", u"001", u"A"},
                                          {u"/books/SE1234003.kpub", u"SE1234", u"003", u"9"},
                                          {u"C:\\Books\\12345678901.KPUB", u"123456789", u"01", u"9"},
                                          {u"C:\\books\\123456789.BPDF", u"123456", u"789", u"B"},
                                          {u"123456789.baud", u"123456", u"789", u"D"},
                                          {u"/b/1234567.bpdf", u"", u"", u"B"},
                                          {u"01234501.bpub", u"", u"", u"A"},
                                          {u"/b/123456001.epub", u"123456", u"001", u""},
                                          {u"/b/123456001.qzb", u"123456", u"001", u""},
                                          {u"/b/123456001", u"", u"", u""},
                                          {u"/b.d/123456001", u"", u"", u""},
                                      });
}

TEST(BookFileName, TheBulkDownloaderReadsOnlyItsKindsInTheStoresTwoForms) {
  // Here a miss empties all three parts, whereas the reader keeps the letter when only the stem
  // fails. An unlisted extension such as ".epub", or ".QZB" in capitals, is such a miss even with
  // a good eleven-character stem.
  expectReadings(NameReading::BulkDownloader, {
                                                  {u"10000000101.qzb", u"100000001", u"01", u"0"},
                                                  {u"se0001002.qzb", u"se0001", u"002", u"0"},
                                                  {u"12345678901.bbi", u"123456789", u"01", u"1"},
                                                  {u"12345678901.kpub", u"123456789", u"01", u"9"},
                                                  {u"12345678901.bpub", u"123456789", u"01", u"A"},
                                                  {u"12345678901.bpdf", u"123456789", u"01", u"B"},
                                                  {u"12345678901.baud", u"123456789", u"01", u"D"},
                                                  {u"1234567890.qzb", u"", u"", u""},    // 10 characters
                                                  {u"123456789012.qzb", u"", u"", u""},  // 12
                                                  {u"12345678901.QZB", u"", u"", u""},   // the case counts
                                                  {u"12345678901.epub", u"", u"", u""},
                                                  {u"12345678901.epb", u"123456789", u"01", u"6"},
                                                  {u"12345678901", u"", u"", u""},
                                              });
}

// A 9-character base name must begin with "se" (exactly); the letter is
// that of the type code, older formats included.
TEST(BookFileName, TheRunEnvironmentNeedsTheSerialPrefix) {
  // Stem and letter are judged apart: "SE1234003.bpub" fails the prefix but still gives "A", and
  // "12345678901" gives its number with no extension at all.
  expectReadings(NameReading::RunEnvironment, {
                                                  {u"/b/12345678901.epub", u"123456789", u"01", u""},
                                                  {u"se1234003.bpub", u"se1234", u"003", u"A"},
                                                  {u"SE1234003.bpub", u"", u"", u"A"},
                                                  {u"123456789.bpdf", u"", u"", u"B"},
                                                  {u"12345678901.qzp", u"123456789", u"01", u"0"},
                                                  {u"12345678901", u"123456789", u"01", u""},
                                              });
}

// A serial title needs "se" and 9 characters; any other title gives its
// first 9 characters and the (up to) 2 after them.
TEST(BookFileName, TheOldFolderImportTakesLeadingNumbers) {
  // Short and long stems are cut, not refused: "12345" is all number, "1234567890" leaves "0" as
  // the volume, and thirteen digits lose their last two. "se00010023" has ten characters, so it
  // misses the serial form and is cut as 9+1, giving "se0001002" and "3".
  expectReadings(NameReading::OldFolderImport, {
                                                   {u"/a/se0001002.qzb", u"se0001", u"002", u"0"},
                                                   {u"/a/12345678901.bpub", u"123456789", u"01", u"A"},
                                                   {u"/a/1234567890123.baud", u"123456789", u"01", u"D"},
                                                   {u"/a/1234567890.epb", u"123456789", u"0", u"6"},
                                                   {u"/a/12345.qzz", u"12345", u"", u""},
                                                   {u"/a/se00010023.qzb", u"se0001002", u"3", u"0"},
                                               });
}

TEST(BookFileName, FormatAddsTheLettersSavedExtension) {
  // The inner parentheses are needed: the macro would otherwise split its arguments at the commas
  // between the braces.
  EXPECT_EQ((BookFileName{u"123456789", u"01", u"0"}.format()), u"12345678901.qzb");
  EXPECT_EQ((BookFileName{u"se0001", u"002", u"D"}.format()), u"se0001002.baud");
  // A letter with no saved extension leaves the bare stem, without a trailing dot.
  EXPECT_EQ((BookFileName{u"123456789", u"01", u"5"}.format()), u"12345678901");
}

// A key shorter than the stem is used whole (never read past its end).
TEST(BookFileName, ADownloadKeysStemFollowsTheKeysForm) {
  // A key beginning with "se" keeps at most nine characters, any other key at most eleven. The two
  // adjacent literals form one twelve-character key, divided where its stem ends.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"se00010010123", u"se0001001"}, {u"1234567890123", u"12345678901"}, {u"10000000101" u"0", u"10000000101"},
      {u"se00010010", u"se0001001"},    {u"se01", u"se01"},                 {u"12345", u"12345"},
      {u"", u""},
  };
  for (const auto& [key, stem] : cases) EXPECT_EQ(stemOfDownloadKey(key), stem) << utf16ToUtf8(key);
}

TEST(BookFileName, TheImageBookTakesTheFirstNineAndTheTwoAfterThem) {
  // The letter stays empty even for ".bbi", which the bulk downloader reads as "1". Nine or ten
  // characters are too few, while of thirteen the last two are ignored.
  expectReadings(NameReading::ImageBook, {
                                             {u"/b/12345678901.bbi", u"123456789", u"01", u""},
                                             {u"1234567890123.bpi", u"123456789", u"01", u""},
                                             {u"se0012007.bbi", u"", u"", u""},
                                             {u"1234567890.bbi", u"", u"", u""},
                                             {u"12345678901", u"123456789", u"01", u""},
                                             {u"", u"", u"", u""},
                                         });
}

// The number from the front and the volume from the end of the stem.
TEST(BookFileName, NeighbourVolumesTakeTheVolumeFromTheEnd) {
  // Characters between the two parts are skipped: "123456789012" gives "123456789" and "12",
  // passing over the "0", and "se00120x007" passes over "0x". Stems too short to hold both parts
  // without overlap (under 9 with "se", under 11 otherwise) give neither.
  expectReadings(NameReading::NeighbourVolumes, {
                                                    {u"/b/se0012007.baud", u"se0012", u"007", u""},
                                                    {u"/b/12345678901.baud", u"123456789", u"01", u""},
                                                    {u"/b/123456789012.paud", u"123456789", u"12", u""},
                                                    {u"/b/se00120x007.qzb", u"se0012", u"007", u""},
                                                    {u"/b/se00120.baud", u"", u"", u""},
                                                    {u"/b/1234567890.baud", u"", u"", u""},
                                                    {u"/b/.baud", u"", u"", u""},
                                                });
}

}  // namespace
}  // namespace lumeno
