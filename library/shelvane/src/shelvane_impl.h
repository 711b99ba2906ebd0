// `Shelvane_impl`: the module object behind one entry table.  It keeps the
// member number under which notes are exchanged with the store, the shelf's
// data object (settings, library facade, cover queue; without its book-file
// queue, and shared with the other live module objects), the result list of
// the last list query with its cursor, and its own note worker.  Each
// operation answers the failure value of its entry when the database does
// not answer.  With synchronisation on, every note change and saved
// position is queued for the worker; nothing waits for the store on the
// caller's thread except fetchServerPosition.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/shelvane.h"
#include "db/vantiro_registry.h"
#include "note_change.h"
#include "read_info_sync.h"
#include "shelf/vantiro_shelf.h"
#include "shelvane/shelvane.h"

class Shelvane_impl : public FW::RefCounted<Shelvane_impl>, public Shelvane_Tag {
 public:
  // `data`: the shelf's data object (made without the book-file queue),
  // possibly shared with other module objects.
  explicit Shelvane_impl(FW::RefPtr<shelf::VantiroShelf> data);
  virtual ~Shelvane_impl();

  Shelvane_Tag* table() { return this; }
  const FW::RefPtr<shelf::VantiroShelf>& data() const { return data_; }
  static Shelvane_impl* of(Shelvane_Tag* table) { return static_cast<Shelvane_impl*>(table); }

  const char16_t* findBookUser(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType);
  void setMemberNum(std::u16string_view memberNum);
  const char16_t* memberNum() const { return memberNum_.c_str(); }
  bool isUserInfoSync() const;

  // The store's place of the book, whichever stands.
  bool fetchServerPosition(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                           ShelvaneReadInfo& out);
  // Whether the store's place fetched stands over the place stored here
  // (store_place_mark.h); reads the library only.
  bool serverPositionStands(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                            const ShelvaneReadInfo& storePlace);
  void cancelServerPosition() { sync_->cancelServerPositions(); }
  // The person answered the store's place `storePlace` of the book: the
  // place stored here waits under the answer.  False when none is stored or
  // it could not be written.
  bool answerServerPosition(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                            const ShelvaneReadInfo& storePlace);
  // The store's place `storePlace` is offered to the person: until an
  // answer, the place stored here (or the first one saved) waits under it.
  void offerServerPosition(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                           const ShelvaneReadInfo& storePlace);
  bool awaitSync() { return sync_->awaitIdle(); }
  // Why the object's last note write failed (SHELVANE_WRITE_…).
  int lastWriteFailure() const { return lastWriteFailure_; }
  void setLastWriteFailure(int failure) { lastWriteFailure_ = failure; }
  void queueSync(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType);

  bool getLastPosition(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                       ShelvaneReadInfo& out) {
    return readLastPosition(bookNum, splitNum, fileType, out).value_or(false);
  }
  // The same, answering nothing when the notes file could not be read,
  // false when the book has no place.
  std::optional<bool> readLastPosition(std::u16string_view bookNum, std::u16string_view splitNum,
                                       std::u16string_view fileType, ShelvaneReadInfo& out);
  // False when the position row could not be written.  A place row that
  // changed after a kept change (`order`) stays as it is.
  bool saveLastPosition(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                        ShelvaneReadInfo& record, const library_files::ChangeOrder& order);
  // Records when a book file was last read and how far, for books whose
  // place is kept outside the library: no note is made and nothing is
  // queued for the store.  False when the library has no such file.
  bool recordLastRead(std::u16string_view number, std::u16string_view splitNum, std::u16string_view fileType,
                      int64_t time, std::u16string_view progress);

  void* listBookmarks(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType);
  void* listReadInfo(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType);
  void* listBookmarksIn(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                        std::span<const std::u16string_view> contents);
  // Whether the stored notes of the list made last could not be read: it
  // then holds only the changes still waiting for the file.
  bool listUnreadable() const { return lastList_.storedUnread(); }
  bool beginList();
  bool nextListItem(ShelvaneReadInfo& out);
  bool getListItem(ShelvaneReadInfo& out);

  bool addReadInfo(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                   const ShelvaneReadInfo& record, const library_files::ChangeOrder& order);
  // False when the file could not be read or written; a note that is not
  // there is deleted already.
  bool deleteReadInfo(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                      const ShelvaneReadInfo& record, const library_files::ChangeOrder& order);
  // Makes the change (one of the writes above; a place written takes its
  // row's id); false as they answer.  A kept change (made earlier, and
  // kept while the file was held) never replaces a place, memo or colour,
  // nor deletes a note, whose row provably changed after the change was
  // made (db/change_order.h, whatever the times say): that row stands, and
  // the change is done.  A row written takes the change's order.
  bool apply(lumeno::shelvane::NoteChange& change);
  // Whether the notes file already holds what a change it refused would
  // have made (the same note added again, a note deleted already), so that
  // nothing of the change is lost; nothing when the file could not be read.
  std::optional<bool> holdsAlready(const lumeno::shelvane::NoteChange& change);
  // Changes made from now on are not queued for the store.
  void leaveUploadsToSync() { queuesUploads_ = false; }
  bool updateColor(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                   const ShelvaneReadInfo& record, const library_files::ChangeOrder& order);
  bool updateMemo(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                  const ShelvaneReadInfo& record, const library_files::ChangeOrder& order);

  bool findAdjacentVolume(std::u16string_view number, std::u16string_view splitNum, std::u16string_view fileType,
                          int direction, ShelvaneVolumeRef& out);
  bool getBookInfo(std::u16string_view number, std::u16string_view splitNum, std::u16string_view fileType,
                   ShelvaneBookInfo& out);
  // The book file's title as the library lists it; its number when the
  // library knows no title (or could not be read).
  std::u16string bookTitle(const lumeno::shelvane::BookFile& file);
  // Registers a book file the reader downloaded on the default bookshelf
  // and queues its cover: SHELVANE_WRITE_DONE, or why its rows were not
  // written (then none of them is).
  int registerDownload(const ShelvaneBookInfo& record);

  // Row and record conversions; texts are cut to the record's widths.
  static void toShelvaneReadInfo(const NoteFields& row, ShelvaneReadInfo& record);
  static void toShelvaneReadInfo(const ReadInfoDTO& row, ShelvaneReadInfo& record);
  static FW::RefPtr<ReadInfoDTO> fromShelvaneReadInfo(const ShelvaneReadInfo& record, std::u16string_view bookNum,
                                                      std::u16string_view splitNum, std::u16string_view fileType);

 private:
  // Writes every stored note the change names (db/named_notes.h) with
  // `write(its id)`, but those changed after a kept change; false when none
  // is named, the file could not be read or a write failed.
  bool updateNamedNotes(const ReadInfoDTO& change, const library_files::ChangeOrder& order,
                        const std::function<bool(int32_t id)>& write);
  // A list read from the notes file as it shows once the book file's
  // changes still waiting for the file are written: waiting adds that
  // `listed` takes come last.
  static NoteList withWaitingChanges(NoteList stored, const lumeno::shelvane::BookFile& book,
                                     std::function<bool(const ShelvaneReadInfo&)> listed);
  // The download row of a book file named by book or serial number.
  FW::RefPtr<DownloadDTO> findDownload(std::u16string_view number, std::u16string_view splitNum,
                                       std::u16string_view fileType);
  void* keepList(NoteList list);
  // Whether notes of the book file are exchanged with the store: synchronisation
  // is on and the file carries the store's keys.
  bool syncsWithStore(std::u16string_view bookNum, std::u16string_view fileType) const;
  // Queues the row for the store when it syncs with the store.
  void queueNote(const ReadInfoDTO& row);
  // Gives the book file's place row the mark `mark` and queues it.
  bool markPosition(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                    const std::u16string& mark);
  static std::u16string keyOf(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType);

  std::u16string memberNum_;
  bool queuesUploads_ = true;
  FW::RefPtr<shelf::VantiroShelf> data_;
  FW::RefPtr<Shelvane> library_;
  NoteList lastList_;
  std::size_t cursor_ = 0;
  std::atomic<int> lastWriteFailure_ = SHELVANE_WRITE_DONE;
  // The mark of a store place offered and not answered yet, by book file
  // (keyOf), for a place row saved after the offer.
  std::mutex offeredLock_;
  std::map<std::u16string, std::u16string> offered_;
  // Shared with the worker's thread: a released object hands it over to
  // finish its queue (close_uploads.h).
  std::shared_ptr<lumeno::shelvane::ReadInfoSync> sync_ = std::make_shared<lumeno::shelvane::ReadInfoSync>(library_);
};
