// The reading-note context over the library's table (see
// shelvane_read_info_context.h).
#include "reader_notes/shelvane_read_info_context.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "db/library_files.h"
#include "db/named_notes.h"
#include "platform/text.h"
#include "reader/save_failure_messages.h"
#include "reader/shown_percent.h"
#include "reader_notes/copy_offset.h"
#include "runenv/program_folder.h"
#include "storebook/progress_text.h"

namespace Qorin {

namespace {

template <size_t N>
std::u16string TextOf(const char16_t (&field)[N]) {
  return std::u16string(field, std::find(field, field + N, u'\0'));
}

// What the library's rule of named notes looks at in a record.
NoteSpan SpanOf(const ShelvaneReadInfo& record) {
  const char16_t* end = std::find(std::begin(record.content), std::end(record.content), u'\0');
  return {record.id, record.info_type, std::u16string_view(record.content, size_t(end - record.content)),
          record.mark_position, record.mark_position_end};
}

// Hands every record of a list handle of the table to `add`.
template <typename Add>
void ForEachListed(Shelvane_Tag* table, void* list, Add add) {
  if (!list || table->beginList(table, list) <= 0) return;
  for (;;) {
    ShelvaneReadInfo record{};
    const int more = table->nextListItem(table, list, &record);
    add(record);
    if (more == 0) break;
  }
}

bool IsNoteKind(int32_t kind) { return kind >= kNotePosition && kind <= kNoteMemo; }

// The library's answers for a place it could not read, whatever the cause.
bool IsUnreadable(int answer) {
  return answer == SHELVANE_PLACE_UNREADABLE || answer == SHELVANE_PLACE_READ_ERROR || answer == SHELVANE_PLACE_DAMAGED;
}

// The keys the book's notes are kept under.  A book of the library is known
// by the store number its file's name carries.  A book opened from a file
// outside the library's folders is not, whatever its name: two books named
// alike elsewhere (any name of 9 or 11 characters reads as a number) would
// share one place, or take a library book's.  Nor is a file the store did
// not name: were its notes kept under the empty keys, every such book would
// share one place.  Such a book's own full path stands for the number, with
// no volume or type letter: a path is never a store number (those are
// letters and digits), it never reaches the store (a book without a type
// letter is not synchronised), and a book moved elsewhere starts afresh
// rather than finding another's place.
lumeno::BookFileName NoteKeysOf(std::u16string_view bookFile) {
  lumeno::BookFileName keys = lumeno::parseBookFileName(bookFile, lumeno::NameReading::Reader);
  if ((!keys.number.empty() && lumeno::IsInLibraryBookFolders(bookFile)) || bookFile.empty()) return keys;
  std::error_code failed;
  std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::path(bookFile), failed);
  if (failed) path = std::filesystem::absolute(std::filesystem::path(bookFile), failed).lexically_normal();
  return {path.u16string(), u"", u""};
}

}  // namespace

// The question shares the table with the context, so a context closed
// while the store has not answered leaves the table to the question, which
// releases it when the answer comes (or its time-outs fire).
//
// When the open could not read the place stored here (another program held
// the notes file), the question first waits for that place, off the
// window's thread, asking the library again every kStoredPlacePause until
// the file answers or the book closes: a place found stored is offered as
// the store's would be, and the store is not asked in this open.
//
// When the open's bookmark list could not read the file either (it held
// only the changes kept for it), the question lists the bookmarks once the
// file reads, through a table of its own (a table's list is not to be read
// from two threads), for the context to take on the window's thread.
class ShelvaneReadInfoContext::StoreQuestion {
 public:
  static constexpr std::chrono::milliseconds kStoredPlacePause{250};

  // The bookmarks listed once the file read, and how many of the context's
  // own bookmark changes had been made (CountOwnChange) when the list began.
  struct ListedBookmarks {
    std::vector<ShelvaneReadInfo> records;
    size_t ownChangesBefore = 0;
  };

  // `newTable` makes the table the bookmarks are listed with; null when
  // they do not wait for the file.
  StoreQuestion(std::shared_ptr<Shelvane_Tag> table, lumeno::BookFileName keys, bool storedPlaceWaits,
                ShelvaneNewFunction newTable)
      : table_(std::move(table)), keys_(std::move(keys)), storedPlaceWaits_(storedPlaceWaits), newTable_(newTable) {}

  // Off the window's thread.  True when the window has something to show:
  // the place to offer, or stored bookmarks listed once the file read.
  bool Ask() {
    if (storedPlaceWaits_) {
      const std::optional<ShelvaneReadInfo> stored = AwaitStoredPlace();
      if (stored) {
        std::lock_guard hold(lock_);
        found_ = *stored;
        foundStoredHere_ = true;
      } else if (Cancelled()) {
        return false;
      }
    }
    const bool bookmarksListed = newTable_ && AwaitBookmarks();
    if (FoundStoredHere()) return true;
    if (Cancelled()) return false;
    return AskStore() || bookmarksListed;
  }
  // The place found, when Ask answered true, and whether it is the one
  // stored here.
  std::optional<ShelvaneReadInfo> Found() {
    std::lock_guard hold(lock_);
    return found_;
  }
  bool FoundStoredHere() {
    std::lock_guard hold(lock_);
    return foundStoredHere_;
  }
  // Whether the file, read once it freed, holds no place of the book.
  bool FoundNoneStored() {
    std::lock_guard hold(lock_);
    return noneStored_;
  }
  // The window's thread: the bookmarks listed once the file read, handed
  // over once.
  std::optional<ListedBookmarks> TakeListedBookmarks() {
    std::lock_guard hold(lock_);
    return std::exchange(listed_, std::nullopt);
  }
  // The window's thread: the context changed a bookmark.
  void CountOwnChange() {
    std::lock_guard hold(lock_);
    ++ownChanges_;
  }
  // Any thread: the wait for the stored place ends at once.
  void Cancel() {
    {
      std::lock_guard hold(lock_);
      cancelled_ = true;
    }
    wake_.notify_all();
  }

 private:
  bool Cancelled() {
    std::lock_guard hold(lock_);
    return cancelled_;
  }
  // Whether the store keeps another place of the book that stands over the
  // one stored here (then in found_).
  bool AskStore() {
    Shelvane_Tag* table = table_.get();
    if (table->isUserInfoSync(table) != 1) return false;
    ShelvaneReadInfo server{};
    if (table->fetchServerPosition(table, keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(), &server) ==
        0)
      return false;
    // Whether it stands over the place stored here is the library's to say:
    // it keeps what the person answered and what was offered.
    if (!table->serverPositionStands || table->serverPositionStands(table, keys_.number.c_str(), keys_.volume.c_str(),
                                                                    keys_.letter.c_str(), &server) == 0)
      return false;
    std::lock_guard hold(lock_);
    found_ = server;
    return true;
  }
  // Calls `read` every kStoredPlacePause until it answers that the file
  // read; false when the question was cancelled first.
  template <typename Read>
  bool UntilTheFileReads(Read read) {
    for (;;) {
      if (read()) return true;
      std::unique_lock hold(lock_);
      if (wake_.wait_for(hold, kStoredPlacePause, [&] { return cancelled_; })) return false;
    }
  }
  // The place stored here once the file reads; nothing when none is stored
  // or the question was cancelled first.
  std::optional<ShelvaneReadInfo> AwaitStoredPlace() {
    Shelvane_Tag* table = table_.get();
    ShelvaneReadInfo stored{};
    int answer = SHELVANE_PLACE_UNREADABLE;
    const bool read = UntilTheFileReads([&] {
      stored = ShelvaneReadInfo{};
      answer =
          table->readLastPosition(table, keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(), &stored);
      return !IsUnreadable(answer);
    });
    if (read && answer == SHELVANE_PLACE_FOUND) return stored;
    if (read) {
      std::lock_guard hold(lock_);
      noneStored_ = true;
    }
    return std::nullopt;
  }
  // Lists the book's bookmarks once the file reads; whether the file holds
  // any (a list of none changes nothing the window shows).
  bool AwaitBookmarks() {
    const std::unique_ptr<Shelvane_Tag, void (*)(Shelvane_Tag*)> own(newTable_(), [](Shelvane_Tag* made) {
      if (made) made->release(made);
    });
    Shelvane_Tag* table = own.get();
    if (!table) return false;
    ListedBookmarks listed;
    const bool read = UntilTheFileReads([&] {
      // The place, read first, asks the file for a moment only: a list
      // under a hold reads every change kept for the file.
      ShelvaneReadInfo place{};
      if (IsUnreadable(
              table->readLastPosition(table, keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(), &place)))
        return false;
      {
        std::lock_guard hold(lock_);
        listed.ownChangesBefore = ownChanges_;
      }
      listed.records.clear();
      void* list = table->listBookmarks(table, keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str());
      if (table->listUnreadable(table) == 1) return false;
      ForEachListed(table, list, [&](const ShelvaneReadInfo& record) { listed.records.push_back(record); });
      return true;
    });
    if (!read || listed.records.empty()) return false;
    std::lock_guard hold(lock_);
    listed_ = std::move(listed);
    return true;
  }

  const std::shared_ptr<Shelvane_Tag> table_;
  const lumeno::BookFileName keys_;
  const bool storedPlaceWaits_;
  const ShelvaneNewFunction newTable_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool cancelled_ = false;
  std::optional<ShelvaneReadInfo> found_;
  bool foundStoredHere_ = false;
  bool noneStored_ = false;
  size_t ownChanges_ = 0;
  std::optional<ListedBookmarks> listed_;
};

ShelvaneReadInfoContext::ShelvaneReadInfoContext(Shelvane_Tag* table, COstraNav& engine, std::u16string_view bookFile,
                                                 std::u16string_view memberNumber, ShelvaneNewFunction newTable)
    : engine_(engine),
      memberNumber_(memberNumber),
      keys_(NoteKeysOf(bookFile)),
      table_(table,
             [](Shelvane_Tag* shared) {
               if (shared) shared->release(shared);
             }),
      newTable_(newTable) {
  if (!table_) return;
  const char16_t* owner =
      table_->findBookUser(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str());
  if (!owner || !*owner) table_->setMemberNum(table_.get(), memberNumber_.c_str());
  table_->queueSync(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str());
}

ShelvaneReadInfoContext::~ShelvaneReadInfoContext() {
  // A question still under way is not waited for: its answer is wanted no
  // more, and the store's request (or the wait for the store's notes, or
  // for the stored place) ends at once.
  if (question_) question_->Cancel();
  if ((question_ || notesAsked_) && table_->cancelServerPosition) table_->cancelServerPosition(table_.get());
}

PageIndex ShelvaneReadInfoContext::PageOfRecord(const ShelvaneReadInfo& record) {
  const std::u16string content = TextOf(record.content);
  const CopyOffset place = ReadCopyOffset(record.mark_position);
  return engine_.GetTotalPageBeforeContentCopy(content, place.copy) +
         engine_.GetContentPageAtPosUTF8(content, place.offset);
}

void ShelvaneReadInfoContext::PlaceOnPage(ShelvaneReadInfo& record, PageIndex page) {
  const std::u16string content = engine_.GetContentByPage(page);
  const int32_t copy = engine_.GetContentCopyByPage(page);
  const PageIndex copyStart = engine_.GetTotalPageBeforeContentCopy(content, copy);
  lumeno::copyTruncated(record.content, content);
  record.mark_position = StoredCopyOffset({copy, engine_.GetContentObjectIndexUTF8(content, page - copyStart)});
}

int32_t ShelvaneReadInfoContext::StoredEndOfPage(PageIndex page) {
  const std::u16string content = engine_.GetContentByPage(page);
  const int32_t copy = engine_.GetContentCopyByPage(page);
  const PageIndex copyStart = engine_.GetTotalPageBeforeContentCopy(content, copy);
  return StoredCopyOffset({copy, engine_.GetContentObjectCountUTF8(content, page - copyStart)});
}

MarkablePosition ShelvaneReadInfoContext::FirstPositionOfCopy(std::u16string_view content, int32_t copy) {
  return engine_.GetMarkablePosition(engine_.GetTotalPageBeforeContentCopy(content, copy));
}

PageInFile ShelvaneReadInfoContext::LastPageOfContent(std::u16string_view content) {
  return engine_.GetContentPageAtPosUTF8(content, Utf8Offset{INT32_MAX});
}

Utf8Offset ShelvaneReadInfoContext::EndOfContent(std::u16string_view content) {
  return engine_.GetContentObjectCountUTF8(content, LastPageOfContent(content));
}

ObjectIndex ShelvaneReadInfoContext::ObjectOfStored(std::u16string_view content, int32_t stored) {
  const CopyOffset place = ReadCopyOffset(stored);
  // The wrapper answers the first copy's book-wide objects; a later copy's
  // lie as far on as the copy starts after the first.
  ObjectIndex inFirst = engine_.ConvertObjectIndexUTF16(content, place.offset);
  // Where the text ends the wrapper answers the file's first object: the end
  // of a range that runs to the file's end is the first position after it.
  if (place.offset.value > 0 && inFirst == engine_.ConvertObjectIndexUTF16(content, Utf8Offset{0})) {
    const PageInFile lastPage = LastPageOfContent(content);
    if (place.offset == engine_.GetContentObjectCountUTF8(content, lastPage)) {
      const PageIndex last = engine_.GetTotalPageBeforeContentCopy(content, 0) + lastPage;
      inFirst = {engine_.GetMarkablePosition(PageIndex{last.value + 1}).value};
    }
  }
  if (place.copy == 0) return inFirst;
  return {inFirst.value + FirstPositionOfCopy(content, place.copy).value - FirstPositionOfCopy(content, 0).value};
}

void ShelvaneReadInfoContext::LoadLastReadRecord() {
  if (lastReadAnswer_ == LastReadAnswer::NoneStored || lastReadAnswer_ == LastReadAnswer::Stored) return;
  ShelvaneReadInfo read{};
  const int answer =
      table_->readLastPosition(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(), &read);
  // A place that could not be read is no book without one: the book shows
  // its first page meanwhile, and the next place call asks again.
  if (IsUnreadable(answer)) {
    lastReadAnswer_ = LastReadAnswer::Unreadable;
    unreadCause_ = answer;
    return;
  }
  lastRead_ = read;
  lastReadAnswer_ = answer == SHELVANE_PLACE_FOUND ? LastReadAnswer::Stored : LastReadAnswer::NoneStored;
}

int32_t ShelvaneReadInfoContext::TakePlaceUnreadNotice() {
  if (lastReadAnswer_ != LastReadAnswer::Unreadable || unreadTold_) return 0;
  unreadTold_ = true;
  switch (unreadCause_) {
    case SHELVANE_PLACE_READ_ERROR:
      return kMessageLastReadPlaceReadError;
    case SHELVANE_PLACE_DAMAGED:
      return kMessageLastReadPlaceDamaged;
    default:
      return kMessageLastReadPlaceUnread;
  }
}

std::u16string ShelvaneReadInfoContext::LastReadContentFile() {
  if (!table_) return {};
  LoadLastReadRecord();
  return lastReadAnswer_ == LastReadAnswer::Stored ? TextOf(lastRead_.content) : std::u16string();
}

MarkablePosition ShelvaneReadInfoContext::LoadLastReadPage() {
  if (!table_) return {};
  // A place this open could not read is not read again here: the window
  // shows the book's first page, as the open told the person, and the open's
  // question waits for the place off the window's thread and offers it.
  if (!storedPlaceWaits_) LoadLastReadRecord();
  // Without a stored position the book opens at its first page; an empty
  // content file could lead the wrapper to a page of its own choosing.
  if (lastReadAnswer_ != LastReadAnswer::Stored) {
    storedPlaceWaits_ = storedPlaceWaits_ || lastReadAnswer_ == LastReadAnswer::Unreadable;
    return engine_.GetMarkablePosition(PageIndex{0});
  }
  return engine_.GetMarkablePosition(std::max(PageIndex{0}, PageOfRecord(lastRead_)));
}

bool ShelvaneReadInfoContext::SaveLastReadPage(PageIndex shown, double shownPercent) {
  if (!table_) return true;
  // The place stored could not be read (the open showed the first page for
  // want of it, and said the place stays as it is): written now, the page
  // reached would replace the person's place.  The write is skipped,
  // keeping the stored place, and nothing is told, as nothing the person
  // did failed.  The file is not read again here (a page turn never waits
  // for a held file): the open's question waits for the place off the
  // window's thread and offers it, and saving goes on once the person
  // answered.
  if (storedPlaceWaits_ && question_ && question_->FoundNoneStored()) {
    // Read after all, and without a place: nothing to keep or offer.
    storedPlaceWaits_ = false;
    lastReadAnswer_ = LastReadAnswer::NoneStored;
  }
  if (storedPlaceWaits_) {
    skippedSave_.emplace(shown, shownPercent);
    return true;
  }
  LoadLastReadRecord();
  lastRead_.mark_time = int64_t(std::time(nullptr));
  PlaceOnPage(lastRead_, shown);
  lumeno::copyTruncated(lastRead_.mark_progress, lumeno::progressText(shownPercent));
  // A place the library refused still stands for this open: the book goes on
  // where the person is, only the next open finds the earlier one.
  const bool written = table_->saveLastPosition(table_.get(), keys_.number.c_str(), keys_.volume.c_str(),
                                                keys_.letter.c_str(), &lastRead_) != 0;
  lastReadAnswer_ = LastReadAnswer::Stored;
  return written;
}

int32_t ShelvaneReadInfoContext::LoadServerReadPage() {
  if (!table_) return 0;
  serverRead_ = ShelvaneReadInfo{};
  table_->fetchServerPosition(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(),
                              &serverRead_);
  const PageIndex page = PageOfRecord(serverRead_);
  return page.value < 0 ? -1 : engine_.GetMarkablePosition(page).value;
}

std::function<bool()> ShelvaneReadInfoContext::ServerReadPageQuestion() {
  if (!table_) return {};
  auto question =
      std::make_shared<StoreQuestion>(table_, keys_, storedPlaceWaits_, bookmarksUnread_ ? newTable_ : nullptr);
  question_ = question;
  ownBookmarkChanges_.clear();
  return [question] { return question->Ask(); };
}

void ShelvaneReadInfoContext::TakeAnsweredPlace() {
  if (!question_) return;
  if (const std::optional<ShelvaneReadInfo> found = question_->Found()) {
    serverRead_ = *found;
    offeredStoredPlace_ = question_->FoundStoredHere();
  }
}

bool ShelvaneReadInfoContext::CanShow(const ShelvaneReadInfo& record) {
  const std::u16string content = TextOf(record.content);
  return !content.empty() && record.mark_position >= 0 && engine_.HasContent(content);
}

bool ShelvaneReadInfoContext::ServerReadPageDiffers() {
  TakeAnsweredPlace();
  if (table_ && offeredStoredPlace_) return StoredPlaceDiffers();
  if (!table_ || !CanShow(serverRead_)) return false;
  // The page of the store's place is found without laying the book out up
  // to it (on a long book that is seconds of the window's thread): a place
  // in another content file, or another copy of it, is on another page.
  const PageIndex shown = engine_.GetPageMarkPosition(LoadLastReadPage());
  const std::u16string content = engine_.GetContentByPage(shown);
  const int32_t copy = engine_.GetContentCopyByPage(shown);
  const bool differs = TextOf(serverRead_.content) != content ||
                       ReadCopyOffset(serverRead_.mark_position).copy != copy || PageOfRecord(serverRead_) != shown;
  // The window offers it now: until the person answers, the place read here
  // does not go over it, however it is saved meanwhile (a close over the
  // question saves it).
  if (differs && table_->offerServerPosition)
    table_->offerServerPosition(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(),
                                &serverRead_);
  return differs;
}

bool ShelvaneReadInfoContext::StoredPlaceDiffers() {
  // The page shown: the one the window saved last while the place waited,
  // or the first page the open showed.
  const PageIndex shown = skippedSave_ ? skippedSave_->first : PageIndex{0};
  const bool shows = CanShow(serverRead_);
  if (shows && PageOfRecord(serverRead_) != shown) return true;
  // Nothing to ask: the stored place is the page shown (it is the place
  // from now on), or one the book cannot show (the page read now is).
  if (shows) {
    SaveServerReadPage();
  } else {
    DeclineServerReadPage();
  }
  return false;
}

void ShelvaneReadInfoContext::SaveServerReadPage() {
  TakeAnsweredPlace();
  if (!table_ || !CanShow(serverRead_)) return;
  if (offeredStoredPlace_) {
    // The place stored here, taken back: it is in the library already.
    lastRead_ = serverRead_;
    lastReadAnswer_ = LastReadAnswer::Stored;
    storedPlaceWaits_ = false;
    skippedSave_.reset();
    return;
  }
  const ShelvaneReadInfo answered = serverRead_;
  // Taken over now, it is this device's reading from now on, dated by this
  // device's clock: the date of the other device's may lie ahead of it.
  serverRead_.mark_time = int64_t(std::time(nullptr));
  if (table_->saveLastPosition(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(),
                               &serverRead_) != 0)
    AnswerServerPlace(answered);
  lastRead_ = serverRead_;
  lastReadAnswer_ = LastReadAnswer::Stored;
  storedPlaceWaits_ = false;
}

void ShelvaneReadInfoContext::DeclineServerReadPage() {
  TakeAnsweredPlace();
  if (!table_) return;
  if (!offeredStoredPlace_) {
    AnswerServerPlace(serverRead_);
    return;
  }
  // The page read now stands over the place stored here: saved as the
  // window saved it while the question waited.
  lastRead_ = serverRead_;
  lastReadAnswer_ = LastReadAnswer::Stored;
  storedPlaceWaits_ = false;
  if (const auto skipped = std::exchange(skippedSave_, std::nullopt)) SaveLastReadPage(skipped->first, skipped->second);
}

void ShelvaneReadInfoContext::AnswerServerPlace(const ShelvaneReadInfo& answered) {
  if (table_->answerServerPosition)
    table_->answerServerPosition(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(),
                                 &answered);
}

std::function<bool()> ShelvaneReadInfoContext::StoreNotesArrival() {
  if (!table_ || !table_->awaitSync) return {};
  notesAsked_ = true;
  return [table = table_] { return table->awaitSync(table.get()) == 1; };
}

template <typename Add>
void ShelvaneReadInfoContext::WalkList(void* list, Add add) {
  storedNotesUnread_ = table_->listUnreadable && table_->listUnreadable(table_.get()) == 1;
  ForEachListed(table_.get(), list, add);
}

BookmarkItem ShelvaneReadInfoContext::BookmarkOfRecord(const ShelvaneReadInfo& record) {
  BookmarkItem item;
  const PageIndex page = PageOfRecord(record);
  item.page = page.value;
  item.totalPositions = engine_.GetMarkablePosition(PageIndex{engine_.GetPageCount()}).value;
  item.position = engine_.GetMarkablePosition(page).value;
  item.label = TextOf(record.mark_string);
  item.timeText = TextOf(record.mark_time_text);
  return item;
}

std::vector<ShelvaneReadInfo> ShelvaneReadInfoContext::ListBookmarkRecords() {
  std::vector<ShelvaneReadInfo> listed;
  void* list = table_->listBookmarks(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str());
  WalkList(list, [&](const ShelvaneReadInfo& record) { listed.push_back(record); });
  KeepBookmarks(listed);
  return listed;
}

void ShelvaneReadInfoContext::KeepBookmarks(const std::vector<ShelvaneReadInfo>& listed) {
  // A list that could not read the notes file holds only the changes still
  // waiting for it: the bookmarks kept stand until a list reads the file.
  if (storedNotesUnread_ && bookmarkRecords_) return;
  bookmarkRecords_ = listed;
  // A list read here is newer than whatever the question listed.
  bookmarksUnread_ = storedNotesUnread_;
}

void ShelvaneReadInfoContext::KeepOwnChange(bool added, const ShelvaneReadInfo& record) {
  if (!bookmarksUnread_ || !question_) return;
  ownBookmarkChanges_.push_back({added, record});
  question_->CountOwnChange();
}

void ShelvaneReadInfoContext::ApplyOwnChange(const OwnBookmarkChange& change) {
  if (change.added) {
    bookmarkRecords_->push_back(change.record);
  } else {
    // The kept bookmarks are in row order: listed, then added here.
    std::vector<size_t> covered;
    std::vector<NoteSpan> spans;
    const NoteSpan asked = SpanOf(change.record);
    for (size_t at = 0; at < bookmarkRecords_->size(); ++at) {
      const NoteSpan kept = SpanOf((*bookmarkRecords_)[at]);
      if (changeCoversNote(asked, kept)) {
        covered.push_back(at);
        spans.push_back(kept);
      }
    }
    std::vector<bool> named(bookmarkRecords_->size(), false);
    for (const size_t at : namedAmongCovered(asked, spans)) named[covered[at]] = true;
    size_t at = 0;
    std::erase_if(*bookmarkRecords_, [&](const ShelvaneReadInfo&) { return named[at++]; });
  }
}

void ShelvaneReadInfoContext::TakeQuestionsBookmarks() {
  if (!bookmarksUnread_ || !question_) return;
  std::optional<StoreQuestion::ListedBookmarks> listed = question_->TakeListedBookmarks();
  if (!listed) return;
  bookmarkRecords_ = std::move(listed->records);
  // A change made while the list was read may be in it already: an add
  // stands once, and a delete takes the page's bookmarks whoever listed them.
  for (size_t change = listed->ownChangesBefore; change < ownBookmarkChanges_.size(); ++change) {
    const OwnBookmarkChange& own = ownBookmarkChanges_[change];
    const bool listedAlready =
        own.added && std::any_of(bookmarkRecords_->begin(), bookmarkRecords_->end(), [&](const ShelvaneReadInfo& kept) {
          return TextOf(kept.content) == TextOf(own.record.content) && kept.mark_position == own.record.mark_position;
        });
    if (!listedAlready) ApplyOwnChange(own);
  }
  ownBookmarkChanges_.clear();
  bookmarksUnread_ = false;
}

const std::vector<BookmarkItem>& ShelvaneReadInfoContext::LoadBookmarks() {
  bookmarks_.clear();
  if (!table_) return bookmarks_;
  for (const ShelvaneReadInfo& record : ListBookmarkRecords()) bookmarks_.push_back(BookmarkOfRecord(record));
  return bookmarks_;
}

std::vector<BookmarkItem> ShelvaneReadInfoContext::LoadBookmarksIn(const std::vector<std::u16string>& contentFiles) {
  std::vector<BookmarkItem> found;
  if (!table_) return found;
  TakeQuestionsBookmarks();
  if (!bookmarkRecords_) ListBookmarkRecords();
  for (const ShelvaneReadInfo& record : *bookmarkRecords_)
    if (std::find(contentFiles.begin(), contentFiles.end(), TextOf(record.content)) != contentFiles.end())
      found.push_back(BookmarkOfRecord(record));
  return found;
}

const std::vector<CScrap>& ShelvaneReadInfoContext::LoadScraps() {
  scraps_.clear();
  scrapIds_.clear();
  waiting_.clear();
  if (!table_) return scraps_;
  void* list = table_->listReadInfo(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str());
  scrapIds_.clear();
  std::vector<ShelvaneReadInfo> listedBookmarks;
  WalkList(list, [&](const ShelvaneReadInfo& record) {
    if (record.info_type == kNoteBookmark) listedBookmarks.push_back(record);
    scrapIds_.push_back(record.id);
    CScrap scrap;
    scrap.kind = IsNoteKind(record.info_type) ? record.info_type : kNotePosition;
    scrap.markTime = record.mark_time;
    scrap.timeText = TextOf(record.mark_time_text);
    scrap.percent = TextOf(record.mark_progress);
    scrap.text = TextOf(record.mark_string);
    scrap.colour = record.color;
    scrap.memo = TextOf(record.memo);
    scrap.placed = false;
    waiting_[TextOf(record.content)].push_back({scraps_.size(), record.mark_position, record.mark_position_end});
    scraps_.push_back(std::move(scrap));
  });
  KeepBookmarks(listedBookmarks);
  PlaceWaitingScraps();
  return scraps_;
}

// The wrapper answers book-wide object indexes from a content file's
// layout, and the engine keeps only a few files laid out: the notes are
// placed one content file after another, so each file is laid out once
// rather than once for every note in it.  A file still waiting for its
// first layout keeps its notes waiting: placing them would lay out now
// every file up to it, which an open leaves for later.
std::vector<ReadInfoContext::PlacedScrap> ShelvaneReadInfoContext::PlaceWaitingScraps() {
  std::vector<PlacedScrap> placed;
  for (auto file = waiting_.begin(); file != waiting_.end();) {
    if (engine_.IsContentPending(file->first)) {
      ++file;
      continue;
    }
    for (const StoredRange& range : file->second) {
      CScrap& scrap = scraps_[range.note];
      scrap.start = ObjectOfStored(file->first, range.start);
      scrap.end = ObjectOfStored(file->first, range.end);
      scrap.placed = true;
      placed.push_back({range.note, scrap.start, scrap.end});
    }
    file = waiting_.erase(file);
  }
  return placed;
}

ShelvaneReadInfo ShelvaneReadInfoContext::MakeBookmarkRecord(const BookmarkItem& item) {
  ShelvaneReadInfo record{};
  record.info_type = kNoteBookmark;
  record.mark_time = int64_t(std::time(nullptr));
  const PageIndex page =
      item.page != 0 ? PageIndex{item.page} : engine_.GetPageMarkPosition(MarkablePosition{item.position});
  PlaceOnPage(record, page);
  lumeno::copyTruncated(record.mark_string, engine_.GetMarkableString(page));
  lumeno::copyTruncated(record.mark_progress, ProgressOfPage(page));
  return record;
}

std::u16string ShelvaneReadInfoContext::ProgressOfPage(PageIndex page) {
  const int32_t pageCount = engine_.GetPageCount();
  return lumeno::progressText(ShownPercent(page, pageCount, engine_.GetMarkablePosition(PageIndex{page.value + 1}),
                                           engine_.GetMarkablePosition(PageIndex{pageCount})));
}

bool ShelvaneReadInfoContext::AddBookmark(const BookmarkItem& item) {
  if (!table_) return false;
  const ShelvaneReadInfo record = MakeBookmarkRecord(item);
  if (table_->addReadInfo(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(), &record) == 0)
    return false;
  if (bookmarkRecords_) bookmarkRecords_->push_back(record);
  KeepOwnChange(true, record);
  return true;
}

void ShelvaneReadInfoContext::DeleteBookmark(const BookmarkItem& item) {
  if (!table_) return;
  ShelvaneReadInfo record = MakeBookmarkRecord(item);
  // The page's bookmark button takes away every bookmark the page shows:
  // the delete names the page's range, so the library, its lists and this
  // page take away the same bookmarks (db/named_notes.h).
  if (const PageIndex page = PageOfRecord(record); page.value >= 0) {
    const int32_t end = StoredEndOfPage(page);
    if (end > record.mark_position) record.mark_position_end = end;
  }
  table_->deleteReadInfo(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(), &record);
  // A library without the entry answers nothing of its deletes.
  if (table_->lastWriteFailure && table_->lastWriteFailure(table_.get()) != SHELVANE_WRITE_DONE) return;
  KeepOwnChange(false, record);
  if (bookmarkRecords_) ApplyOwnChange({false, record});
}

std::unique_ptr<ShelvaneReadInfo> ShelvaneReadInfoContext::MakeRangeRecord(int32_t kind, int32_t start, int32_t end) {
  auto record = std::make_unique<ShelvaneReadInfo>();
  record->info_type = IsNoteKind(kind) ? kind : kNotePosition;
  const PageIndex page = engine_.GetPageMarkPosition(MarkablePosition{start});
  const std::u16string content = engine_.GetContentByPage(page);
  // Offsets are stored per content file: the range is made relative to the
  // first position of its copy before it is turned into UTF-8 offsets.
  const int32_t copy = engine_.GetContentCopyByPage(page);
  const int32_t first = FirstPositionOfCopy(content, copy).value;
  lumeno::copyTruncated(record->content, content);
  record->mark_position = StoredCopyOffset({copy, engine_.ConvertObjectIndexUTF8(content, ObjectIndex{start - first})});
  Utf8Offset endOffset = engine_.ConvertObjectIndexUTF8(content, ObjectIndex{end - first});
  // An end just past the file's last object has no offset of its own (the
  // wrapper answers 0, which reads as "no end"): the range ends where the
  // file's text ends.
  if (endOffset.value == 0 && end > start) endOffset = EndOfContent(content);
  record->mark_position_end = StoredCopyOffset({copy, endOffset});
  return record;
}

bool ShelvaneReadInfoContext::AddScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view text,
                                       std::u16string_view memo) {
  if (!table_) return true;
  std::unique_ptr<ShelvaneReadInfo> record = MakeRangeRecord(kind, start, end);
  record->mark_time = int64_t(std::time(nullptr));
  lumeno::copyTruncated(record->mark_string, text);
  lumeno::copyTruncated(record->mark_progress, ProgressOfPage(engine_.GetPageMarkPosition(MarkablePosition{start})));
  lumeno::copyTruncated(record->memo, memo);
  return table_->addReadInfo(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(),
                             record.get()) != 0;
}

std::optional<size_t> ShelvaneReadInfoContext::ListedScrapAt(int32_t kind, int32_t start, int32_t end) const {
  std::optional<size_t> sameRange;
  for (size_t at = 0; at < scraps_.size() && at < scrapIds_.size(); ++at) {
    const CScrap& scrap = scraps_[at];
    if (!scrap.placed || !IsMarkKind(scrap.kind) || scrap.start.value != start || scrap.end.value != end ||
        scrapIds_[at] == kRemovedScrap)
      continue;
    if (scrap.kind == kind) return at;
    if (!sameRange) sameRange = at;
  }
  return sameRange;
}

bool ShelvaneReadInfoContext::RemoveScrap(int32_t kind, int32_t start, int32_t end) {
  if (!table_) return true;
  std::unique_ptr<ShelvaneReadInfo> record = MakeRangeRecord(kind, start, end);
  // The note the person chose, by its row where the list gave one: not the
  // other notes its range overlaps (db/named_notes.h).
  const std::optional<size_t> listed = ListedScrapAt(kind, start, end);
  if (listed) record->id = scrapIds_[*listed];
  table_->deleteReadInfo(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(), record.get());
  // A library without the entry answers nothing of its deletes.
  const bool removed = !table_->lastWriteFailure || table_->lastWriteFailure(table_.get()) == SHELVANE_WRITE_DONE;
  // A second note of the same range is the next one to remove there.
  if (removed && listed) scrapIds_[*listed] = kRemovedScrap;
  return removed;
}

bool ShelvaneReadInfoContext::UpdateScrapMemo(int32_t kind, int32_t start, int32_t end, std::u16string_view memo) {
  if (!table_) return true;
  std::unique_ptr<ShelvaneReadInfo> record = MakeRangeRecord(kind, start, end);
  if (const std::optional<size_t> listed = ListedScrapAt(kind, start, end)) record->id = scrapIds_[*listed];
  lumeno::copyTruncated(record->memo, memo);
  return table_->updateMemo(table_.get(), keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str(),
                            record.get()) != 0;
}

std::filesystem::path ShelvaneReadInfoContext::Place() const {
  return library_files::libraryFolder() / library_files::kReadInfoFile;
}

SaveFailure ShelvaneReadInfoContext::LastSaveFailure() const {
  if (!table_) return SaveFailure::Unknown;
  return SaveFailureOfLibraryWrite(table_->lastWriteFailure(table_.get()));
}

}  // namespace Qorin
