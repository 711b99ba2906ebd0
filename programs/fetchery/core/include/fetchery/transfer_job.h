// The download and device-copy jobs: one worker thread takes the chosen
// books one at a time, writes a log line per book, reports the current
// title and both progress bars, and ends with the finished line.  The
// window hears of it only through a `JobListener` (called on the worker
// thread; the window posts what it hears to its own thread), so the worker
// never touches a widget.
//
// `stop` ends the job after the book under way, and cancels that book's
// download at once (its file is not left under its final name).  The stop
// event belongs to the job alone.  The destructor stops and joins the
// worker, so a window that closes during a job waits for nothing longer
// than the cancelled transfer.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fetchery/product_entry.h"
#include "platform/sync.h"

namespace shelf {
class W618Device;
}

namespace lumeno::fetchery {

class DownloaderPaths;
class StoreAccess;

// Log texts.  A book that failed is told with its cause (" (CAUSE)
// 실패."), and a job in which books failed ends by counting them by cause
// ("N권 중 M권 실패 하였습니다. (CAUSE K권, …)") instead of with the
// finished line.
inline constexpr std::u16string_view kDoneLine = u" 완료.\r\n";
inline constexpr std::u16string_view kFailedLine = u" 실패.\r\n";
inline constexpr std::u16string_view kStoreUnreachedCause = u"스토어연결 오류";
inline constexpr std::u16string_view kStoreRefusedCause = u"스토어 거부";
inline constexpr std::u16string_view kStoreFailedCause = u"스토어 서버 오류";
inline constexpr std::u16string_view kStoreBusyCause = u"스토어 혼잡";
inline constexpr std::u16string_view kNotWrittenCause = u"저장 오류";
inline constexpr std::u16string_view kNoDeviceCause = u"단말기연결 오류";
inline constexpr std::u16string_view kCopyFailedCause = u"복사 오류";
inline constexpr std::u16string_view kStoppedLine = u"중지 되었습니다.\r\n";
inline constexpr std::u16string_view kFinishedLine = u"완료 되었습니다.\r\n";

class JobListener {
 public:
  virtual ~JobListener() = default;
  virtual void bookStarted(const std::u16string& title) = 0;
  // The current book's size (0 while unknown) and its bytes so far.
  virtual void bookProgress(int64_t total, int64_t done) = 0;
  // The books completed so far (failed ones do not count) of `count`.
  virtual void overallProgress(int done, int count) = 0;
  virtual void logChanged(const std::u16string& log) = 0;
  // The last call; the log then ends with the finished line or the
  // failures' summary.
  virtual void jobEnded() = 0;
};

class TransferJob {
 public:
  // `pause`: the wait for a stop after each book.
  explicit TransferJob(JobListener& listener, std::chrono::milliseconds pause = std::chrono::milliseconds(500));
  ~TransferJob();
  TransferJob(const TransferJob&) = delete;
  TransferJob& operator=(const TransferJob&) = delete;

  // Downloads each entry into its local copy's folder, else the
  // audio-book folder (file type "D") or the default shelf folder.
  void startDownload(std::vector<ProductEntry> books, StoreAccess& store, const DownloaderPaths& paths);
  // Copies each entry's own-format file to the device; entries whose file
  // is missing are passed over without a line.
  void startCopy(std::vector<ProductEntry> books, shelf::W618Device& device);

  void stop();
  // Waits for the worker to end; true when one ran.
  bool join();
  std::u16string log() const;

 private:
  // Waits for an earlier worker and empties the log and the counts.
  void prepare(int bookCount);
  void downloadBooks(const std::vector<ProductEntry>& books, StoreAccess& store, const DownloaderPaths& paths);
  void copyBooks(const std::vector<ProductEntry>& books, shelf::W618Device& device);
  void beginBook(const ProductEntry& entry);
  // Logs the book's result line: the done line when completed, else the
  // failed line naming `cause` (and counting the failure under it) unless
  // that is empty.  Then the overall bar and the stop wait.  False when the
  // job is to end.
  bool endBook(std::u16string_view cause, bool completed);
  // True once stop was asked; logs the stop line the first time.
  bool stopped();
  void appendLog(std::u16string_view text);
  void finish();
  static void onDownloadProgress(int32_t contentLength, int32_t bytesSincePrevious);

  JobListener& listener_;
  const std::chrono::milliseconds pause_;
  Event stopEvent_{true, false};
  StoreAccess* store_ = nullptr;
  mutable std::mutex logMutex_;
  std::u16string log_;
  int64_t runningBytes_ = 0;
  bool stopLogged_ = false;
  // The books of the job, those begun, those completed, and the failures
  // by cause.
  int bookCount_ = 0;
  int attempted_ = 0;
  int completed_ = 0;
  std::vector<std::pair<std::u16string, int>> failures_;
  std::thread worker_;
};

}  // namespace lumeno::fetchery
