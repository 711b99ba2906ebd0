// The module object's library work: member number, last reading position
// with the upkeep of the download rows, note lists, adding, deleting and
// changing notes, and handing what the store must learn to the worker.
#include "shelvane_impl.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "close_uploads.h"
#include "kept_note_changes.h"
#include "platform/text.h"
#include "shelf/book_shelf.h"
#include "shelf/shelf_time.h"
#include "store_place_mark.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"
#include "waiting_notes_list.h"
#include "write_failure.h"

using lumeno::shelvane::BookFile;
using lumeno::shelvane::NoteChange;

namespace {

// Stops at the first zero or, when the field is filled to its last unit, at `width`, so an
// unterminated field is read whole and nothing beyond the array is touched.
std::u16string textOf(const char16_t* text, std::size_t width) {
  return std::u16string(text, std::find(text, text + width, u'\0'));
}

// The width comes from the array's own type, so a record field cannot be passed with the wrong
// length.
template <std::size_t Width>
std::u16string textOf(const char16_t (&text)[Width]) {
  return textOf(text, Width);
}

// Whether the store holds the note: then a deletion must reach the store.
bool storeHasNote(const ReadInfoDTO& row) { return row.getUploadedYn() == u"Y" || row.getUploadId() != 0; }

// Takes serial and series rows alike: a row type needs only these four getters. findAdjacentVolume
// uses it for both kinds of neighbour.
template <class Row>
void copyVolume(const Row& row, ShelvaneVolumeRef& out) {
  lumeno::copyTruncated(out.book_num, row.getBookNum());
  lumeno::copyTruncated(out.split_num, row.getSplitNum());
  lumeno::copyTruncated(out.file_type, row.getFileType());
  lumeno::copyTruncated(out.file_name, row.getFileName());
}

// A range test, so it relies on the numbers from kBookmark to kMemo all being note types. Callers
// treat a failed test differently: a deletion answers true, as there is nothing to delete, while a
// change of color or memo answers false.
bool isNoteType(int32_t type) { return type >= ReadInfoDTO::kBookmark && type <= ReadInfoDTO::kMemo; }

}  // namespace

// library_ is taken from data_, not from the moved-from argument `data`. Members are initialised
// in the order the class declares them, so data_ has to be declared before library_.
Shelvane_impl::Shelvane_impl(FW::RefPtr<shelf::VantiroShelf> data)
    : Shelvane_Tag{}, data_(std::move(data)), library_(data_->getLibraryRef()) {}

// The place saved as a book closed, and any note changed just before, still
// go to the store: the worker finishes them on its own.
Shelvane_impl::~Shelvane_impl() { lumeno::shelvane::CloseUploads::of().handOver(std::move(sync_)); }

// A type outside kPosition to kMemo leaves record.info_type as the caller had it; the other fields
// below are overwritten whatever the type. The time is given twice, as a number and as local text
// made from that same number.
void Shelvane_impl::toShelvaneReadInfo(const NoteFields& row, ShelvaneReadInfo& record) {
  if (row.infoType >= ReadInfoDTO::kPosition && row.infoType <= ReadInfoDTO::kMemo) record.info_type = row.infoType;
  record.id = row.id;
  record.mark_time = row.markTime;
  lumeno::copyTruncated(record.mark_time_text, shelf::formatLocalTime(row.markTime));
  lumeno::copyTruncated(record.content, row.content);
  record.mark_position = row.markPosition;
  record.mark_position_end = row.markPositionEnd;
  lumeno::copyTruncated(record.mark_progress, row.markProgress);
  lumeno::copyTruncated(record.mark_string, row.markString);
  record.color = row.color;
  lumeno::copyTruncated(record.memo, row.memo);
}

// Goes through NoteFields so that a library row and a list item are converted by the same code.
// The values are matched by position: swapping two neighbours of the same type, such as progress
// and mark string, would still compile.
void Shelvane_impl::toShelvaneReadInfo(const ReadInfoDTO& row, ShelvaneReadInfo& record) {
  toShelvaneReadInfo(
      NoteFields{row.getId(), row.getInfoType(), row.getMarkTime(), row.getContent(), row.getMarkPosition(),
                 row.getMarkPositionEnd(), row.getMarkProgress(), row.getMarkString(), row.getColor(), row.getMemo()},
      record);
}

// The record does not say which book file it belongs to, so the three keys come from the caller.
// Upload state, deletion mark and download id are not set here; code that stores the row must add
// what it needs. mark_time_text is not read back, since mark_time carries the time.
FW::RefPtr<ReadInfoDTO> Shelvane_impl::fromShelvaneReadInfo(const ShelvaneReadInfo& record, std::u16string_view bookNum,
                                                            std::u16string_view splitNum,
                                                            std::u16string_view fileType) {
  auto row = ReadInfoDTO::create();
  row->setInfoType(record.info_type);
  row->setId(record.id);
  row->setMarkTime(record.mark_time);
  row->setContent(textOf(record.content));
  row->setMarkPosition(record.mark_position);
  row->setMarkPositionEnd(record.mark_position_end);
  row->setMarkProgress(textOf(record.mark_progress));
  row->setMarkString(textOf(record.mark_string));
  row->setColor(record.color);
  row->setMemo(textOf(record.memo));
  row->setBookNum(std::u16string(bookNum));
  row->setSplitNum(std::u16string(splitNum));
  row->setFileType(std::u16string(fileType));
  return row;
}

// Looking up the user also changes the object: the number found becomes the member number that
// later jobs and fetches are made with. Without a download row the number set before stays and is
// returned.
const char16_t* Shelvane_impl::findBookUser(std::u16string_view bookNum, std::u16string_view splitNum,
                                            std::u16string_view fileType) {
  if (auto download = library_->selectDownloadByBookNum(bookNum, splitNum, fileType))
    setMemberNum(download->getUserNum());
  return memberNum();
}

// Only the length is tested: of 38 characters the first and the last are cut, leaving 36, and any
// other length is kept as it is. getBookInfo does the reverse, putting braces round a number of
// 36.
void Shelvane_impl::setMemberNum(std::u16string_view memberNum) {
  // A braced id "{…}" of 38 characters is kept without its braces.
  if (memberNum.size() == 38) memberNum = memberNum.substr(1, 36);
  // The copy is complete before the old text is replaced, so even a view into memberNum_ itself
  // may be passed.
  memberNum_ = std::u16string(memberNum);
}

bool Shelvane_impl::isUserInfoSync() const { return data_->getRegistry()->isUserInfoSync(); }

// The split number may be empty; only the book number and the file type are required.
bool Shelvane_impl::syncsWithStore(std::u16string_view bookNum, std::u16string_view fileType) const {
  // A book opened from a file the store did not sell has no number or type
  // letter in its name: the store has no notes of it, and a request with empty
  // keys would ask about no book (and load the network library for nothing).
  return !bookNum.empty() && !fileType.empty() && isUserInfoSync();
}

// Hands over only the row's id, and the worker reads the row again when the job runs. The row must
// therefore be written, and its id set, before this call. queuesUploads_ holds back these note
// jobs only; queueSync does not look at it.
void Shelvane_impl::queueNote(const ReadInfoDTO& row) {
  if (queuesUploads_ && syncsWithStore(row.getBookNum(), row.getFileType())) sync_->addNoteJob(row.getId(), memberNum_);
}

void Shelvane_impl::queueSync(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType) {
  if (!syncsWithStore(bookNum, fileType)) return;
  sync_->addSyncJob({std::u16string(bookNum), std::u16string(splitNum), std::u16string(fileType)}, memberNum_);
}

// Runs on the caller's thread and waits for the store's answer. `out` is written only when true is
// returned.
bool Shelvane_impl::fetchServerPosition(std::u16string_view bookNum, std::u16string_view splitNum,
                                        std::u16string_view fileType, ShelvaneReadInfo& out) {
  if (!syncsWithStore(bookNum, fileType)) return false;
  auto position = sync_->fetchServerPosition(
      {std::u16string(bookNum), std::u16string(splitNum), std::u16string(fileType)}, memberNum_);
  if (!position) return false;
  toShelvaneReadInfo(*position, out);
  return true;
}

// Compares the store's place with the row in the library. A book file without a place row gives a
// null `local`, which is passed on as it is.
bool Shelvane_impl::serverPositionStands(std::u16string_view bookNum, std::u16string_view splitNum,
                                         std::u16string_view fileType, const ShelvaneReadInfo& storePlace) {
  auto local = library_->selectPositionByBookFile(bookNum, splitNum, fileType);
  auto store = fromShelvaneReadInfo(storePlace, bookNum, splitNum, fileType);
  return lumeno::shelvane::storePlaceStands(local.get(), *store, int64_t(std::time(nullptr)),
                                            lumeno::shelvane::Tie::Offer);
}

// Has three answers: true with `out` filled, false when the book file has no place, and nullopt
// when the library could not be read and no kept place can stand in for it.
std::optional<bool> Shelvane_impl::readLastPosition(std::u16string_view bookNum, std::u16string_view splitNum,
                                                    std::u16string_view fileType, ShelvaneReadInfo& out) {
  // Of the places waiting for the file the last one kept is the newest; it
  // stands unless the row was changed after it (the writer's rule), or
  // while the row cannot be read.
  std::optional<NoteChange> waiting;
  lumeno::shelvane::forEachKeptChangeOf(lumeno::shelvane::keptNoteChangesFile(),
                                        {std::u16string(bookNum), std::u16string(splitNum), std::u16string(fileType)},
                                        [&](const NoteChange& change) {
                                          // Each later place overwrites the one before, so after
                                          // the pass `waiting` holds the last one in the file.
                                          if (change.kind == NoteChange::Kind::Place) waiting = change;
                                        });
  // Two levels: an empty optional means the look-up failed, a null pointer inside it means the
  // look-up worked and found no place.
  const auto position = library_->findPositionByBookFile(bookNum, splitNum, fileType);
  // The kept place wins in three cases: the row could not be read, there is no row, or the row was
  // not changed after it. Both levels are tested before the row is dereferenced, and that order
  // must stay.
  if (waiting && !(position && *position && waiting->order.rowChangedAfter((*position)->getChangeOrder()))) {
    out = waiting->record;
    // The kept record is handed out as it is, except for its type and its time text, which are set
    // here so that the caller gets the same form as from a library row.
    out.info_type = ReadInfoDTO::kPosition;
    lumeno::copyTruncated(out.mark_time_text, shelf::formatLocalTime(out.mark_time));
    return true;
  }
  if (!position) return std::nullopt;
  if (!*position) return false;
  toShelvaneReadInfo(**position, out);
  return true;
}

// Updates the one place row of the book file or inserts the first, then notes the reading on the
// download row and queues the upload. On success record.id names the row that holds the place.
// False means that the place was not stored.
bool Shelvane_impl::saveLastPosition(std::u16string_view bookNum, std::u16string_view splitNum,
                                     std::u16string_view fileType, ShelvaneReadInfo& record,
                                     const library_files::ChangeOrder& order) {
  auto row = fromShelvaneReadInfo(record, bookNum, splitNum, fileType);
  // A look-up that could not read the file is no answer that the book has
  // no place: inserting then would give it a second one.
  const auto found = library_->findPositionByBookFile(bookNum, splitNum, fileType);
  if (!found) return false;
  const FW::RefPtr<ReadInfoDTO>& position = *found;
  // The row already holds a later change, so this one is out of date. It counts as done: true is
  // returned with the row's id, and nothing is written or queued.
  if (position && order.rowChangedAfter(position->getChangeOrder())) {
    record.id = position->getId();
    return true;
  }
  // A nine-character key is a book number, any other a serial number.
  auto download = bookNum.size() == 9 ? library_->selectDownloadByBookNum(bookNum, splitNum, fileType)
                                      : library_->selectDownloadBySerialNum(bookNum, splitNum, fileType);
  if (position) {
    // `row` takes the stored id because queueNote and record.id below use `row`, not `position`.
    row->setId(position->getId());
    position->setMarkTime(row->getMarkTime());
    position->setContent(row->getContent());
    position->setMarkPosition(row->getMarkPosition());
    position->setMarkProgress(row->getMarkProgress());
    position->setMarkString(row->getMarkString());
    if (!library_->updatePosition(position.get(), order)) return false;
    // The store's copy is older now: the row waits for its upload again.
    if (position->getUploadedYn() == u"Y") {
      // Only "Y" is turned back into "N". The same field can hold a mark left by markPosition, and
      // that must survive the update, since it tells how the store's place was offered or
      // answered.
      position->setUploadedYn(u"N");
      library_->setReadInfoUploadState(position.get());
    }
  } else {
    auto fresh = ReadInfoDTO::create();
    fresh->setInfoType(ReadInfoDTO::kPosition);
    fresh->setBookNum(std::u16string(bookNum));
    fresh->setSplitNum(std::u16string(splitNum));
    fresh->setFileType(std::u16string(fileType));
    fresh->setMarkTime(row->getMarkTime());
    fresh->setContent(row->getContent());
    fresh->setMarkPosition(row->getMarkPosition());
    fresh->setMarkProgress(row->getMarkProgress());
    fresh->setMarkString(row->getMarkString());
    // The id 0 stands for a place whose book file has no download row; the place is stored all the
    // same.
    fresh->setDownloadId(download ? download->getId() : 0);
    {
      // A store's place offered before this file had a row left its mark in offered_, and the new
      // row takes it over. The entry stays there until answerServerPosition erases it. The lock
      // covers the map only and is released before the insert.
      std::lock_guard hold(offeredLock_);
      if (auto offered = offered_.find(keyOf(bookNum, splitNum, fileType)); offered != offered_.end())
        fresh->setUploadedYn(offered->second);
    }
    if (!library_->insertReadInfo(fresh.get(), order)) return false;
    row->setId(fresh->getId());
  }
  // Comes after the place is stored, and its result does not change the answer: the place counts
  // as saved either way.
  if (download) library_->markRead(*download, row->getMarkTime(), row->getMarkProgress());
  // Has to follow the write, because the job reads the row from the library and may start at once
  // on the worker's thread.
  queueNote(*row);
  record.id = row->getId();
  return true;
}

// Forgets the remembered offer first, so that a place row inserted later does not start with the
// mark of an offer already answered. False also means that the book file has no place row to carry
// the answer.
bool Shelvane_impl::answerServerPosition(std::u16string_view bookNum, std::u16string_view splitNum,
                                         std::u16string_view fileType, const ShelvaneReadInfo& storePlace) {
  auto store = fromShelvaneReadInfo(storePlace, bookNum, splitNum, fileType);
  {
    std::lock_guard hold(offeredLock_);
    offered_.erase(keyOf(bookNum, splitNum, fileType));
  }
  return markPosition(bookNum, splitNum, fileType, lumeno::shelvane::answeredMark(*store));
}

void Shelvane_impl::offerServerPosition(std::u16string_view bookNum, std::u16string_view splitNum,
                                        std::u16string_view fileType, const ShelvaneReadInfo& storePlace) {
  auto store = fromShelvaneReadInfo(storePlace, bookNum, splitNum, fileType);
  std::u16string mark = lumeno::shelvane::offeredMark(*store);
  // The result is not needed: when there is no row to mark, the map below keeps the mark.
  // offeredLock_ is taken only afterwards, so it is not held during library work, and `mark` is
  // moved away only at its last use.
  markPosition(bookNum, splitNum, fileType, mark);
  // A book never read here has no place row yet: the first one saved
  // carries the mark.
  std::lock_guard hold(offeredLock_);
  offered_[keyOf(bookNum, splitNum, fileType)] = std::move(mark);
}

// Writes the mark into the row's upload state, the field that otherwise holds "Y" or "N", and
// queues the row so that the worker looks at it in its new state. Without a place row nothing is
// written and the answer is false.
bool Shelvane_impl::markPosition(std::u16string_view bookNum, std::u16string_view splitNum,
                                 std::u16string_view fileType, const std::u16string& mark) {
  auto position = library_->selectPositionByBookFile(bookNum, splitNum, fileType);
  if (!position) return false;
  position->setUploadedYn(mark);
  if (!library_->setReadInfoUploadState(position.get())) return false;
  queueNote(*position);
  return true;
}

// The line breaks keep the parts apart: book "12" with split "3" and book "1" with split "23"
// would otherwise both begin "123" and share one entry in offered_.
std::u16string Shelvane_impl::keyOf(std::u16string_view bookNum, std::u16string_view splitNum,
                                    std::u16string_view fileType) {
  return std::u16string(bookNum) + u'\n' + std::u16string(splitNum) + u'\n' + std::u16string(fileType);
}

bool Shelvane_impl::recordLastRead(std::u16string_view number, std::u16string_view splitNum,
                                   std::u16string_view fileType, int64_t time, std::u16string_view progress) {
  auto download = findDownload(number, splitNum, fileType);
  if (!download) return false;
  // Held to the width a position's progress has, which the column is declared with.
  constexpr std::size_t kProgressLength = sizeof(ShelvaneReadInfo::mark_progress) / sizeof(char16_t) - 1;
  // A shorter progress is taken whole, as substr stops at the end of the text. The limit leaves
  // out the last unit of the record's field, which is kept for the terminating zero.
  return library_->markRead(*download, time, progress.substr(0, kProgressLength));
}

// The pointer returned is only a handle to lastList_, the single list this object keeps. The next
// list call replaces its contents, so an earlier handle then shows the new list. An empty list
// gives null.
void* Shelvane_impl::keepList(NoteList list) {
  lastList_ = std::move(list);
  cursor_ = 0;
  return lastList_.empty() ? nullptr : &lastList_;
}

// The condition at the end applies to notes still waiting in the kept file, which the library's
// selection cannot filter; it lets in only additions of type 1.
void* Shelvane_impl::listBookmarks(std::u16string_view bookNum, std::u16string_view splitNum,
                                   std::u16string_view fileType) {
  return keepList(withWaitingChanges(library_->selectBookmarkNoteListByBookFile(bookNum, splitNum, fileType),
                                     {std::u16string(bookNum), std::u16string(splitNum), std::u16string(fileType)},
                                     [](const ShelvaneReadInfo& added) { return added.info_type == 1; }));
}

// Takes in every waiting addition of the book file, whatever its type.
void* Shelvane_impl::listReadInfo(std::u16string_view bookNum, std::u16string_view splitNum,
                                  std::u16string_view fileType) {
  return keepList(withWaitingChanges(library_->selectNoteListByBookFile(bookNum, splitNum, fileType),
                                     {std::u16string(bookNum), std::u16string(splitNum), std::u16string(fileType)},
                                     [](const ShelvaneReadInfo&) { return true; }));
}

void* Shelvane_impl::listBookmarksIn(std::u16string_view bookNum, std::u16string_view splitNum,
                                     std::u16string_view fileType, std::span<const std::u16string_view> contents) {
  return keepList(withWaitingChanges(library_->selectBookmarkNoteListInContents(bookNum, splitNum, fileType, contents),
                                     {std::u16string(bookNum), std::u16string(splitNum), std::u16string(fileType)},
                                     [&](const ShelvaneReadInfo& added) {
                                       // The same two limits as the library's selection, applied
                                       // to waiting notes: the type, and a content equal to one of
                                       // `contents`. An empty `contents` therefore lets in no
                                       // waiting note. Capturing by reference is sound because the
                                       // list is complete before listBookmarksIn returns.
                                       return added.info_type == 1 &&
                                              std::find(contents.begin(), contents.end(), textOf(added.content)) !=
                                                  contents.end();
                                     }));
}

// Lays the changes not yet written to the library over the rows read from it, in the order the
// kept file gives them, so that the reader sees its own latest notes. `listed` decides which added
// notes belong in this list.
NoteList Shelvane_impl::withWaitingChanges(NoteList stored, const BookFile& book,
                                           std::function<bool(const ShelvaneReadInfo&)> listed) {
  lumeno::shelvane::WaitingNotesList notes(std::move(stored), std::move(listed));
  // The kept file is read once, a line at a time.
  lumeno::shelvane::forEachKeptChangeOf(lumeno::shelvane::keptNoteChangesFile(), book,
                                        [&](const NoteChange& change) { notes.take(change); });
  // Calls shown() on an expiring object, so `notes` must not be used after this line.
  return std::move(notes).shown();
}

// Goes back to the first item of the list kept last; false when that list is empty.
bool Shelvane_impl::beginList() {
  if (lastList_.empty()) return false;
  cursor_ = 0;
  return true;
}

// Does not move the cursor, so repeated calls give the same item. Past the end `out` stays
// untouched.
bool Shelvane_impl::getListItem(ShelvaneReadInfo& out) {
  if (cursor_ >= lastList_.size()) return false;
  toShelvaneReadInfo(lastList_[cursor_], out);
  return true;
}

// Fills `out` with the current item and then says whether another follows, so the last item comes
// with false. With two notes the first call gives note 0 and true, the second gives note 1 and
// false, and a third gives false with `out` untouched. A loop must use the item before it tests
// the answer.
bool Shelvane_impl::nextListItem(ShelvaneReadInfo& out) {
  if (!getListItem(out)) return false;
  ++cursor_;
  return cursor_ < lastList_.size();
}

// Adds the note only when the look-up worked and found none of that name. False covers a failed
// look-up, a note already there and a failed insert; holdsAlready can tell a note already stored
// from a library that could not be read.
bool Shelvane_impl::addReadInfo(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                                const ShelvaneReadInfo& record, const library_files::ChangeOrder& order) {
  auto row = fromShelvaneReadInfo(record, bookNum, splitNum, fileType);
  // An id in the caller's record plays no part: the note is to become a new row. queueNote below
  // then depends on insertReadInfo having put the new id into `row`.
  row->setId(0);
  // Not read is not absent: adding then could store the note twice.
  const auto found = library_->lookUpNamedNotes(*row);
  if (!found || !found->empty()) return false;
  if (!library_->insertReadInfo(row.get(), order)) return false;
  queueNote(*row);
  return true;
}

// Deletes each stored note that the record names, since the look-up can return several. Finding
// none is success, so the same deletion can be applied twice. A failure ends the loop at once,
// with the rows before it already dealt with.
bool Shelvane_impl::deleteReadInfo(std::u16string_view bookNum, std::u16string_view splitNum,
                                   std::u16string_view fileType, const ShelvaneReadInfo& record,
                                   const library_files::ChangeOrder& order) {
  if (!isNoteType(record.info_type)) return true;
  const auto found = library_->lookUpNamedNotes(*fromShelvaneReadInfo(record, bookNum, splitNum, fileType));
  if (!found) return false;
  for (const FW::RefPtr<ReadInfoDTO>& stored : *found) {
    // A row changed after this deletion was made is kept, and the deletion still counts as done.
    if (order.rowChangedAfter(stored->getChangeOrder())) continue;
    // A note the store knows is only marked, because the worker needs the row to delete it there.
    // One it never had is removed at once, and no job is queued.
    if (storeHasNote(*stored)) {
      // Kept, marked deleted, until the store has forgotten it too.
      stored->setDeletedYn(u"Y");
      if (!library_->markReadInfoDeleted(stored.get(), order)) return false;
      queueNote(*stored);
    } else if (!library_->deleteReadInfo(stored->getId())) {
      return false;
    }
  }
  return true;
}

// Carries out one kept change with the order it was made in, so that a row changed later is not
// overwritten. `change` is not const because saving a place writes the row's id into its record.
bool Shelvane_impl::apply(NoteChange& change) {
  const BookFile& file = change.file;
  const library_files::ChangeOrder& order = change.order;
  switch (change.kind) {
    case NoteChange::Kind::Place:
      return saveLastPosition(file.bookNum, file.splitNum, file.fileType, change.record, order);
    case NoteChange::Kind::Add:
      return addReadInfo(file.bookNum, file.splitNum, file.fileType, change.record, order);
    case NoteChange::Kind::Delete:
      return deleteReadInfo(file.bookNum, file.splitNum, file.fileType, change.record, order);
    case NoteChange::Kind::Color:
      return updateColor(file.bookNum, file.splitNum, file.fileType, change.record, order);
    case NoteChange::Kind::Memo:
      return updateMemo(file.bookNum, file.splitNum, file.fileType, change.record, order);
  }
  // Reached only when `kind` holds a value outside the five above; the change then counts as not
  // applied.
  return false;
}

// Tells whether the library already shows the result of an addition or a deletion; nullopt means
// that it could not be read. The other kinds answer false without a look-up.
std::optional<bool> Shelvane_impl::holdsAlready(const NoteChange& change) {
  if (change.kind != NoteChange::Kind::Add && change.kind != NoteChange::Kind::Delete) return false;
  const BookFile& file = change.file;
  const auto asked = fromShelvaneReadInfo(change.record, file.bookNum, file.splitNum, file.fileType);
  const auto found = library_->lookUpNamedNotes(*asked);
  if (!found) return std::nullopt;
  // A deletion is already done when no note of that name is left.
  if (change.kind == NoteChange::Kind::Delete) return found->empty();
  // An addition counts as present only if one stored note agrees in all these fields. Mark time,
  // progress and mark string are not compared, so a difference there alone does not make it
  // another note.
  return std::any_of(found->begin(), found->end(), [&](const FW::RefPtr<ReadInfoDTO>& stored) {
    return stored->getInfoType() == asked->getInfoType() && stored->getContent() == asked->getContent() &&
           stored->getMarkPosition() == asked->getMarkPosition() &&
           stored->getMarkPositionEnd() == asked->getMarkPositionEnd() && stored->getColor() == asked->getColor() &&
           stored->getMemo() == asked->getMemo();
  });
}

// Only the color of the record is written; its other fields serve to find the note. The same holds
// for the memo in updateMemo.
bool Shelvane_impl::updateColor(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                                const ShelvaneReadInfo& record, const library_files::ChangeOrder& order) {
  return updateNamedNotes(*fromShelvaneReadInfo(record, bookNum, splitNum, fileType), order,
                          [&](int32_t id) { return library_->updateColor(id, record.color, order); });
}

bool Shelvane_impl::updateMemo(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                               const ShelvaneReadInfo& record, const library_files::ChangeOrder& order) {
  return updateNamedNotes(*fromShelvaneReadInfo(record, bookNum, splitNum, fileType), order,
                          [&](int32_t id) { return library_->updateMemo(id, textOf(record.memo), order); });
}

// Shared by the color and memo changes, which differ only in `write`. Unlike a deletion, a change
// that finds no note fails. Rows changed after `order` are skipped, and if that is true of all of
// them the answer is still true.
bool Shelvane_impl::updateNamedNotes(const ReadInfoDTO& change, const library_files::ChangeOrder& order,
                                     const std::function<bool(int32_t id)>& write) {
  if (!isNoteType(change.getInfoType())) return false;
  const auto found = library_->lookUpNamedNotes(change);
  if (!found || found->empty()) return false;
  for (const FW::RefPtr<ReadInfoDTO>& stored : *found) {
    if (order.rowChangedAfter(stored->getChangeOrder())) continue;
    if (!write(stored->getId())) return false;
    // The store must learn the change: the note waits for upload again.
    stored->setUploadedYn(u"N");
    library_->setReadInfoUploadState(stored.get());
    // Queued last, so that the job reads the new value and finds the row waiting. If it ran before
    // the upload state was set back, the row could still count as uploaded and not be sent.
    queueNote(*stored);
  }
  return true;
}

FW::RefPtr<DownloadDTO> Shelvane_impl::findDownload(std::u16string_view number, std::u16string_view splitNum,
                                                    std::u16string_view fileType) {
  return library_->selectDownloadOfBookFile(number, splitNum, fileType);
}

// Finds the volume before or after this one by its count within the serial or series. `out` is
// written only when true is returned.
bool Shelvane_impl::findAdjacentVolume(std::u16string_view number, std::u16string_view splitNum,
                                       std::u16string_view fileType, int direction, ShelvaneVolumeRef& out) {
  auto download = findDownload(number, splitNum, fileType);
  if (!download) return false;
  // Only 1 means forward; any other value, 0 included, means back. From count 5, direction 1 looks
  // for 6 and anything else for 4.
  const int32_t step = direction == 1 ? 1 : -1;
  const int32_t itemClass = download->getItemClass();
  if (itemClass == DownloadDTO::kSerialGroup) {
    auto serial = library_->selectSerialByFile(number, splitNum, fileType);
    if (!serial) return false;
    // Episodes are looked up with the same file type only; the fallback to other types below is
    // for series volumes.
    auto neighbour = library_->selectSerialByCount(number, serial->getSerialCount() + step, fileType);
    if (!neighbour) return false;
    copyVolume(*neighbour, out);
    return true;
  }
  if (itemClass != DownloadDTO::kSeriesGroup && itemClass != DownloadDTO::kVolumeGroup) return false;
  auto series = library_->selectSeriesByFile(number, splitNum, fileType);
  if (!series) return false;
  auto candidates = library_->selectSeriesByCount(series->getSeriesNum(), series->getSeriesCount() + step);
  if (!candidates) return false;
  // Tries the type being read first, so that the reader stays in the same format where it can, and
  // then each fallback in turn. The loop ends when the fallback is empty, so the chain of types
  // must not form a circle. `wanted` is a view, so LibraryFallbackOf must return text that
  // outlives the call.
  for (std::u16string_view wanted = fileType; !wanted.empty();) {
    for (const auto& candidate : *candidates) {
      if (candidate->getFileType() == wanted) {
        copyVolume(*candidate, out);
        return true;
      }
    }
    wanted = lumeno::LibraryFallbackOf(wanted);
  }
  return false;
}

// Falls back to the book number when the details cannot be found or the title is empty, so a
// caller has a name to show.
std::u16string Shelvane_impl::bookTitle(const BookFile& file) {
  ShelvaneBookInfo info{};
  if (getBookInfo(file.bookNum, file.splitNum, file.fileType, info) && info.title[0] != u'\0')
    return std::u16string(textOf(info.title));
  return file.bookNum;
}

// Joins two sources: the download row gives the keys, state and reading progress, the book's own
// row gives the title and the rest. If the second is missing the answer is false although `out`
// already holds the first part, so a caller must go by the answer.
bool Shelvane_impl::getBookInfo(std::u16string_view number, std::u16string_view splitNum, std::u16string_view fileType,
                                ShelvaneBookInfo& out) {
  auto download = findDownload(number, splitNum, fileType);
  if (!download) return false;
  out.service_type = download->getServiceType() & DownloadDTO::kServiceKindMask;
  out.order_num = download->getOrderNum();
  const std::u16string& user = download->getUserNum();
  // Puts back the braces that setMemberNum cuts off: 36 characters become 38, and any other length
  // is passed on unchanged.
  lumeno::copyTruncated(out.user_num, user.size() == 36 ? u"{" + user + u"}" : user);
  lumeno::copyTruncated(out.book_num, download->getBookNum());
  lumeno::copyTruncated(out.serial_num, download->getSerialNum());
  lumeno::copyTruncated(out.series_num, download->getSeriesNum());
  lumeno::copyTruncated(out.split_num, download->getSplitNum());
  lumeno::copyTruncated(out.file_type, download->getFileType());
  lumeno::copyTruncated(out.file_name, download->getFileName());
  lumeno::copyTruncated(out.reader_type, download->getReaderType());
  out.download_state = download->getDownloadState();
  out.download_time = download->getDownloadTime();
  out.last_read_time = download->getLastReadTime();
  lumeno::copyTruncated(out.read_progress, download->getReadProgress());
  out.adult = download->getAdult() == u"Y" ? 1 : 0;
  out.before_series_num[0] = u'\0';

  // Serial, series and single book rows share BookDTO as their base, so the fields after the
  // branches are read in one place. The counts exist only in the derived rows and must be copied
  // inside the branches.
  FW::RefPtr<BookDTO> entry;
  if (lumeno::isSerialNumber(number)) {
    auto serial = library_->selectSerialByFile(number, splitNum, fileType);
    if (serial) out.serialcount = serial->getSerialCount();
    entry = serial;
  } else if (!download->getSeriesNum().empty()) {
    auto series = library_->selectSeriesByFile(number, splitNum, fileType);
    if (series) out.series_count = series->getSeriesCount();
    entry = series;
  } else {
    entry = library_->selectBookByBookFile(number, splitNum, fileType);
  }
  if (!entry) return false;
  out.book_type = entry->getBookType();
  lumeno::copyTruncated(out.title, entry->getTitle());
  lumeno::copyTruncated(out.split_name, entry->getSplitName());
  lumeno::copyTruncated(out.author, entry->getAuthor());
  lumeno::copyTruncated(out.publisher, entry->getPublisher());
  out.order_time = entry->getOrderTime();
  out.expire_time = entry->getExpireTime();
  return true;
}

// Enters a download as a series volume, an episode or a single book, by the first of the three
// numbers that is filled. A volume has a book number too, so the series test has to come before
// the book test.
int Shelvane_impl::registerDownload(const ShelvaneBookInfo& record) {
  // Fills what the three kinds of row have in common through their base; each branch then adds its
  // own number and count.
  auto describe = [&](BookDTO& entry) {
    entry.setUserNum(textOf(record.user_num));
    entry.setOrderNum(record.order_num);
    entry.setServiceType(record.service_type & DownloadDTO::kServiceKindMask);
    entry.setBookNum(textOf(record.book_num));
    entry.setSplitNum(textOf(record.split_num));
    entry.setFileType(textOf(record.file_type));
    entry.setAdult(record.adult == 1 ? u"Y" : u"N");
    entry.setReaderType(textOf(record.reader_type));  // kept only when "L" or "R"
    entry.setFileName(textOf(record.file_name));
    // The time of registration is stored; the record's own download_time is not used.
    entry.setDownloadTime(shelf::currentTime64());
    entry.setBookType(record.book_type);
    entry.setTitle(textOf(record.title));
    entry.setSplitName(textOf(record.split_name));
    entry.setAuthor(textOf(record.author));
    entry.setPublisher(textOf(record.publisher));
    entry.setOrderTime(record.order_time);
    entry.setExpireTime(record.expire_time);
  };
  shelf::BookShelf books(library_);
  const int32_t shelfId = shelf::VantiroShelf::defaultBookshelfId;
  std::u16string cover;
  bool written = false;
  // Clears a failure left by earlier library work, so that the one read after the write belongs to
  // this registration.
  forgetSQLiteFailure();
  if (record.series_num[0] != u'\0') {
    auto volume = SeriesDTO::create();
    describe(*volume);
    volume->setSeriesNum(textOf(record.series_num));
    volume->setSeriesCount(record.series_count);
    written = books.registerSeries(u"", textOf(record.before_series_num), *volume, shelfId);
    cover = volume->getBookNum();
  } else if (record.serial_num[0] != u'\0') {
    auto episode = SerialDTO::create();
    describe(*episode);
    episode->setSerialNum(textOf(record.serial_num));
    episode->setSerialCount(record.serialcount);
    written = books.registerSerial(u"", *episode, shelfId);
    // An episode's cover is asked for by its serial number, while the other two kinds use the book
    // number.
    cover = episode->getSerialNum();
  } else if (record.book_num[0] != u'\0') {
    auto book = BookDTO::create();
    describe(*book);
    written = books.registerBook(u"", *book, shelfId);
    cover = book->getBookNum();
  } else {
    // A record without any of the three numbers names nothing to enter; it counts as done, and no
    // cover is asked for.
    return SHELVANE_WRITE_DONE;
  }
  if (!written) return lumeno::shelvane::writeFailureOf(lastSQLiteFailure());
  // Asked for only once the entry is written, so a failed registration leaves no cover job behind.
  data_->addCoverImageJob(cover);
  return SHELVANE_WRITE_DONE;
}
