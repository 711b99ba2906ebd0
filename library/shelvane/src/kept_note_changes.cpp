// The kept note changes' file; see kept_note_changes.h.
//
// A line: its version ("4"; "3", "2" and "1" for a line of an older
// program: "3" lacks whether its order was taken above the rows known,
// "2" has a made-at time, which is not read, in the change order's place,
// and "1" lacks both it and the maker), then the fields below, each after
// a tab, then the checksum (FNV-1a, 64 bits, of everything before its tab)
// in hexadecimal.  A written line has its first byte replaced by '-'.  The
// order of an older line proves nothing against the rows.
// Numbers are decimal, written and read without the locale; texts are
// their UTF-16 units, four hexadecimal digits each, so any text (tabs, line
// breaks, unpaired surrogates) comes back exactly.
#include "kept_note_changes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "db/change_order.h"
#include "db/library_files.h"
#include "db/library_recovery.h"
#include "platform/paths.h"
#include "platform/set_aside.h"
#include "platform/text.h"
#include "platform/user_files.h"
#include "shelvane/shelvane.h"

namespace lumeno::shelvane {

namespace {

constexpr std::string_view kVersion = "4";
constexpr std::string_view kUnprovenVersion = "3";
constexpr std::string_view kTimedVersion = "2";
constexpr std::string_view kOlderVersion = "1";
// The order of a line of an older program: before every change stamped.
constexpr uint64_t kOlderOrder = 1;
constexpr char kWritten = '-';
// version, kind, book, split, type, info type, id, time, content, start,
// end, progress, mark string, colour, memo, order, above the rows known
// (1 or 0), maker, checksum; a line of version 3 or 2 lacks "above the rows
// known", one of version 1 also "order" and "maker"
constexpr size_t kFields = 19;
constexpr size_t kUnprovenFields = 18;
constexpr size_t kOlderFields = 16;
// Far above what a session's changes take; a larger file is not ours.
constexpr off_t kMaxBytes = off_t(64) << 20;
// Far above one change's line (three texts of 1,024 units at four digits).
constexpr size_t kMaxLineBytes = size_t(256) << 10;
constexpr size_t kChunkBytes = size_t(64) << 10;
constexpr char kDigits[] = "0123456789abcdef";

uint64_t checksumOf(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (const char byte : text) hash = (hash ^ uint8_t(byte)) * 1099511628211ull;
  return hash;
}

template <class Number>
void putNumber(std::string& line, Number value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  line += '\t';
  line.append(digits, end);
}

void putText(std::string& line, std::u16string_view text) {
  line += '\t';
  for (const char16_t unit : text)
    for (int shift = 12; shift >= 0; shift -= 4) line += kDigits[(unit >> shift) & 0xF];
}

template <size_t Width>
void putField(std::string& line, const char16_t (&field)[Width]) {
  size_t length = 0;
  while (length < Width && field[length] != u'\0') ++length;
  putText(line, std::u16string_view(field, length));
}

template <class Number>
bool readNumber(std::string_view field, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, base);
  return error == std::errc() && end == field.data() + field.size();
}

bool readText(std::string_view field, std::u16string& text) {
  if (field.size() % 4 != 0) return false;
  text.clear();
  for (size_t at = 0; at < field.size(); at += 4) {
    uint16_t unit = 0;
    if (!readNumber(field.substr(at, 4), unit, 16)) return false;
    text += char16_t(unit);
  }
  return true;
}

template <size_t Width>
bool readField(std::string_view field, char16_t (&out)[Width]) {
  std::u16string text;
  if (!readText(field, text) || text.size() >= Width) return false;
  lumeno::copyTruncated(out, text);
  return true;
}

std::string hexOf(std::u16string_view text) {
  std::string hex;
  putText(hex, text);
  return hex.substr(1);
}

// The fields of a line, split at its tabs.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

int causeOf(int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return SHELVANE_WRITE_DISK_FULL;
  if (error == EROFS || error == EACCES || error == EPERM) return SHELVANE_WRITE_NOT_WRITABLE;
  return SHELVANE_WRITE_FAILED;
}

// The kept file's descriptor, open with `flags` (O_RDONLY or O_RDWR) when
// it is a regular file within its limit; otherwise -1, and `cause` tells
// why it does not read (nothing while nothing stands under the name).
int openKept(const std::filesystem::path& file, int flags, struct stat& info,
             std::optional<library_files::DamageCause>& cause) {
  cause.reset();
  if (::lstat(file.c_str(), &info) != 0) {
    if (errno != ENOENT) cause = library_files::DamageCause::Damaged;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    cause = library_files::causeOfFileKind(info.st_mode);
    return -1;
  }
  const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxBytes) {
    if (fd >= 0 || errno != ENOENT) cause = library_files::DamageCause::Damaged;
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Moves what stands under the name aside, never deleting it; what became
// of it for the notice.
library_files::DamagedFile setAsideKept(const std::filesystem::path& file, library_files::DamageCause cause,
                                        const char* why) {
  const std::filesystem::path keptAs = lumeno::setAsideDamaged(file);
  if (keptAs.empty())
    std::fprintf(stderr, "Shelvane: the waiting note changes in %s %s and could not be set aside\n", file.c_str(), why);
  else
    std::fprintf(stderr, "Shelvane: the waiting note changes in %s %s; kept as %s\n", file.c_str(), why,
                 keptAs.c_str());
  return {file, keptAs, 0, cause, 0, {}, {}};
}

const char* whyOf(library_files::DamageCause cause) {
  return cause == library_files::DamageCause::Damaged ? "did not read" : "are not a regular file";
}

// One line of the file as the stream gives it.
struct Line {
  off_t at = 0;
  off_t end = 0;          // where the next line begins
  std::string_view text;  // without its newline; empty when too long
  bool ended = false;     // false: cut at the end of the file
  bool tooLong = false;
};

// The lines of a file from an offset on, read in chunks: what is held is
// at most one line and one chunk.
class LineStream {
 public:
  LineStream(int fd, off_t from) : fd_(fd), bufferAt_(from) {}

  bool next(Line& line) {
    bool tooLong = false;
    const off_t start = bufferAt_ + off_t(pos_);
    for (size_t scanned = pos_;;) {
      const size_t newline = buffer_.find('\n', scanned);
      if (newline != std::string::npos) {
        line = {start, bufferAt_ + off_t(newline) + 1,
                tooLong ? std::string_view() : std::string_view(buffer_).substr(pos_, newline - pos_), true, tooLong};
        pos_ = newline + 1;
        return true;
      }
      if (buffer_.size() - pos_ > kMaxLineBytes) tooLong = true;
      // Keep only the line under way (nothing of it when it is too long).
      const size_t dropped = tooLong ? buffer_.size() : pos_;
      buffer_.erase(0, dropped);
      bufferAt_ += off_t(dropped);
      pos_ = 0;
      scanned = buffer_.size();
      const size_t had = buffer_.size();
      buffer_.resize(had + kChunkBytes);
      ssize_t read = 0;
      do read = ::pread(fd_, buffer_.data() + had, kChunkBytes, bufferAt_ + off_t(had));
      while (read < 0 && errno == EINTR);
      buffer_.resize(had + size_t(std::max<ssize_t>(read, 0)));
      if (read < 0) {
        failed_ = true;
        return false;
      }
      if (read == 0) {
        if (buffer_.empty() && !tooLong) return false;
        line = {start, bufferAt_ + off_t(buffer_.size()), tooLong ? std::string_view() : std::string_view(buffer_),
                false, tooLong};
        pos_ = buffer_.size();
        return true;
      }
    }
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::string buffer_;
  off_t bufferAt_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Makes a new name in the library folder last through a power cut.
void syncFolderOf(const std::filesystem::path& file) {
  const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  ::fsync(folder);
  ::close(folder);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(size_t(written));
  }
  return true;
}

// The end of a file of `size` bytes, long enough to hold its last line
// whole when it is one of ours, and where it starts; false when it could
// not be read.
bool readTail(int fd, off_t size, std::string& tail, off_t& from) {
  from = std::max<off_t>(0, size - off_t(kMaxLineBytes) - 1);
  tail.assign(size_t(size - from), '\0');
  return ::pread(fd, tail.data(), tail.size(), from) == ssize_t(tail.size());
}

// Drops a line cut at the end of the file: its program was killed while
// appending it, before it answered.
bool dropCutTail(int fd, off_t size) {
  if (size == 0) return true;
  std::string tail;
  off_t from = 0;
  if (!readTail(fd, size, tail, from)) return false;
  if (tail.back() == '\n') return true;
  const size_t newline = tail.rfind('\n');
  if (newline == std::string::npos && from > 0) return writeAll(fd, "\n");  // not ours to cut
  return ::ftruncate(fd, newline == std::string::npos ? 0 : from + off_t(newline) + 1) == 0;
}

// Whether the file of `size` bytes ends with `line` (its newline included)
// as a line of its own.
bool endsWithLine(int fd, off_t size, std::string_view line) {
  const off_t from = size - off_t(line.size());
  if (from < 0) return false;
  const off_t before = from > 0 ? 1 : 0;  // the newline that ends the line before
  std::string tail(line.size() + size_t(before), '\0');
  return ::pread(fd, tail.data(), tail.size(), from - before) == ssize_t(tail.size()) &&
         (before == 0 || tail.front() == '\n') && std::string_view(tail).substr(size_t(before)) == line;
}

// The order of the file's last line, written or not, in a file that ends
// with a whole line: the highest the kept changes carry, as each took one
// above all kept before it.  0 when none reads.
uint64_t lastKeptOrder(int fd, off_t size) {
  std::string tail;
  off_t from = 0;
  if (size == 0 || !readTail(fd, size, tail, from) || tail.back() != '\n') return 0;
  tail.pop_back();
  const size_t newline = tail.rfind('\n');
  if (newline == std::string::npos && from > 0) return 0;  // longer than any line of ours
  std::string line = tail.substr(newline == std::string::npos ? 0 : newline + 1);
  // A written line had its program's version before its mark: this
  // release's, or the last one's.
  const bool marked = !line.empty() && line.front() == kWritten;
  KeptChange kept;
  for (const std::string_view version : {kVersion, kUnprovenVersion}) {
    if (marked) line.front() = version.front();
    if (readKeptLine(line, kept)) return kept.change.order.value();
  }
  return 0;
}

}  // namespace

std::filesystem::path keptNoteChangesFile() {
  return lumeno::toNativePath(library_files::libraryFile(library_files::kWaitingNotesFile));
}

std::string keptLineOf(const KeptChange& kept) {
  const NoteChange& change = kept.change;
  const ShelvaneReadInfo& record = change.record;
  std::string line(kVersion);
  putNumber(line, int(change.kind));
  putText(line, change.file.bookNum);
  putText(line, change.file.splitNum);
  putText(line, change.file.fileType);
  putNumber(line, record.info_type);
  putNumber(line, record.id);
  putNumber(line, record.mark_time);
  putField(line, record.content);
  putNumber(line, record.mark_position);
  putNumber(line, record.mark_position_end);
  putField(line, record.mark_progress);
  putField(line, record.mark_string);
  putNumber(line, record.color);
  putField(line, record.memo);
  putNumber(line, change.order.value());
  putNumber(line, change.order.aboveKnownRows() ? 1 : 0);
  putNumber(line, kept.maker);
  char sum[17];
  const auto end = std::to_chars(sum, sum + 16, checksumOf(line), 16).ptr;
  line += '\t';
  line.append(sum, end);
  line += '\n';
  return line;
}

bool readKeptLine(std::string_view line, KeptChange& kept) {
  const std::vector<std::string_view> fields = fieldsOf(line);
  const bool older = fields.size() == kOlderFields && fields[0] == kOlderVersion;
  const bool timed = fields.size() == kUnprovenFields && fields[0] == kTimedVersion;
  const bool unproven = fields.size() == kUnprovenFields && fields[0] == kUnprovenVersion;
  if (!older && !timed && !unproven && (fields.size() != kFields || fields[0] != kVersion)) return false;
  const std::string_view summed = line.substr(0, line.size() - fields.back().size() - 1);
  uint64_t sum = 0;
  if (!readNumber(fields.back(), sum, 16) || sum != checksumOf(summed)) return false;
  int kind = 0;
  NoteChange& change = kept.change;
  ShelvaneReadInfo& record = change.record;
  record = ShelvaneReadInfo{};
  if (!readNumber(fields[1], kind) || kind < int(NoteChange::Kind::Place) || kind > int(NoteChange::Kind::Memo))
    return false;
  change.kind = NoteChange::Kind(kind);
  const bool read = readText(fields[2], change.file.bookNum) && readText(fields[3], change.file.splitNum) &&
                    readText(fields[4], change.file.fileType) && readNumber(fields[5], record.info_type) &&
                    readNumber(fields[6], record.id) && readNumber(fields[7], record.mark_time) &&
                    readField(fields[8], record.content) && readNumber(fields[9], record.mark_position) &&
                    readNumber(fields[10], record.mark_position_end) && readField(fields[11], record.mark_progress) &&
                    readField(fields[12], record.mark_string) && readNumber(fields[13], record.color) &&
                    readField(fields[14], record.memo);
  if (!read) return false;
  change.order = library_files::ChangeOrder::kept(kOlderOrder, false);
  kept.maker = 0;
  if (older) return true;
  int64_t madeAt = 0;  // a clock's, which orders nothing
  uint64_t order = kOlderOrder;
  int aboveKnownRows = 0;
  // An order past the largest is damage: the line does not read.
  const bool ordered = timed ? readNumber(fields[15], madeAt)
                             : readNumber(fields[15], order) && order != 0 && order <= library_files::kMostOrder;
  if (!ordered || (!unproven && !timed && (!readNumber(fields[16], aboveKnownRows) || aboveKnownRows > 1)))
    return false;
  change.order = library_files::ChangeOrder::kept(order, aboveKnownRows == 1);
  return readNumber(fields[fields.size() - 2], kept.maker);
}

bool keptChangesWait(const std::filesystem::path& file) {
  struct stat info {};
  return ::lstat(file.c_str(), &info) == 0;
}

namespace {

// Stamps the change with its order, taken under the lock that orders the
// file (the file's order is the changes' order), and appends its line,
// synced, to the file of `size` bytes, which ends with a whole line.
int appendStamped(int fd, const std::filesystem::path& file, KeptChange& kept, off_t size) {
  const std::optional<library_files::ChangeOrder> order =
      library_files::takeKeptChangeOrder(file.parent_path(), lastKeptOrder(fd, size));
  if (!order) {
    const int error = errno;
    // Nothing was kept: an empty file made now would hold changes back.
    if (size == 0) ::unlink(file.c_str());
    return causeOf(error);
  }
  kept.change.order = *order;
  const std::string line = keptLineOf(kept);
  if (line.size() > kMaxLineBytes) return SHELVANE_WRITE_FAILED;
  if (writeAll(fd, line) && ::fdatasync(fd) == 0) return SHELVANE_WRITE_DONE;
  const int outcome = causeOf(errno);
  // Not answered as saved, so not left to be written either.
  if (::ftruncate(fd, size) == 0) ::fdatasync(fd);
  return outcome;
}

}  // namespace

int appendKeptChange(const std::filesystem::path& file, KeptChange& kept,
                     std::optional<library_files::DamagedFile>& setAside) {
  struct stat info {};
  std::optional<library_files::DamageCause> cause;
  const int readable = openKept(file, O_RDONLY, info, cause);
  if (readable >= 0) ::close(readable);
  if (cause) {
    setAside = setAsideKept(file, *cause, whyOf(*cause));
    if (setAside->keptAs.empty()) return SHELVANE_WRITE_KEPT_FILE;
  }
  const int fd = lumeno::openUserFileForWriting(file, O_RDWR | O_CREAT | O_APPEND, 0600);
  // A file that reads but refuses the append refuses it itself: the folder
  // may well take writes.
  if (fd < 0) return readable >= 0 && (errno == EPERM || errno == EACCES) ? SHELVANE_WRITE_KEPT_FILE : causeOf(errno);
  int outcome = SHELVANE_WRITE_DONE;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    outcome = SHELVANE_WRITE_FAILED;
  } else if (!dropCutTail(fd, info.st_size) || ::fstat(fd, &info) != 0) {
    outcome = causeOf(errno);
  } else {
    outcome = appendStamped(fd, file, kept, info.st_size);
  }
  ::close(fd);
  if (outcome == SHELVANE_WRITE_DONE && info.st_size == 0) syncFolderOf(file);
  return outcome;
}

KeptCursor::~KeptCursor() { forget(); }

void KeptCursor::forget() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  offset = 0;
  unread = 0;
}

KeptRead nextKeptChange(const std::filesystem::path& file, KeptCursor& cursor, KeptChange& kept, KeptLine& found,
                        std::optional<library_files::DamagedFile>& setAside) {
  struct stat named {
  }, held{};
  // The file the cursor holds open is still the one under the name (held
  // open, its inode cannot be another file's meanwhile): read on from the
  // cursor.  Otherwise from the start of the file there now.
  if (cursor.fd < 0 || ::lstat(file.c_str(), &named) != 0 || ::fstat(cursor.fd, &held) != 0 ||
      named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
    cursor.forget();
    std::optional<library_files::DamageCause> cause;
    cursor.fd = openKept(file, O_RDWR, held, cause);
    if (cursor.fd < 0) {
      if (cause) setAside = setAsideKept(file, *cause, whyOf(*cause));
      return KeptRead::None;
    }
  } else if (held.st_size > kMaxBytes) {
    cursor.forget();
    setAside = setAsideKept(file, library_files::DamageCause::Damaged, whyOf(library_files::DamageCause::Damaged));
    return KeptRead::None;
  }
  LineStream lines(cursor.fd, cursor.offset);
  for (Line line; lines.next(line);) {
    if (!line.ended) {
      // An append that never answered; the next append drops it.  One
      // longer than any line of ours is no such append: it is kept.
      if (line.tooLong) ++cursor.unread;
      break;
    }
    if (!line.tooLong && !line.text.empty() && line.text.front() == kWritten) {
      cursor.offset = line.end;
      continue;
    }
    if (!line.tooLong && readKeptLine(line.text, kept)) {
      found = {line.at, line.end};
      return KeptRead::Found;
    }
    if (!line.text.empty() || line.tooLong) {
      ++cursor.unread;
      std::fprintf(stderr, "Shelvane: a waiting note change in %s did not read and is passed over\n", file.c_str());
    }
    cursor.offset = line.end;
  }
  if (lines.failed()) {
    setAside = setAsideKept(file, library_files::DamageCause::Damaged, "could not be read");
  } else if (cursor.unread > 0) {
    setAside = setAsideKept(file, library_files::DamageCause::Damaged, "held lines that did not read");
  } else {
    // Every line is written (a cut one never answered): nothing waits.
    std::error_code error;
    std::filesystem::remove(file, error);
  }
  cursor.forget();
  return KeptRead::None;
}

bool markKeptChangeWritten(KeptCursor& cursor, const KeptLine& line) {
  if (cursor.fd < 0 || ::pwrite(cursor.fd, &kWritten, 1, line.at) != 1 || ::fdatasync(cursor.fd) != 0) return false;
  cursor.offset = line.end;
  return true;
}

int setAsideRefusedChange(const std::filesystem::path& file, const KeptChange& kept, std::u16string_view bookTitle) {
  // The refused changes whose notice waits lie in one file, appended in
  // turn; a file grown past a kept file's limit makes way for a new one.
  std::filesystem::path aside = library_files::refusedChangesFile(file);
  struct stat info {};
  if (!aside.empty() && (::lstat(aside.c_str(), &info) != 0 || info.st_size > kMaxBytes)) aside.clear();
  const bool fresh = aside.empty();
  if (fresh) aside = lumeno::claimAsideName(file);
  if (aside.empty()) return causeOf(errno);
  const int fd = ::open(aside.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // A line a kill cut while it was appended goes first, as in the kept
  // file.  A change a kill stopped from being marked written lies there
  // already as the last line: it is not appended again.
  const bool opened = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && dropCutTail(fd, info.st_size) &&
                      ::fstat(fd, &info) == 0;
  const std::string line = keptLineOf(kept);
  const bool written = opened && (endsWithLine(fd, info.st_size, line) || writeAll(fd, line)) && ::fdatasync(fd) == 0;
  int outcome = written ? SHELVANE_WRITE_DONE : causeOf(errno);
  if (written) {
    if (fresh) syncFolderOf(aside);
    const ShelvaneReadInfo& record = kept.change.record;
    const bool memoKind = kept.change.kind == NoteChange::Kind::Add || kept.change.kind == NoteChange::Kind::Memo;
    const std::u16string_view memo(record.memo, std::find(record.memo, std::end(record.memo), u'\0') - record.memo);
    // Unrecorded, the change would lie where nobody is told of it.
    if (!library_files::recordRefusedChange(file, aside, bookTitle, memoKind ? memo : std::u16string_view()))
      outcome = SHELVANE_WRITE_FAILED;
  }
  if (outcome != SHELVANE_WRITE_DONE) {
    // Not kept: the change stays in the kept file; a name claimed goes, a
    // file appended to loses the line again.
    std::error_code error;
    if (fresh)
      std::filesystem::remove(aside, error);
    else if (opened && ::ftruncate(fd, info.st_size) == 0)
      ::fdatasync(fd);
  }
  if (fd >= 0) ::close(fd);
  if (outcome == SHELVANE_WRITE_DONE && fresh)
    std::fprintf(stderr, "Shelvane: waiting note changes the notes file refused are kept in %s\n", aside.c_str());
  return outcome;
}

void forEachKeptChangeOf(const std::filesystem::path& file, const BookFile& book,
                         const std::function<void(const NoteChange&)>& take) {
  struct stat info {};
  std::optional<library_files::DamageCause> cause;
  const int fd = openKept(file, O_RDONLY, info, cause);
  if (fd < 0) return;
  // A line of another book is passed over on its keys as written, unread.
  const std::string bookNum = hexOf(book.bookNum), splitNum = hexOf(book.splitNum), fileType = hexOf(book.fileType);
  LineStream lines(fd, 0);
  KeptChange kept;
  for (Line line; lines.next(line);) {
    if (!line.ended || line.tooLong || line.text.empty() || line.text.front() == kWritten) continue;
    const std::vector<std::string_view> fields = fieldsOf(line.text);
    if (fields.size() < 5 || fields[2] != bookNum || fields[3] != splitNum || fields[4] != fileType) continue;
    if (readKeptLine(line.text, kept)) take(kept.change);
  }
  ::close(fd);
}

}  // namespace lumeno::shelvane
