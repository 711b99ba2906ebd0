// The message table and the log of reader_messages.h.
#include "reader/reader_messages.h"

#include <cstdio>
#include <system_error>

#include "platform/ini_file.h"
#include "platform/text.h"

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
  std::FILE* file = std::fopen(path_.c_str(), "ab");
  if (!file) return true;
  std::error_code error;
  if (std::filesystem::file_size(path_, error) > kRotateBytes && !error) {
    std::fclose(file);
    RotateLocked();
    file = std::fopen(path_.c_str(), "ab");
    if (!file) return false;
  }
  std::tm now = localNow_ ? localNow_() : localTimeNow();
  std::u16string line = lumeno::u16format(u"%d월%d일%02d시%02d분%02d초 : ", now.tm_mon + 1, now.tm_mday, now.tm_hour,
                                          now.tm_min, now.tm_sec);
  line.append(text);
  std::string bytes = lumeno::utf16ToCp949(line);
  bytes += "\r\n";
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return true;
}

bool ReaderLog::Rotate() {
  std::lock_guard guard(lock_);
  return RotateLocked();
}

bool ReaderLog::RotateLocked() {
  std::filesystem::path backup = path_;
  backup += "bak";
  std::error_code error;
  std::filesystem::copy_file(path_, backup, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  std::filesystem::remove(path_, error);
  return true;
}

}  // namespace Qorin
