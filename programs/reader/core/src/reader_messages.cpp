// The message table and the log of reader_messages.h.
#include "reader/reader_messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "platform/ini_file.h"
#include "platform/text.h"
#include "platform/user_files.h"

namespace Qorin {
namespace {

std::tm localTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// A message value holds at most 511 characters, as the table's readers
// always allowed.
constexpr size_t kMessageLimit = 511;

}  // namespace

bool ReaderMessageTable::SetPrimaryFile(const std::filesystem::path& path) {
  std::error_code error;
  if (path.native().size() <= 2 || !std::filesystem::exists(path, error)) return false;
  messageFile_ = path;
  return true;
}

std::u16string ReaderMessageTable::GetText(int32_t id) const {
  if (messageFile_.empty()) return {};
  std::u16string key = lumeno::u16format(u"msg%d", id);
  std::u16string text = lumeno::getPrivateProfileString(u"Message", key, u"", messageFile_);
  if (text.size() > kMessageLimit) text.resize(kMessageLimit);
  for (size_t at = text.find(u"\\r\\n"); at != std::u16string::npos; at = text.find(u"\\r\\n", at + 2)) {
    text.replace(at, 4, u"\r\n");
  }
  return text;
}

std::u16string ReaderMessageTable::FormatMessage(int32_t extra, int32_t id, bool* found) const {
  std::u16string text = GetText(id);
  if (found) *found = !text.empty();
  if (text.empty()) return lumeno::u16format(u"메세지 읽기 실패 (MID:%d)", id);
  if (extra != 0) return text + lumeno::u16format(u" (MID:%d,%d)", id, extra);
  return text + lumeno::u16format(u" (MID:%d)", id);
}

int32_t ReaderMessageTable::ShowMessage(int32_t extra, int32_t id) const {
  bool found = false;
  std::u16string text = FormatMessage(extra, id, &found);
  if (show_) show_(text);
  return found ? 1 : -1;
}

void ReaderLog::SetPath(std::filesystem::path path) {
  std::lock_guard guard(lock_);
  path_ = std::move(path);
}

bool ReaderLog::Write(std::u16string_view text) {
  std::lock_guard guard(lock_);
  if (path_.empty()) return true;
  constexpr int kAppend = O_WRONLY | O_APPEND | O_CREAT;
  int file = lumeno::openUserFileForWriting(path_, kAppend, 0666);
  if (file < 0) return true;
  struct stat info {};
  if (::fstat(file, &info) == 0 && uintmax_t(info.st_size) > kRotateBytes) {
    ::close(file);
    RotateLocked();
    file = lumeno::openUserFileForWriting(path_, kAppend, 0666);
    if (file < 0) return false;
  }
  std::tm now = localNow_ ? localNow_() : localTimeNow();
  std::u16string line = lumeno::u16format(u"%d월%d일%02d시%02d분%02d초 : ", now.tm_mon + 1, now.tm_mday, now.tm_hour,
                                          now.tm_min, now.tm_sec);
  line.append(text);
  std::string bytes = lumeno::utf16ToCp949(line);
  bytes += "\r\n";
  // One write of an appended line: lines of two programs never interleave.
  [[maybe_unused]] const ssize_t written = ::write(file, bytes.data(), bytes.size());
  ::close(file);
  return true;
}

bool ReaderLog::Rotate() {
  std::lock_guard guard(lock_);
  return RotateLocked();
}

// A rename, not a copy: a backup name that is a link is replaced, never
// written through, and nothing of the log is read.
bool ReaderLog::RotateLocked() {
  std::filesystem::path backup = path_;
  backup += "bak";
  return ::rename(path_.c_str(), backup.c_str()) == 0;
}

}  // namespace Qorin
