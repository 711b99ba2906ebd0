// `ShelvaneReadInfoContext`: the reading notes of one open book kept in the
// library through a `Shelvane_Tag` table.  It turns the player's pages and
// reading positions (through the engine wrapper) into the library's records
// (a content file, UTF-8 offsets inside it, a percent text) and back.
//
// Stored positions name a content file and an offset in its text, so a note
// comes back at the same text after relayout, a font change or another page
// size; the wrapper's `ConvertObjectIndexUTF16` answers the book-wide object
// index of such an offset.  A content file the spine lists more than once
// carries the copy in the offset (copy_offset.h).  The context shares its table with a store
// question still in flight, and the last of them releases it; without a
// table it keeps no notes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "reader/read_info_context.h"
#include "shelvane/shelvane.h"
#include "storebook/book_file_name.h"

namespace Qorin {

// Makes a table of the library module (Shelvane_new).
using ShelvaneNewFunction = Shelvane_Tag* (*)();

class ShelvaneReadInfoContext : public ReadInfoContext {
 public:
  // Takes the table (may be null); asks the library who owns the book and
  // starts the book's background synchronisation.  `newTable` makes the
  // table the open's question lists the bookmarks with when the open could
  // not read them; without it they are read again by the next full list.
  ShelvaneReadInfoContext(Shelvane_Tag* table, COstraNav& engine, std::u16string_view bookFile,
                          std::u16string_view memberNumber, ShelvaneNewFunction newTable = nullptr);
  ~ShelvaneReadInfoContext() override;
  ShelvaneReadInfoContext(const ShelvaneReadInfoContext&) = delete;
  ShelvaneReadInfoContext& operator=(const ShelvaneReadInfoContext&) = delete;

  bool HasLibraryTable() override { return table_ != nullptr; }
  // The library's reading-notes file.
  std::filesystem::path Place() const override;
  SaveFailure LastSaveFailure() const override;
  MarkablePosition LoadLastReadPage() override;
  std::u16string LastReadContentFile() override;
  bool SaveLastReadPage(PageIndex page, double shownPercent) override;
  int32_t TakePlaceUnreadNotice() override;
  // The store's reading position, or -1 when the store gives none.
  int32_t LoadServerReadPage();
  std::function<bool()> ServerReadPageQuestion() override;
  bool ServerReadPageDiffers() override;
  bool OffersStoredPlace() override { return offeredStoredPlace_; }
  bool StoredNotesUnread() override { return storedNotesUnread_; }
  void SaveServerReadPage() override;
  void DeclineServerReadPage() override;
  std::function<bool()> StoreNotesArrival() override;
  const std::vector<BookmarkItem>& LoadBookmarks() override;
  const std::vector<CScrap>& LoadScraps() override;
  // Only the bookmarks kept for the content files are turned into pages:
  // the others would lay out the files up to theirs.  Answered from the
  // book's bookmarks as listed last, so a page shown reads no list (see
  // bookmarkRecords_).
  std::vector<BookmarkItem> LoadBookmarksIn(const std::vector<std::u16string>& contentFiles) override;
  std::vector<PlacedScrap> PlaceWaitingScraps() override;
  bool AddBookmark(const BookmarkItem& item) override;
  void DeleteBookmark(const BookmarkItem& item) override;
  bool AddScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view text, std::u16string_view memo) override;
  bool RemoveScrap(int32_t kind, int32_t start, int32_t end) override;
  bool UpdateScrapMemo(int32_t kind, int32_t start, int32_t end, std::u16string_view memo) override;

  // The record that stores (or finds) a bookmark of the item's page.
  ShelvaneReadInfo MakeBookmarkRecord(const BookmarkItem& item);
  const lumeno::BookFileName& Keys() const { return keys_; }
  Shelvane_Tag* Table() { return table_.get(); }

 private:
  class StoreQuestion;
  // The store's place of the question that answered last, taken over.
  void TakeAnsweredPlace();
  // ServerReadPageDiffers for the place stored here, read once the file
  // freed: whether it lies on another page than the one shown; otherwise
  // the person is not asked, and the wait for an answer ends.
  bool StoredPlaceDiffers();
  // Tells the library the person answered the store's place `answered`, so
  // that the place stored here goes to the store over that one whatever
  // date it carries.
  void AnswerServerPlace(const ShelvaneReadInfo& answered);
  // Whether the book can show a stored place: a content file of its spine
  // and no negative offset (an offset past the file's end is its end).
  bool CanShow(const ShelvaneReadInfo& record);
  // The figure stored with a bookmark or note of a page: the one the footer
  // shows there (`ShownPercent`), so the lists and the footer agree, blank
  // halves of spreads and uneven pages alike.
  std::u16string ProgressOfPage(PageIndex page);
  // The record of a range: kind, content file and the range's offsets in it.
  std::unique_ptr<ShelvaneReadInfo> MakeRangeRecord(int32_t kind, int32_t start, int32_t end);
  // The page of a stored position; negative when the wrapper knows none.
  PageIndex PageOfRecord(const ShelvaneReadInfo& record);
  // Sets the record's content file and the stored position of a page's start.
  void PlaceOnPage(ShelvaneReadInfo& record, PageIndex page);
  // Where the page ends in its content file, as a stored position: the
  // end of the range of the page's bookmarks.
  int32_t StoredEndOfPage(PageIndex page);
  // The book-wide position where a copy of a content file starts.
  MarkablePosition FirstPositionOfCopy(std::u16string_view content, int32_t copy);
  // The book-wide object of a stored position in a content file.
  ObjectIndex ObjectOfStored(std::u16string_view content, int32_t stored);
  // The last page of a content file, counted within it, and the offset
  // where its text ends.
  PageInFile LastPageOfContent(std::u16string_view content);
  Utf8Offset EndOfContent(std::u16string_view content);
  // The list entry of a stored bookmark.
  BookmarkItem BookmarkOfRecord(const ShelvaneReadInfo& record);
  // Walks a list handle of the table, handing every record to add, and
  // keeps whether the list's stored notes could not be read.
  template <typename Add>
  void WalkList(void* list, Add add);
  bool storedNotesUnread_ = false;

  COstraNav& engine_;
  std::u16string memberNumber_;
  lumeno::BookFileName keys_;
  ShelvaneReadInfo lastRead_{};
  // Asks the library for the last-read place once per open; again at each
  // later place call while the notes file could not be read.
  void LoadLastReadRecord();
  // What the library answered for lastRead_ when asked last.
  enum class LastReadAnswer { NotAsked, Unreadable, NoneStored, Stored };
  LastReadAnswer lastReadAnswer_ = LastReadAnswer::NotAsked;
  int unreadCause_ = SHELVANE_PLACE_UNREADABLE;  // the library's answer when Unreadable
  bool unreadTold_ = false;                      // TakePlaceUnreadNotice answered
  // The book showed its first page for a stored place that could not be
  // read: no place is saved over the stored one until it has been read and
  // offered, and the person answered (or none was stored after all).
  bool storedPlaceWaits_ = false;
  // The page shown when a save was skipped for that, with its figure:
  // saved when the person declines the stored place.
  std::optional<std::pair<PageIndex, double>> skippedSave_;
  // The place the question found was the one stored here (read once the
  // file freed), not the store's.
  bool offeredStoredPlace_ = false;
  ShelvaneReadInfo serverRead_{};
  std::shared_ptr<Shelvane_Tag> table_;
  std::shared_ptr<StoreQuestion> question_;  // the question made last
  bool notesAsked_ = false;                  // StoreNotesArrival handed out a wait
  std::vector<BookmarkItem> bookmarks_;
  // The book's bookmarks as the library listed them last.  A list read may
  // take long while another program holds the notes file and many changes
  // wait for it, so the page shown asks these instead: taken from every
  // full list (the open lists the notes on the open's thread), and changed
  // by this context's own adds and deletes.  Read on first use only by a
  // context that listed nothing before.
  std::optional<std::vector<ShelvaneReadInfo>> bookmarkRecords_;
  // The book's bookmarks as the library lists them now, kept as above.
  std::vector<ShelvaneReadInfo> ListBookmarkRecords();
  void KeepBookmarks(const std::vector<ShelvaneReadInfo>& listed);
  // The kept bookmarks came from a list that could not read the file (the
  // changes kept for it only): the open's question lists them once the
  // file reads, and the window's thread takes that list (TakeQuestionsBookmarks).
  bool bookmarksUnread_ = false;
  const ShelvaneNewFunction newTable_;
  // This context's bookmark changes since the question was made, in order:
  // made again over the question's list, which may have been read before them.
  struct OwnBookmarkChange {
    bool added;
    ShelvaneReadInfo record;
  };
  std::vector<OwnBookmarkChange> ownBookmarkChanges_;
  void KeepOwnChange(bool added, const ShelvaneReadInfo& record);
  void ApplyOwnChange(const OwnBookmarkChange& change);
  void TakeQuestionsBookmarks();
  std::vector<CScrap> scraps_;
  // The library's row id of each note of scraps_ (0: none yet), or
  // kRemovedScrap once this context removed it: a change names the note the
  // person chose by it.
  std::vector<int32_t> scrapIds_;
  static constexpr int32_t kRemovedScrap = -1;
  // The placed note of scraps_ at exactly that range, of that kind when
  // there is one, not removed here.
  std::optional<size_t> ListedScrapAt(int32_t kind, int32_t start, int32_t end) const;
  // The stored range of a note of scraps_ not placed yet: UTF-8 offsets
  // (with the copy) in its content file.
  struct StoredRange {
    size_t note;
    int32_t start;
    int32_t end;
  };
  // The notes still waiting, by content file.
  std::map<std::u16string, std::vector<StoredRange>> waiting_;
};

}  // namespace Qorin
