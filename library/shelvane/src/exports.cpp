// The exported C surface: `Shelvane_new`, the process-wide list of live
// module objects (which share one data object), and the plain entry points
// placed in each object's table.
// Every entry tests the table for null, turns its UTF-16 arguments into
// views, and runs its body so that no exception leaves the library.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "close_uploads.h"
#include "db/damaged_file_notice.h"
#include "db/library_recovery.h"
#include "db/sqlite.h"
#include "note_write.h"
#include "platform/export_boundary.h"
#include "shelvane_impl.h"
#include "waiting_note_writes.h"

namespace {

using lumeno::guarded;
using lumeno::shelvane::NoteChange;
using lumeno::shelvane::WaitingNoteWrites;

// The live module objects; the list holds one reference to each.
std::mutex& instancesLock() {
  static std::mutex lock;
  return lock;
}
std::vector<FW::RefPtr<Shelvane_impl>>& instances() {
  static std::vector<FW::RefPtr<Shelvane_impl>> list;
  return list;
}

// Library files found damaged whose notice nobody has seen, as the data
// object made last read them from the library's record; and those of the
// notice taken last.
std::vector<library_files::DamagedFile>& untoldDamage() {
  static std::vector<library_files::DamagedFile> found;
  return found;
}
std::vector<library_files::DamagedFile>& takenDamage() {
  static std::vector<library_files::DamagedFile> taken;
  return taken;
}

std::u16string_view view(ShelvaneText text) { return text ? std::u16string_view(text) : std::u16string_view(); }

Shelvane_impl* object(Shelvane_Tag* table) { return table ? Shelvane_impl::of(table) : nullptr; }

void release(Shelvane_Tag* table) {
  if (!table) return;
  FW::RefPtr<Shelvane_impl> dropped;  // destroyed outside the lock
  guarded([&] {
    bool closed = false;
    {
      std::lock_guard hold(instancesLock());
      auto& list = instances();
      auto found = std::find_if(list.begin(), list.end(), [&](const auto& made) { return made->table() == table; });
      if (found == list.end()) return;
      dropped = std::move(*found);
      list.erase(found);
      closed = list.empty();
    }
    // Outside the lock: the close waits for the kept changes' thread's look
    // under way, which no other opening or release has to wait for.
    if (closed) WaitingNoteWrites::process().libraryClosed();
  });
}

// An entry's body run as `guarded` runs it, waiting a moment at most for a
// held library file (BusyWait::kWindowWaitMs, once per action).  Every
// entry that reads or writes the library on the caller's thread runs so:
// the reader calls them from its window's.
template <class Result, class Body>
Result guardedBriefly(Result failure, Body&& body) noexcept {
  return guarded(failure, [&] {
    BusyWait shortWait(BusyWait::kWindowWaitMs);
    return body();
  });
}
template <class Body>
void guardedBriefly(Body&& body) noexcept {
  guarded([&] {
    BusyWait shortWait(BusyWait::kWindowWaitMs);
    body();
  });
}

// A note change from the caller (note_write.h), its outcome kept for
// lastWriteFailure.
int writeNote(Shelvane_impl* self, NoteChange& change) {
  self->setLastWriteFailure(SHELVANE_WRITE_FAILED);  // what an exception leaves
  return guarded(0, [&] {
    const int outcome = lumeno::shelvane::makeNoteChange(*self, change);
    self->setLastWriteFailure(outcome);
    return outcome == SHELVANE_WRITE_DONE ? 1 : 0;
  });
}

NoteChange changeOf(NoteChange::Kind kind, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                    const ShelvaneReadInfo& record) {
  return {
      kind, {std::u16string(view(bookNum)), std::u16string(view(splitNum)), std::u16string(view(fileType))}, record};
}

ShelvaneText findBookUser(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType) {
  auto* self = object(table);
  if (!self) return nullptr;
  return guardedBriefly<ShelvaneText>(
      self->memberNum(), [&] { return self->findBookUser(view(bookNum), view(splitNum), view(fileType)); });
}

void setMemberNum(Shelvane_Tag* table, ShelvaneText memberNum) {
  if (auto* self = object(table)) guarded([&] { self->setMemberNum(view(memberNum)); });
}

ShelvaneText getMemberNum(Shelvane_Tag* table) {
  auto* self = object(table);
  return self ? self->memberNum() : nullptr;
}

int isUserInfoSync(Shelvane_Tag* table) {
  auto* self = object(table);
  if (!self) return 0;
  return guarded(0, [&] { return self->isUserInfoSync() ? 1 : 0; });
}

int getLastPosition(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                    ShelvaneReadInfo* out) {
  auto* self = object(table);
  if (!self || !out) return 0;
  return guardedBriefly(
      0, [&] { return self->getLastPosition(view(bookNum), view(splitNum), view(fileType), *out) ? 1 : 0; });
}

int readLastPosition(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                     ShelvaneReadInfo* out) {
  auto* self = object(table);
  if (!self || !out) return SHELVANE_PLACE_NONE;
  return guardedBriefly(int(SHELVANE_PLACE_UNREADABLE), [&] {
    forgetSQLiteFailure();
    const std::optional<bool> found = self->readLastPosition(view(bookNum), view(splitNum), view(fileType), *out);
    // Told by its cause: a held file frees, a damaged one waits for the
    // recovery of the next start, a disk error may pass or not.
    if (!found && lastSQLiteFailure() == SQLiteFailure::Damaged) return int(SHELVANE_PLACE_DAMAGED);
    if (!found && lastSQLiteFailure() != SQLiteFailure::Busy && lastSQLiteFailure() != SQLiteFailure::None)
      return int(SHELVANE_PLACE_READ_ERROR);
    if (!found) return int(SHELVANE_PLACE_UNREADABLE);
    return *found ? int(SHELVANE_PLACE_FOUND) : int(SHELVANE_PLACE_NONE);
  });
}

int saveLastPosition(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                     ShelvaneReadInfo* record) {
  auto* self = object(table);
  if (!self || !record) return 0;
  NoteChange change = changeOf(NoteChange::Kind::Place, bookNum, splitNum, fileType, *record);
  const int written = writeNote(self, change);
  // The row's id, once it has one (a place kept for the file has none yet).
  record->id = change.record.id;
  return written;
}

int fetchServerPosition(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                        ShelvaneReadInfo* out) {
  auto* self = object(table);
  if (!self || !out) return 0;
  return guarded(
      0, [&] { return self->fetchServerPosition(view(bookNum), view(splitNum), view(fileType), *out) ? 1 : 0; });
}

int lastWriteFailure(Shelvane_Tag* table) {
  auto* self = object(table);
  return self ? self->lastWriteFailure() : SHELVANE_WRITE_DONE;
}

void cancelServerPosition(Shelvane_Tag* table) {
  if (auto* self = object(table)) guarded([&] { self->cancelServerPosition(); });
}

int answerServerPosition(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                         const ShelvaneReadInfo* storePlace) {
  auto* self = object(table);
  if (!self || !storePlace) return 0;
  return guardedBriefly(0, [&] {
    return self->answerServerPosition(view(bookNum), view(splitNum), view(fileType), *storePlace) ? 1 : 0;
  });
}

int serverPositionStands(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                         const ShelvaneReadInfo* storePlace) {
  auto* self = object(table);
  if (!self || !storePlace) return 0;
  return guardedBriefly(0, [&] {
    return self->serverPositionStands(view(bookNum), view(splitNum), view(fileType), *storePlace) ? 1 : 0;
  });
}

void offerServerPosition(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                         const ShelvaneReadInfo* storePlace) {
  auto* self = object(table);
  if (!self || !storePlace) return;
  guardedBriefly([&] { self->offerServerPosition(view(bookNum), view(splitNum), view(fileType), *storePlace); });
}

int awaitSync(Shelvane_Tag* table) {
  auto* self = object(table);
  if (!self) return 0;
  return guarded(0, [&] { return self->awaitSync() ? 1 : 0; });
}

void queueSync(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType) {
  if (auto* self = object(table)) guarded([&] { self->queueSync(view(bookNum), view(splitNum), view(fileType)); });
}

void* listBookmarks(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType) {
  auto* self = object(table);
  if (!self) return nullptr;
  return guardedBriefly<void*>(nullptr,
                               [&] { return self->listBookmarks(view(bookNum), view(splitNum), view(fileType)); });
}

void* listReadInfo(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType) {
  auto* self = object(table);
  if (!self) return nullptr;
  return guardedBriefly<void*>(nullptr,
                               [&] { return self->listReadInfo(view(bookNum), view(splitNum), view(fileType)); });
}

void* listBookmarksIn(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                      const ShelvaneText* contents, int32_t count) {
  auto* self = object(table);
  if (!self || (!contents && count > 0)) return nullptr;
  return guarded<void*>(nullptr, [&] {
    // Asked at every page turn: a held file is not waited for.
    BusyWait noWait(0);
    std::vector<std::u16string_view> files;
    for (int32_t i = 0; i < count; ++i) files.push_back(view(contents[i]));
    return self->listBookmarksIn(view(bookNum), view(splitNum), view(fileType), files);
  });
}

int listUnreadable(Shelvane_Tag* table) {
  auto* self = object(table);
  return self && self->listUnreadable() ? 1 : 0;
}

int beginList(Shelvane_Tag* table, void* list) {
  auto* self = object(table);
  if (!self || !list) return 0;
  return self->beginList() ? 1 : 0;
}

int nextListItem(Shelvane_Tag* table, void* list, ShelvaneReadInfo* out) {
  auto* self = object(table);
  if (!self || !list || !out) return 0;
  return guarded(0, [&] { return self->nextListItem(*out) ? 1 : 0; });
}

int getListItem(Shelvane_Tag* table, void* list, ShelvaneReadInfo* out) {
  auto* self = object(table);
  if (!self || !list || !out) return 0;
  return guarded(0, [&] { return self->getListItem(*out) ? 1 : 0; });
}

int addReadInfo(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                const ShelvaneReadInfo* record) {
  auto* self = object(table);
  if (!self || !record) return 0;
  NoteChange change = changeOf(NoteChange::Kind::Add, bookNum, splitNum, fileType, *record);
  return writeNote(self, change);
}

void deleteReadInfo(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                    const ShelvaneReadInfo* record) {
  auto* self = object(table);
  if (!self || !record) return;
  NoteChange change = changeOf(NoteChange::Kind::Delete, bookNum, splitNum, fileType, *record);
  writeNote(self, change);
}

int updateColor(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
                const ShelvaneReadInfo* record) {
  auto* self = object(table);
  if (!self || !record) return 0;
  NoteChange change = changeOf(NoteChange::Kind::Color, bookNum, splitNum, fileType, *record);
  return writeNote(self, change);
}

int updateMemo(Shelvane_Tag* table, ShelvaneText bookNum, ShelvaneText splitNum, ShelvaneText fileType,
               const ShelvaneReadInfo* record) {
  auto* self = object(table);
  if (!self || !record) return 0;
  NoteChange change = changeOf(NoteChange::Kind::Memo, bookNum, splitNum, fileType, *record);
  return writeNote(self, change);
}

int findAdjacentVolume(Shelvane_Tag* table, ShelvaneText number, ShelvaneText splitNum, ShelvaneText fileType,
                       int direction, ShelvaneVolumeRef* out) {
  auto* self = object(table);
  if (!self || !out) return 0;
  return guardedBriefly(0, [&] {
    return self->findAdjacentVolume(view(number), view(splitNum), view(fileType), direction, *out) ? 1 : 0;
  });
}

int getBookInfo(Shelvane_Tag* table, ShelvaneText number, ShelvaneText splitNum, ShelvaneText fileType,
                ShelvaneBookInfo* out) {
  auto* self = object(table);
  if (!self || !out) return 0;
  return guardedBriefly(0,
                        [&] { return self->getBookInfo(view(number), view(splitNum), view(fileType), *out) ? 1 : 0; });
}

int registerDownload(Shelvane_Tag* table, const ShelvaneBookInfo* record) {
  auto* self = object(table);
  if (!self || !record) return 0;
  self->setLastWriteFailure(SHELVANE_WRITE_FAILED);  // what an exception leaves
  guarded([&] { self->setLastWriteFailure(self->registerDownload(*record)); });
  return 0;
}

int recordLastRead(Shelvane_Tag* table, ShelvaneText number, ShelvaneText splitNum, ShelvaneText fileType,
                   int64_t readTime, ShelvaneText progress) {
  auto* self = object(table);
  if (!self) return 0;
  return guardedBriefly(0, [&] {
    return self->recordLastRead(view(number), view(splitNum), view(fileType), readTime, view(progress)) ? 1 : 0;
  });
}

void fillTable(Shelvane_Tag& table) {
  table.self = &table;
  table.release = release;
  table.findBookUser = findBookUser;
  table.setMemberNum = setMemberNum;
  table.getMemberNum = getMemberNum;
  table.isUserInfoSync = isUserInfoSync;
  table.getLastPosition = getLastPosition;
  table.saveLastPosition = saveLastPosition;
  table.fetchServerPosition = fetchServerPosition;
  table.unused = nullptr;
  table.queueSync = queueSync;
  table.listBookmarks = listBookmarks;
  table.listReadInfo = listReadInfo;
  table.beginList = beginList;
  table.nextListItem = nextListItem;
  table.getListItem = getListItem;
  table.addReadInfo = addReadInfo;
  table.deleteReadInfo = deleteReadInfo;
  table.updateColor = updateColor;
  table.updateMemo = updateMemo;
  table.findAdjacentVolume = findAdjacentVolume;
  table.getBookInfo = getBookInfo;
  table.registerDownload = registerDownload;
  table.recordLastRead = recordLastRead;
  table.listBookmarksIn = listBookmarksIn;
  table.cancelServerPosition = cancelServerPosition;
  table.answerServerPosition = answerServerPosition;
  table.awaitSync = awaitSync;
  table.lastWriteFailure = lastWriteFailure;
  table.serverPositionStands = serverPositionStands;
  table.offerServerPosition = offerServerPosition;
  table.readLastPosition = readLastPosition;
  table.listUnreadable = listUnreadable;
}

}  // namespace

Shelvane_Tag* Shelvane_new(void) { return Shelvane_newUnless(nullptr, nullptr); }

Shelvane_Tag* Shelvane_newUnless(int (*stopped)(void* context), void* context) {
  return guarded<Shelvane_Tag*>(nullptr, [&] {
    std::optional<BusyWait::EndedWhen> endable;
    if (stopped) endable.emplace([&] { return stopped(context) != 0; });
    std::lock_guard hold(instancesLock());
    auto& list = instances();
    // Module objects alive at once (the reader's notes and store page of one
    // open book) share one data object, so the library files are opened,
    // checked for damage and brought to their schema once, not once per
    // object.  A joining object reads the settings again, as a data object
    // of its own would have; the next object made after the last is
    // released opens the library afresh.
    FW::RefPtr<shelf::VantiroShelf> data;
    if (list.empty()) {
      data = shelf::VantiroShelf::create(false);
      // The library's record holds every damage not told yet.
      untoldDamage() = data->getLibrary()->damagedFiles();
      WaitingNoteWrites::process().libraryOpened(data);
    } else {
      data = list.front()->data();
      data->getRegistry()->load();
    }
    auto made = FW::RefPtr<Shelvane_impl>::adopt(new Shelvane_impl(std::move(data)));
    fillTable(*made->table());
    Shelvane_Tag* table = made->table();
    list.push_back(std::move(made));
    return table;
  });
}

int32_t Shelvane_takeDamageNotice(char16_t* out, int32_t width) {
  return guarded<int32_t>(0, [&] {
    std::vector<library_files::DamagedFile> damaged;
    {
      std::lock_guard hold(instancesLock());
      damaged.swap(untoldDamage());
    }
    const std::u16string notice = library_files::damagedLibraryNotice(damaged);
    {
      std::lock_guard hold(instancesLock());
      takenDamage() = std::move(damaged);
    }
    if (out && width > 0) {
      const size_t copied = std::min(notice.size(), size_t(width - 1));
      std::copy_n(notice.data(), copied, out);
      out[copied] = u'\0';
    }
    return int32_t(notice.size());
  });
}

void Shelvane_damageNoticeSeen(void) {
  guarded([] {
    std::vector<library_files::DamagedFile> seen;
    {
      std::lock_guard hold(instancesLock());
      seen.swap(takenDamage());
    }
    library_files::forgetToldDamage(seen);
  });
}

void Shelvane_endCloseUploads(int32_t waitMs) {
  guarded([&] {
    // First the note changes still waiting for the notes file: the rows
    // they write may still have uploads to hand over.
    WaitingNoteWrites::process().end();
    lumeno::shelvane::CloseUploads::of().end(std::chrono::milliseconds(std::max(waitMs, 0)));
  });
}
