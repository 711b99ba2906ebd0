// The note context over the real library module, loaded from the program
// folder as the reader loads it, in a temporary data folder: a bookmark, a
// highlight and a memo outlive closing the book and come back at the same
// objects in another layout, and the reader's overlap rule refuses exactly
// what the library refuses.
#include <gtest/gtest.h>


#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "reader_notes/highlight_overlap.h"
#include "reader_notes_testing/program_shelvane.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "reader_notes_testing/fake_book_nav.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using fakes::FakeBookNav;

class LibraryNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library's own state only: nothing is sent to a store here.
    VantiroRegistry::create()->setUserInfoSync(false);
    newTable = fakes::ProgramFolderShelvane();
    ASSERT_NE(newTable, nullptr);
  }
  std::unique_ptr<ShelvaneReadInfoContext> Open(FakeBookNav& nav) {
    return std::make_unique<ShelvaneReadInfoContext>(newTable(), nav, u"/books/123456001.bpub", u"M1");
  }

  lumeno::testing::TemporaryHome home;
  ShelvaneNewFunction newTable = nullptr;
};

TEST_F(LibraryNotesTest, BookmarkHighlightAndMemoComeBackAtTheSameObjectsAfterReopening) {
  {
    FakeBookNav nav(10);
    auto context = Open(nav);
    ASSERT_TRUE(context->HasLibraryTable());
    EXPECT_TRUE(context->AddBookmark(BookmarkItem{0, 0, 23, u"", u""}));
    context->AddScrap(kNoteHighlight, 215, 228, u"형광펜", u"");
    context->AddScrap(kNoteMemo, 240, 245, u"메모 글", u"생각 & 느낌 = 좋음");
    context->SaveLastReadPage(PageIndex{24}, 98.0);
  }
  FakeBookNav wide(25);
  auto context = Open(wide);
  EXPECT_EQ(context->LoadLastReadPage(), MarkablePosition{225});  // page 9 of the wider layout holds object 240
  const std::vector<BookmarkItem>& bookmarks = context->LoadBookmarks();
  ASSERT_EQ(bookmarks.size(), 1u);
  EXPECT_EQ(bookmarks[0].position, 225);  // object 230 now lies on the page starting at 225
  std::vector<CScrap> notes;
  for (const CScrap& note : context->LoadScraps())
    if (note.kind != kNotePosition) notes.push_back(note);
  ASSERT_EQ(notes.size(), 3u);
  std::sort(notes.begin(), notes.end(), [](const CScrap& a, const CScrap& b) { return a.start < b.start; });
  EXPECT_EQ(notes[0].kind, kNoteHighlight);
  EXPECT_EQ(notes[0].start, ObjectIndex{215});
  EXPECT_EQ(notes[0].end, ObjectIndex{228});
  EXPECT_EQ(notes[1].kind, kNoteBookmark);
  EXPECT_EQ(notes[1].start, ObjectIndex{230});
  EXPECT_EQ(notes[2].kind, kNoteMemo);
  EXPECT_EQ(notes[2].start, ObjectIndex{240});
  EXPECT_EQ(notes[2].memo, u"생각 & 느낌 = 좋음");
}

TEST_F(LibraryNotesTest, ReaderRefusesExactlyTheHighlightsTheLibraryRefuses) {
  FakeBookNav nav(10);
  auto context = Open(nav);
  context->AddScrap(kNoteHighlight, 215, 228, u"", u"");
  const struct {
    int32_t start, end;
  } ranges[] = {{215, 228}, {220, 225}, {210, 216}, {227, 232}, {200, 215}, {228, 235}, {100, 110}};
  for (const auto& range : ranges) {
    const std::vector<CScrap> before = context->LoadScraps();
    const bool readerRefuses = FindCollidingNote(before, ObjectIndex{range.start}, ObjectIndex{range.end}) != nullptr;
    context->AddScrap(kNoteHighlight, range.start, range.end, u"", u"");
    const bool libraryKept = context->LoadScraps().size() > before.size();
    EXPECT_EQ(readerRefuses, !libraryKept) << range.start << "-" << range.end;
    if (libraryKept) context->RemoveScrap(kNoteHighlight, range.start, range.end);
  }
}

}  // namespace
}  // namespace Qorin
