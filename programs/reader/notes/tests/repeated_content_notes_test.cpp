// Notes in a book whose spine lists one content file three times: the EPUB
// player over the real package reader and layout engine, its note context
// over the library module loaded from the program folder.  A bookmark, a
// highlight and the last-read place made on any copy come back to that copy
// when the book is opened again, a highlight running to the end of its
// chapter (or copy) too; records stored before copies were told apart open
// where they always did; and a book without repeats stores the very numbers
// it stored before.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <tuple>

#include "library_player_test.h"
#include "platform/text.h"
#include "reader/reader_host.h"
#include "sample_books/sample_epub.h"
#include "storebook/book_file_name.h"

namespace Qorin {
namespace {

constexpr int kCopies = 3;
const char16_t kRepeated[] = u"chapter2.xhtml";

// The sample book; with `repeated`, its second chapter is listed three
// times in the spine, the third chapter after the copies.
std::string SampleBook(bool repeated) {
  std::vector<lumeno::bookpackage::Entry> entries = lumeno::samples::sampleEpubMembers();
  if (repeated) {
    for (auto& entry : entries) {
      if (entry.name != "OEBPS/content.opf") continue;
      const std::string itemref = "<itemref idref=\"chapter2\"/>\n";
      const size_t at = entry.content.find(itemref);
      EXPECT_NE(at, std::string::npos);
      for (int copy = 1; copy < kCopies; ++copy) entry.content.insert(at, "    " + itemref);
    }
  }
  return lumeno::bookpackage::makeZipArchive(entries);
}

// The stored numbers of one note, as the library holds them.
struct StoredNote {
  int32_t kind;
  std::u16string content;
  int32_t position;
  int32_t positionEnd;
  bool operator==(const StoredNote&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StoredNote& note) {
  return out << note.kind << " " << lumeno::utf16ToUtf8(note.content) << " " << note.position << "-"
             << note.positionEnd;
}

class RepeatedContentNotesTest : public LibraryPlayerTest {
 protected:
  // A book file of its own volume number.
  std::filesystem::path Book(int volume, bool repeated) {
    const std::filesystem::path path = LibraryBookPath("1000000020" + std::to_string(volume) + ".bpub");
    std::ofstream(path, std::ios::binary) << SampleBook(repeated);
    return path;
  }
  // A small page, so each chapter takes several pages.
  std::unique_ptr<CEpubPlayer> Open(const std::filesystem::path& book) {
    return LibraryPlayerTest::Open(book, SIZE{480, 360});
  }
  // The first page of the first copy and the pages one copy takes, from the
  // pages before the repeated chapter and before the chapter after it.
  static std::pair<int32_t, int32_t> CopyPages(CEpubPlayer& player, int copies = kCopies) {
    const int32_t first = player.Engine()->GetTotalPageBeforeContent(kRepeated).value;
    const int32_t after = player.Engine()->GetTotalPageBeforeContent(u"chapter3.xhtml").value;
    return {first, (after - first) / copies};
  }
  std::vector<StoredNote> StoredNotes(const std::filesystem::path& book) {
    const lumeno::BookFileName keys = lumeno::parseBookFileName(book.u16string(), lumeno::NameReading::Reader);
    Shelvane_Tag* table = newTable();
    std::vector<StoredNote> notes;
    void* list = table->listReadInfo(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str());
    if (list && table->beginList(table, list) > 0) {
      for (int more = 1; more != 0;) {
        ShelvaneReadInfo record{};
        more = table->nextListItem(table, list, &record);
        notes.push_back({record.info_type, record.content, record.mark_position, record.mark_position_end});
      }
    }
    table->release(table);
    std::sort(notes.begin(), notes.end(), [](const StoredNote& a, const StoredNote& b) {
      return std::tie(a.kind, a.position) < std::tie(b.kind, b.position);
    });
    return notes;
  }
  // A bookmark and a highlight on the page, and the page as the last read;
  // the highlight's range.
  static std::pair<ObjectIndex, ObjectIndex> MarkPage(CEpubPlayer& player, int32_t page) {
    EXPECT_TRUE(player.GoTo(kGoPageIndex, page, u""));
    EXPECT_TRUE(player.AddBookmark(0));
    const int32_t from = player.Engine()->GetMarkablePosition(PageIndex{page}).value;
    player.AddScrap(HighlightRecord{kNoteHighlight, from + 2, from + 12, kHighlightColour, 100, u""}, true);
    player.SaveReadPosition();
    return {ObjectIndex{from + 2}, ObjectIndex{from + 12}};
  }
  static std::vector<CScrap> Highlights(CEpubPlayer& player) {
    std::vector<CScrap> highlights;
    for (const CScrap& note : player.GetScrapList())
      if (note.kind == kNoteHighlight) highlights.push_back(note);
    return highlights;
  }
  // The highlight once the book is laid out: an open places at once only the
  // notes of the chapters it lays out.
  static void ExpectTheHighlight(CEpubPlayer& player, ObjectIndex start, ObjectIndex end) {
    while (player.ContinueLayout()) {
    }
    const std::vector<CScrap> highlights = Highlights(player);
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_EQ(highlights[0].start, start);
    EXPECT_EQ(highlights[0].end, end);
  }
};

TEST_F(RepeatedContentNotesTest, NotesOnEachCopyComeBackToThatCopy) {
  for (int copy = 0; copy < kCopies; ++copy) {
    SCOPED_TRACE(copy);
    const std::filesystem::path book = Book(copy + 1, true);
    int32_t shown = 0, bookmarked = 0;
    ObjectIndex start, end;
    int32_t copyStart = 0, copyEnd = 0;
    {
      auto player = Open(book);
      const auto [first, pages] = CopyPages(*player);
      ASSERT_GT(pages, 0);
      copyStart = first + copy * pages;
      copyEnd = copyStart + pages;
      // The copy's last page, so the stored offsets are not the file's start.
      std::tie(start, end) = MarkPage(*player, copyEnd - 1);
      shown = player->GetShownPage();
      ASSERT_EQ(player->GetBookmarkList().size(), 1u);
      bookmarked = player->GetBookmarkList()[0].page;
    }
    ASSERT_GE(bookmarked, copyStart);
    ASSERT_LT(bookmarked, copyEnd);

    auto again = Open(book);
    ASSERT_TRUE(again->GoTo(kGoLastRead, 0, u""));
    EXPECT_EQ(again->GetShownPage(), shown);
    ASSERT_EQ(again->GetBookmarkList().size(), 1u);
    EXPECT_EQ(again->GetBookmarkList()[0].page, bookmarked);
    EXPECT_TRUE(again->IsPageBookmarked());
    ExpectTheHighlight(*again, start, end);
  }
}

TEST_F(RepeatedContentNotesTest, AHighlightRunningToItsChaptersLastCharacterKeepsItsEnd) {
  // The end of such a range lies just past the file's last object, which
  // has no offset of its own in the file.
  struct Case {
    bool repeated;
    int copy;
  } cases[] = {{false, 0}, {true, 0}, {true, kCopies - 1}};
  int volume = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.copy) + (c.repeated ? " of the repeated book" : ""));
    const std::filesystem::path book = Book(volume++, c.repeated);
    ObjectIndex start, end;
    {
      auto player = Open(book);
      const auto [first, pages] = CopyPages(*player, c.repeated ? kCopies : 1);
      const int32_t copyEnd = first + (c.copy + 1) * pages;
      const int32_t chapterEnd = player->Engine()->GetMarkablePosition(PageIndex{copyEnd}).value;
      ASSERT_TRUE(player->GoTo(kGoPageIndex, copyEnd - 1, u""));
      start = ObjectIndex{chapterEnd - 6};
      end = ObjectIndex{chapterEnd};
      player->AddScrap(HighlightRecord{kNoteHighlight, start.value, end.value, kHighlightColour, 100, u""}, true);
    }
    ExpectTheHighlight(*Open(book), start, end);
  }
}

TEST_F(RepeatedContentNotesTest, RecordsStoredBeforeCopiesWereToldApartOpenInTheFirstCopy) {
  // The records an earlier reader stored, written into the library as they
  // are: they open at the same pages and objects in the repeated book as in
  // the book without repeats, whose first copy stands at the same place.
  struct Opened {
    int32_t lastRead, bookmark;
    ObjectIndex start, end;
  };
  auto open = [&](int volume, bool repeated) {
    const std::filesystem::path book = Book(volume, repeated);
    const lumeno::BookFileName keys = lumeno::parseBookFileName(book.u16string(), lumeno::NameReading::Reader);
    Shelvane_Tag* table = newTable();
    ShelvaneReadInfo record{};
    lumeno::copyTruncated(record.content, std::u16string_view(kRepeated));
    record.info_type = kNoteBookmark;
    record.mark_position = 300;
    table->addReadInfo(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(), &record);
    record.info_type = kNoteHighlight;
    record.mark_position = 40;
    record.mark_position_end = 90;
    table->addReadInfo(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(), &record);
    record.info_type = kNotePosition;
    record.mark_position = 500;
    record.mark_position_end = 0;
    EXPECT_NE(table->saveLastPosition(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(), &record),
              0);
    table->release(table);

    auto player = Open(book);
    EXPECT_TRUE(player->GoTo(kGoLastRead, 0, u""));
    Opened opened{player->GetShownPage(), -1, {}, {}};
    if (!player->GetBookmarkList().empty()) opened.bookmark = player->GetBookmarkList()[0].page;
    if (!Highlights(*player).empty()) {
      opened.start = Highlights(*player)[0].start;
      opened.end = Highlights(*player)[0].end;
    }
    auto [first, pages] = CopyPages(*player);
    if (repeated) {
      EXPECT_GE(opened.bookmark, first);
      EXPECT_LT(opened.bookmark, first + pages) << "in the first copy";
    }
    return opened;
  };
  const Opened plain = open(1, false);
  const Opened repeated = open(2, true);
  EXPECT_EQ(repeated.lastRead, plain.lastRead);
  EXPECT_EQ(repeated.bookmark, plain.bookmark);
  EXPECT_EQ(repeated.start, plain.start);
  EXPECT_EQ(repeated.end, plain.end);
  EXPECT_LT(plain.start, plain.end);
}

TEST_F(RepeatedContentNotesTest, ABookWithoutRepeatsStoresTheNumbersItStoredBefore) {
  const std::filesystem::path book = Book(1, false);
  {
    auto player = Open(book);
    // The last pages of the second and third chapters.
    MarkPage(*player, player->Engine()->GetTotalPageBeforeContent(u"chapter3.xhtml").value - 1);
    MarkPage(*player, player->Engine()->GetPageCount() - 1);
  }
  // The numbers the reader stored for these notes before copies were told
  // apart (page starts of this page size and font, highlights' offsets).
  const std::vector<StoredNote> before = {
      {kNotePosition, u"chapter3.xhtml", 419, 0},    {kNoteBookmark, u"chapter3.xhtml", 419, 0},
      {kNoteBookmark, u"chapter2.xhtml", 487, 0},    {kNoteHighlight, u"chapter3.xhtml", 425, 449},
      {kNoteHighlight, u"chapter2.xhtml", 493, 517},
  };
  EXPECT_EQ(StoredNotes(book), before);
}

}  // namespace
}  // namespace Qorin
