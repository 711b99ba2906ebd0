// The reader's message table and its log.
//
// ReaderMessageTable reads the reader's numbered user messages ("msg<id>"
// of section "Message") from the message file "kr.ini" and shows them with
// their number appended, so a user's report names the message.  Showing is
// the window's business: the table formats the text and hands it to the
// message box function the program installs (on its window thread).
//
// ReaderLog appends time-stamped lines (in the Korean code page) to the
// reader's log file under a lock, from any thread, and moves the file to
// "<log>bak" once it passes 1,000,000 bytes.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Qorin {

class ReaderMessageTable {
 public:
  using MessageBoxFunction = std::function<void(const std::u16string& text)>;

  // Accepts a message file that exists and whose path has more than 2
  // characters; false (nothing changes) otherwise.
  bool SetPrimaryFile(const std::filesystem::path& path);
  const std::filesystem::path& MessageFile() const { return messageFile_; }

  // The text of message `id`, its "\r\n" sequences made line breaks; empty
  // when there is no file, no such key or an empty value.
  std::u16string GetText(int32_t id) const;

  // The text shown for message `id`: the text followed by " (MID:id)" or,
  // with an extra number, " (MID:id,extra)"; for a missing text
  // "메세지 읽기 실패 (MID:id)".  `found` tells which.
  std::u16string FormatMessage(int32_t extra, int32_t id, bool* found = nullptr) const;

  // Shows the formatted message through the installed message box function
  // (nothing shown without one); 1, or -1 when the text was missing.
  int32_t ShowMessage(int32_t extra, int32_t id) const;

  void SetMessageBoxFunction(MessageBoxFunction show) { show_ = std::move(show); }

 private:
  std::filesystem::path messageFile_;
  MessageBoxFunction show_;
};

class ReaderLog {
 public:
  static constexpr uintmax_t kRotateBytes = 1'000'000;

  void SetPath(std::filesystem::path path);
  const std::filesystem::path& Path() const { return path_; }

  // Appends "<month>월<day>일<hh>시<mm>분<ss>초 : <text>" and CR LF.  True
  // when written or when there is no log (empty path or a file that cannot
  // be opened, a symbolic link among them); false only when the file cannot
  // be opened again after a rotation.
  bool Write(std::u16string_view text);
  // Moves the log to its backup name (replacing it); true when it moved.
  bool Rotate();

  // The clock the lines are stamped with (tests fix it).
  void SetClock(std::function<std::tm()> localNow) { localNow_ = std::move(localNow); }

 private:
  bool RotateLocked();

  std::mutex lock_;
  std::filesystem::path path_;
  std::function<std::tm()> localNow_;
};

}  // namespace Qorin
