// `ReadInfoContext`: the reading notes of one open book as the EPUB, KPC
// and PDF players use them: the last-read position, the bookmarks and the
// highlights and memos, translated between the player's pages and reading
// positions (through its engine wrapper) and the library module's records.
//
// A player asks the reader's services for one when it builds its book and
// drops it when it closes the book.  Without a maker (or when the maker
// answers null) the player keeps no notes, and a bookmark attempt reports
// that the library is missing.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "reader/costra_nav.h"
#include "reader/reading_notes.h"
#include "reader/reading_units.h"
#include "reader/save_failure_messages.h"

namespace Qorin {

class ReadInfoContext {
 public:
  virtual ~ReadInfoContext() = default;

  // Whether the library's table is open; without it nothing is stored.
  virtual bool HasLibraryTable() = 0;
  // The file the notes are written to, which tells why a write failed;
  // empty when there is none to look at.
  virtual std::filesystem::path Place() const { return {}; }
  // What stopped the last write that answered false, when the library says.
  virtual SaveFailure LastSaveFailure() const { return SaveFailure::Unknown; }
  // The message for a change (one of the kMessage…NotSaved) that the last
  // write did not keep, by what stopped it.
  int32_t NotSavedMessage(int32_t notSaved) const { return SaveFailureMessage(notSaved, Place(), LastSaveFailure()); }
  // The reading position of the last-read page (the first page's when none
  // is stored).  The library is asked once per context, that is once per
  // open; later calls find the same place again in the current layout.
  virtual MarkablePosition LoadLastReadPage() = 0;
  // The content file of the last-read place, found without laying the book
  // out (a move there lays out the files before it first, in slices); empty
  // when none is stored or the book has no content files.
  virtual std::u16string LastReadContentFile() { return {}; }
  // Stores the place of a page of the current layout with the figure the
  // footer showed there (`ShownPercent`), which the shelf shows for it;
  // false when the library could not write it (the earlier place is kept).
  virtual bool SaveLastReadPage(PageIndex page, double shownPercent) = 0;
  // Whether the last-read place could not be read when asked last (another
  // program held the notes file, the disk failed the read, the file is
  // damaged), so the book showed its first page in its stead: the message
  // that tells it by its cause (kMessageLastReadPlace…), once per context,
  // else 0.
  virtual int32_t TakePlaceUnreadNotice() { return 0; }
  // The question to the store for a place read on another device, made on
  // the window's thread and asked over the network off it: a task answering
  // whether the store keeps a place newer than the one stored here and
  // other than it.  The task shares what it uses with the context and may
  // outlive it (nobody waits for the store); it looks at stored places
  // only, never at the layout.  The place of a question that answered true
  // is the one ServerReadPageDiffers and SaveServerReadPage look at.  A task
  // whose open could not list the bookmarks (another program held the notes
  // file) lists them once the file reads, and answers true when it found
  // some: the page shown asks for its mark again.  Empty when there is no
  // store to ask.
  virtual std::function<bool()> ServerReadPageQuestion() { return {}; }
  // Whether the store's place lies on another page than the last-read
  // place (two places on one page are one page to the reader), and the
  // book can show it.  On the window's thread; it lays out no more than the
  // content file of the last-read place.
  virtual bool ServerReadPageDiffers() { return false; }
  // Whether the place the question found is the one stored here: the open
  // could not read it (another program held the notes file), and the
  // question waited for it.  Offered as the store's is, and until the
  // person answers no place is saved over it.
  virtual bool OffersStoredPlace() { return false; }
  // Whether the stored notes could not be read when a list was read last
  // (another program held the notes file, a disk error): the lists then
  // show only the notes still waiting for the file, which is not all.
  virtual bool StoredNotesUnread() { return false; }
  // Makes the store's place the book's last-read place, here and in the
  // library; a place the book cannot show is not taken.  Either answer to
  // the offer (this, or DeclineServerReadPage after the place shown was
  // saved) settles that store place: it is not offered again, and the
  // place stored here goes to the store whatever date the store's carries.
  virtual void SaveServerReadPage() {}
  virtual void DeclineServerReadPage() {}
  // The wait for the store's notes the open's synchronisation brings, made
  // on the window's thread and run off it: a task answering whether they
  // changed the book's notes in the library (the lists then need reading
  // again).  It shares what it uses with the context and may outlive it;
  // closing the context ends it.  Empty when there is no store to wait for.
  virtual std::function<bool()> StoreNotesArrival() { return {}; }
  // The book's bookmarks, and all its notes, read again from the library.
  virtual const std::vector<BookmarkItem>& LoadBookmarks() = 0;
  virtual const std::vector<CScrap>& LoadScraps() = 0;
  // The bookmarks of LoadBookmarks that can lie on pages of the content
  // files, as a page turn asks them: a context that keeps the book's
  // bookmarks answers from those and reads no list; every bookmark where a
  // context cannot tell (callers still compare the positions).
  virtual std::vector<BookmarkItem> LoadBookmarksIn(const std::vector<std::u16string>&) { return LoadBookmarks(); }
  // Places the notes of the list LoadScraps answered that were left
  // unplaced while their content file waited for its first layout, for the
  // files laid out since; answers the notes placed, by their index in that
  // list.  Contexts whose engine never waits place every note at once.
  struct PlacedScrap {
    size_t index = 0;
    ObjectIndex start;
    ObjectIndex end;
  };
  virtual std::vector<PlacedScrap> PlaceWaitingScraps() { return {}; }
  // Stores a bookmark of a page; false when the library added nothing.
  virtual bool AddBookmark(const BookmarkItem& item) = 0;
  virtual void DeleteBookmark(const BookmarkItem& item) = 0;
  // Notes of an object range, found again by kind and range.  Adding a note
  // and changing a memo answer false when the library did not store it (it
  // could not write, or a note of the range stood in the way); removing one
  // answers false when the library could not remove it.
  virtual bool AddScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view text,
                        std::u16string_view memo) = 0;
  virtual bool RemoveScrap(int32_t kind, int32_t start, int32_t end) = 0;
  virtual bool UpdateScrapMemo(int32_t kind, int32_t start, int32_t end, std::u16string_view memo) = 0;
};

// Makes the context of a book: its engine wrapper (kept, not owned), the
// book file and the owner member number the book records (may be empty).
using ReadInfoContextMaker = std::function<std::unique_ptr<ReadInfoContext>(
    COstraNav& engine, std::u16string_view bookFile, std::u16string_view memberNumber)>;

}  // namespace Qorin
