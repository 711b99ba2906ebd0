// The reader's notes per book file, in table readinfo of readinfo.db: the
// last reading position (info_type 0), bookmarks (1), highlights and memos
// (2 and 3), each with its state towards the store.  `ReadInfoDTO` is one
// row, `ReadInfoDAO` reads and writes the table.
//
// A book file is named by three texts: book_num, split_num and file_type.
// Notes are marked deleted (deleted_yn "Y") rather than removed while the
// store still has them; every query except the purge reads only live rows.
// List queries give rows ordered by info_type, then by insertion.
//
// The shelf and the reader's library module share readinfo.db: every
// operation holds the cross-process mutex "ReadInfoDAO mutex".
//
// The library module's callers name two of these operations otherwise:
// selectBookmarksByBookFile (book file), which despite its name lists the
// type-0 position rows (callers take the first), and updateMark (record),
// which is updatePosition; both names are kept below.  Their
// purgeRemovedUploads takes keepPositions, the inverse of includePositions
// here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/change_order.h"
#include "db/dto_list.h"
#include "db/note_list.h"
#include "db/ref_count.h"
#include "db/sqlite3_help.h"
#include "platform/sync.h"

class ReadInfoDTO : public FW::RefCounted<ReadInfoDTO> {
 public:
  // The kinds of note (column info_type).
  static constexpr int32_t kPosition = 0;
  static constexpr int32_t kBookmark = 1;
  static constexpr int32_t kHighlight = 2;
  static constexpr int32_t kMemo = 3;
  // The uploaded_yn of a reading place the person chose when offered the
  // store's (keeping this one or taking the store's over): it waits for its
  // upload as "N" does, and goes to the store whatever date the store's
  // place carries, since that place was answered here.
  static constexpr std::u16string_view kAnsweredStorePlace = u"A";

  static FW::RefPtr<ReadInfoDTO> create() { return FW::RefPtr<ReadInfoDTO>::adopt(new ReadInfoDTO); }

  // The setters of ids and positions take 64-bit values and keep the low 32 bits.
  int32_t getId() const { return id_; }
  void setId(int64_t id) { id_ = static_cast<int32_t>(id); }
  int32_t getDownloadId() const { return downloadId_; }
  void setDownloadId(int64_t id) { downloadId_ = static_cast<int32_t>(id); }
  const std::u16string& getBookNum() const { return bookNum_; }
  void setBookNum(std::u16string text) { bookNum_ = std::move(text); }
  const std::u16string& getSplitNum() const { return splitNum_; }
  void setSplitNum(std::u16string text) { splitNum_ = std::move(text); }
  const std::u16string& getFileType() const { return fileType_; }
  void setFileType(std::u16string text) { fileType_ = std::move(text); }
  int32_t getInfoType() const { return infoType_; }
  void setInfoType(int32_t type) { infoType_ = type; }
  // Seconds since 1970-01-01 UTC; 0 means none.
  int64_t getMarkTime() const { return markTime_; }
  void setMarkTime(int64_t time) { markTime_ = time; }
  const std::u16string& getContent() const { return content_; }
  void setContent(std::u16string text) { content_ = std::move(text); }
  int32_t getMarkPosition() const { return markPosition_; }
  void setMarkPosition(int64_t position) { markPosition_ = static_cast<int32_t>(position); }
  const std::u16string& getMarkProgress() const { return markProgress_; }
  void setMarkProgress(std::u16string text) { markProgress_ = std::move(text); }
  const std::u16string& getMarkString() const { return markString_; }
  void setMarkString(std::u16string text) { markString_ = std::move(text); }
  int32_t getMarkPositionEnd() const { return markPositionEnd_; }
  void setMarkPositionEnd(int64_t position) { markPositionEnd_ = static_cast<int32_t>(position); }
  int32_t getColor() const { return color_; }
  void setColor(int32_t color) { color_ = color; }
  const std::u16string& getDeletedYn() const { return deletedYn_; }
  void setDeletedYn(std::u16string text) { deletedYn_ = std::move(text); }
  const std::u16string& getUploadedYn() const { return uploadedYn_; }
  void setUploadedYn(std::u16string text) { uploadedYn_ = std::move(text); }
  int32_t getUploadId() const { return uploadId_; }
  void setUploadId(int64_t id) { uploadId_ = static_cast<int32_t>(id); }
  int32_t getOldType() const { return oldType_; }
  void setOldType(int32_t type) { oldType_ = type; }
  const std::u16string& getMemo() const { return memo_; }
  void setMemo(std::u16string text) { memo_ = std::move(text); }
  // Where the row's last change stands in the order this machine's
  // programs made their changes (db/change_order.h); 0: before any.
  int64_t getChangeOrder() const { return changeOrder_; }
  void setChangeOrder(int64_t order) { changeOrder_ = order; }

 private:
  ReadInfoDTO() = default;
  int32_t id_ = 0;
  int32_t downloadId_ = 0;
  std::u16string bookNum_;
  std::u16string splitNum_;
  std::u16string fileType_;
  int32_t infoType_ = 0;
  int64_t markTime_ = 0;
  std::u16string content_;
  int32_t markPosition_ = 0;
  std::u16string markProgress_;
  std::u16string markString_;
  int32_t markPositionEnd_ = 0;
  int32_t color_ = 0;
  std::u16string deletedYn_ = u"N";
  std::u16string uploadedYn_ = u"N";
  int32_t uploadId_ = 0;
  int32_t oldType_ = 0;
  std::u16string memo_;
  int64_t changeOrder_ = 0;
};

// A book file the rows name, and the download row its rows are to point at.
struct ReadInfoBookFile {
  std::u16string bookNum;
  std::u16string splitNum;
  std::u16string fileType;
  int32_t downloadId = 0;
};

class ReadInfoDAO : public FW::RefCounted<ReadInfoDAO>, public Sqlite3Help<ReadInfoDAO> {
 public:
  static constexpr int kVersion = 3;
  static constexpr std::u16string_view kMutexName = u"ReadInfoDAO mutex";
  // What a damaged file's still readable rows are carried into the new one from.
  static constexpr const char* kSalvagedTables[] = {"readinfo"};
  static FW::RefPtr<ReadInfoDAO> create(std::u16string path);

  // Schema hooks (see sqlite3_help.h).
  static bool onCreate(SQLiteDatabase& db);
  static bool onUpgrade(SQLiteDatabase& db, int storedVersion, int expectedVersion);

  // Writing operations.  A null record or an empty list does nothing and
  // answers false; otherwise the answer is whether the statements succeeded.
  // Empty texts and zero times, upload ids and old types are stored as NULL.
  // Every write of a note's content stamps the row (and the record) with
  // its change order (db/change_order.h): the next one, taken under the
  // file's mutex, or the one a change kept while the file was held took.
  // A write called without one is a change made now.

  // Writes the new id, or −1, into the record.
  bool insertReadInfo(ReadInfoDTO* record, const library_files::ChangeOrder& order = library_files::ChangeOrder::now());
  // All or nothing in one transaction; on failure every record's id is −1.
  bool insertReadInfoList(const DTOList<ReadInfoDTO>& records);
  bool deleteReadInfo(int32_t id);
  bool deleteReadInfoList(std::span<const int32_t> ids);
  // Writes every column the reader may change, selected by the record's id.
  bool updateReadInfo(ReadInfoDTO* record);
  // All or nothing in one transaction.
  bool updateReadInfoList(const DTOList<ReadInfoDTO>& records);
  bool updateMemo(int32_t id, std::u16string_view memo,
                  const library_files::ChangeOrder& order = library_files::ChangeOrder::now());
  bool updateColor(int32_t id, int32_t color,
                   const library_files::ChangeOrder& order = library_files::ChangeOrder::now());
  bool deleteByDownloadId(int32_t downloadId);
  bool deleteByDownloadIdList(std::span<const int32_t> downloadIds);
  // Writes mark_time, content, mark_position, mark_progress and mark_string
  // of the position row, chosen by download id when it is not 0, else by the
  // record's id when its book_num is empty, else by the book file.
  bool updatePosition(ReadInfoDTO* record, const library_files::ChangeOrder& order = library_files::ChangeOrder::now());
  // Every row of each book file points at the file's download id (0: the
  // library has no row of that file).  One transaction.
  bool setDownloadIds(std::span<const ReadInfoBookFile> files);
  // Writes the record's deleted_yn.
  bool markDeleted(ReadInfoDTO* record, const library_files::ChangeOrder& order = library_files::ChangeOrder::now());
  // Writes the record's uploaded_yn, upload_id and old_type.
  bool setUploadState(ReadInfoDTO* record);
  // After the store took `sent` as note `uploadId`: the row of sent's id
  // keeps that upload id, and is marked uploaded only when it still holds
  // what was sent and is not marked deleted, so a change made while the
  // request ran still waits for its own upload.  One transaction.
  bool markUploaded(const ReadInfoDTO& sent, int32_t uploadId);
  // Removes the book file's uploaded rows whose upload_id is not among the
  // store's records (null: none) and answers the removed rows.  Position
  // rows are touched only when `includePositions` is set.
  DTOListPtr<ReadInfoDTO> purgeRemovedUploads(std::u16string_view bookNum, std::u16string_view splitNum,
                                              std::u16string_view fileType, const DTOList<ReadInfoDTO>* storeRecords,
                                              bool includePositions);

  // Reading operations: lists are empty pointers when no row matches,
  // single rows empty holders.
  DTOListPtr<ReadInfoDTO> selectByDownloadId(int32_t downloadId);
  DTOListPtr<ReadInfoDTO> selectByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                           std::u16string_view fileType);
  // Every book file the rows name, marked deleted or not (download id 0);
  // nothing when the file could not be read.
  std::optional<std::vector<ReadInfoBookFile>> selectBookFiles();
  // The row of that id, live or marked deleted.
  FW::RefPtr<ReadInfoDTO> selectReadInfo(int32_t id);
  // Every row of the book file, those marked deleted included.
  DTOListPtr<ReadInfoDTO> selectAllByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                              std::u16string_view fileType);
  // The rows of the book file whose latest state the store has not seen:
  // not uploaded, or marked deleted.
  DTOListPtr<ReadInfoDTO> selectUnsentByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                 std::u16string_view fileType);
  DTOListPtr<ReadInfoDTO> selectByBookFileAndType(std::u16string_view bookNum, std::u16string_view splitNum,
                                                  std::u16string_view fileType, int32_t infoType);
  DTOListPtr<ReadInfoDTO> selectBookmarkListByDownloadId(int32_t downloadId);
  DTOListPtr<ReadInfoDTO> selectBookmarkListByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                       std::u16string_view fileType);
  DTOListPtr<ReadInfoDTO> selectHighlightsByDownloadId(int32_t downloadId);
  DTOListPtr<ReadInfoDTO> selectHighlightsByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                     std::u16string_view fileType);
  FW::RefPtr<ReadInfoDTO> selectPositionByDownloadId(int32_t downloadId);
  // A book file's place: its one position row, or where the file holds
  // two, the newer (by mark_time, then by id).
  FW::RefPtr<ReadInfoDTO> selectPositionByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                   std::u16string_view fileType);
  // The position rows of the book file, the place (selectPositionByBookFile)
  // first, as the library module's callers name the list.
  DTOListPtr<ReadInfoDTO> selectBookmarksByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                    std::u16string_view fileType);
  // updatePosition, as the library module's callers name it.
  bool updateMark(ReadInfoDTO* record) { return updatePosition(record); }
  // The same look-ups for a writer that must not take a failed read for a
  // missing row: nothing when the file could not be read, an empty holder
  // when there is no such row.
  std::optional<FW::RefPtr<ReadInfoDTO>> findPositionByBookFile(std::u16string_view bookNum,
                                                                std::u16string_view splitNum,
                                                                std::u16string_view fileType);
  // The first bookmark (by id) of the record's book file, and of its
  // content when it has one, at mark_position, or, when mark_position_end
  // is not 0, at a position in [mark_position, mark_position_end).
  FW::RefPtr<ReadInfoDTO> findMarkAt(const ReadInfoDTO& record);
  // The first highlight or memo (by id) of the record's book file with the
  // same content whose range overlaps [mark_position, mark_position_end]:
  // it holds the start, or holds the end, or lies inside (ending at the end
  // included).
  FW::RefPtr<ReadInfoDTO> findOverlappingHighlight(const ReadInfoDTO& record);
  // The same for a record passed as the library's callers pass one; a null
  // record finds nothing.
  FW::RefPtr<ReadInfoDTO> findMarkAt(const ReadInfoDTO* record) {
    return record ? findMarkAt(*record) : FW::RefPtr<ReadInfoDTO>();
  }
  FW::RefPtr<ReadInfoDTO> findOverlappingHighlight(const ReadInfoDTO* record) {
    return record ? findOverlappingHighlight(*record) : FW::RefPtr<ReadInfoDTO>();
  }
  // The live notes of the record's book file the record names as a change
  // (db/named_notes.h), in row order; nothing when the file could not be
  // read.
  std::optional<DTOList<ReadInfoDTO>> lookUpNamedNotes(const ReadInfoDTO& record);

  // The same rows as selectByBookFile and selectBookmarkListByBookFile, as
  // flat note lists (note_list.h), for lists too long for a record per row.
  NoteList selectNoteListByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                    std::u16string_view fileType);
  NoteList selectBookmarkNoteListByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                            std::u16string_view fileType);
  // The live bookmarks of the book file stored in any of the content files,
  // in list order: what the pages of those files need, without the rest.
  NoteList selectBookmarkNoteListInContents(std::u16string_view bookNum, std::u16string_view splitNum,
                                            std::u16string_view fileType,
                                            std::span<const std::u16string_view> contents);

 private:
  ReadInfoDAO(std::u16string path, std::filesystem::path folder)
      : Sqlite3Help(std::move(path), kVersion), folder_(std::move(folder)) {}

  // The order a write stamps: the kept change's own, else the next one; 0
  // (the failure noted as a statement's) when it could not be taken.
  uint64_t orderOf(SQLiteDatabase& db, const library_files::ChangeOrder& order) const;
  bool stampOrder(SQLiteDatabase& db, ReadInfoDTO& record, const library_files::ChangeOrder& order) const;
  bool stampOrders(SQLiteDatabase& db, const DTOList<ReadInfoDTO>& records) const;
  // Reads the rows' highest sound change order and tells the change order
  // what it learned; 0 when the file could not be read.
  uint64_t learnTheOrder(SQLiteDatabase& db) const;
  // The notes a list read, once the order learned from the same file.
  NoteList learnedFrom(SQLiteDatabase& db, NoteList notes) const;

  // The live notes of the record's book file that the record, taken as a
  // change of type `asType`, covers (db/named_notes.h), in row order;
  // nothing when the file could not be read.
  std::optional<DTOList<ReadInfoDTO>> lookUpCoveredNotes(const ReadInfoDTO& record, int32_t asType);

  // Adds the indexes that find a book file's notes by content file and the
  // rows' highest change order when the file lacks them, and tells the
  // change order what the rows hold (db/change_order.h).  Older programs
  // keep working on the file; a file that cannot be written is read as
  // before, only without the indexes.
  void addIndexesAndLearnTheOrder();

  // One operation under the cross-process mutex.  What it learned of the
  // rows' order holds for the notes file as it stands at its end.
  template <class Body>
  auto run(Body&& body) {
    std::lock_guard lock(mutex_);
    rowsLearned_ = false;
    auto result = runOperation(std::forward<Body>(body));
    if (rowsLearned_) library_files::learnNotesFileSeen(folder_);
    return result;
  }

  lumeno::NamedMutex mutex_{kMutexName};
  std::filesystem::path folder_;  // where the change order is counted
  mutable bool rowsLearned_ = false;  // in the operation under way (under mutex_)
};
