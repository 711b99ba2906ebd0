// The download and device-copy jobs (see transfer_job.h).
#include "fetchery/transfer_job.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "fetchery/downloader_paths.h"
#include "fetchery/store_access.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/w618_device.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"

namespace lumeno::fetchery {
namespace {

// The catalogue client's progress function has no context: it reaches the
// one running job through this.
std::atomic<TransferJob*> progressTarget{nullptr};

// The cause a failed download is told and counted by; none for a saved or
// cancelled one.
std::u16string_view causeOf(DownloadOutcome outcome) {
  switch (outcome) {
    case DownloadOutcome::StoreUnreached:
      return kStoreUnreachedCause;
    case DownloadOutcome::StoreRefused:
      return kStoreRefusedCause;
    case DownloadOutcome::StoreFailed:
      return kStoreFailedCause;
    case DownloadOutcome::StoreBusy:
      return kStoreBusyCause;
    case DownloadOutcome::NotWritten:
      return kNotWrittenCause;
    case DownloadOutcome::Saved:
    case DownloadOutcome::Cancelled:
      break;
  }
  return {};
}

// " (CAUSE) 실패.\r\n", a failed book's result.
std::u16string FailedLine(std::u16string_view cause) { return u" (" + std::u16string(cause) + u") 실패.\r\n"; }

// The last line of a job in which books failed: "N권 중 M권 실패
// 하였습니다. (CAUSE K권, …)", N the books the job took up, the causes in
// the order they first came.
std::u16string FailureSummary(int count, const std::vector<std::pair<std::u16string, int>>& failures) {
  int failed = 0;
  std::u16string causes;
  for (const auto& [cause, books] : failures) {
    failed += books;
    if (!causes.empty()) causes += u", ";
    causes += cause + u16format(u" %d권", books);
  }
  return u16format(u"%d권 중 %d권 실패 하였습니다. (", count, failed) + causes + u")\r\n";
}

}  // namespace

TransferJob::TransferJob(JobListener& listener, std::chrono::milliseconds pause) : listener_(listener), pause_(pause) {}

TransferJob::~TransferJob() {
  stop();
  join();
}

void TransferJob::prepare(int bookCount) {
  join();
  stopEvent_.reset();
  {
    std::lock_guard lock(logMutex_);
    log_.clear();
  }
  stopLogged_ = false;
  bookCount_ = bookCount;
  attempted_ = 0;
  completed_ = 0;
  failures_.clear();
}

void TransferJob::startDownload(std::vector<ProductEntry> books, StoreAccess& store, const DownloaderPaths& paths) {
  prepare(static_cast<int>(books.size()));
  store_ = &store;
  store.resumeDownloads();
  worker_ = std::thread([this, books = std::move(books), &store, &paths] {
    downloadBooks(books, store, paths);
    finish();
  });
}

void TransferJob::startCopy(std::vector<ProductEntry> books, shelf::W618Device& device) {
  prepare(static_cast<int>(books.size()));
  store_ = nullptr;
  worker_ = std::thread([this, books = std::move(books), &device] {
    copyBooks(books, device);
    finish();
  });
}

void TransferJob::stop() {
  stopEvent_.set();
  if (store_) store_->cancelDownloads();
}

bool TransferJob::join() {
  if (!worker_.joinable()) return false;
  worker_.join();
  return true;
}

std::u16string TransferJob::log() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

void TransferJob::appendLog(std::u16string_view text) {
  std::u16string log;
  {
    std::lock_guard lock(logMutex_);
    log_ += text;
    log = log_;
  }
  listener_.logChanged(log);
}

void TransferJob::downloadBooks(const std::vector<ProductEntry>& books, StoreAccess& store,
                                const DownloaderPaths& paths) {
  listener_.overallProgress(0, bookCount_);
  TransferJob* expected = nullptr;
  progressTarget.compare_exchange_strong(expected, this);
  for (const auto& entry : books) {
    // A stop that came after the last book's wait must not let the next
    // one run whole.
    if (stopped()) break;
    // Without a local copy an audio book goes to the audio-book folder,
    // anything else to the default shelf.
    const std::u16string& folder = entry.hasLocalCopy()                ? entry.folder
                                   : IsAudioBookLetter(entry.fileType) ? paths.audioBookFolder()
                                                                       : paths.shelfFolder();
    beginBook(entry);
    const DownloadOutcome outcome = folder.empty()
                                        ? DownloadOutcome::NotWritten
                                        : store.download(entry.record, folder, &TransferJob::onDownloadProgress);
    std::u16string_view cause = causeOf(outcome);
    // A book cut short by a stop is told by the stop line, not as a fault
    // of its own.
    const bool saved = outcome == DownloadOutcome::Saved;
    if (!saved && stopEvent_.wait(std::chrono::milliseconds(0))) cause = {};
    if (!endBook(cause, saved)) break;
  }
  expected = this;
  progressTarget.compare_exchange_strong(expected, nullptr);
}

void TransferJob::copyBooks(const std::vector<ProductEntry>& books, shelf::W618Device& device) {
  listener_.overallProgress(0, bookCount_);
  for (const auto& entry : books) {
    if (stopped()) break;
    const std::u16string path =
        joinPath(entry.folder, stemOfDownloadKey(downloadKey(entry)) + StoreFileExtension(kOwnFormatBookLetter));
    std::error_code error;
    if (!entry.hasLocalCopy() || !std::filesystem::is_regular_file(toNativePath(path), error)) continue;
    beginBook(entry);
    const int result =
        device.copyBookToDevice(path, [this](int64_t total, int64_t copied) { listener_.bookProgress(total, copied); });
    std::u16string_view cause;
    if (result == shelf::kDeviceNotConnected)
      cause = kNoDeviceCause;
    else if (result == shelf::kDeviceCopyFailed)
      cause = kCopyFailedCause;
    if (!endBook(cause, result == shelf::kDeviceReady)) break;
  }
}

void TransferJob::beginBook(const ProductEntry& entry) {
  ++attempted_;
  runningBytes_ = 0;
  listener_.bookStarted(entry.title);
  listener_.bookProgress(0, 0);
  appendLog(entry.title);
}

bool TransferJob::endBook(std::u16string_view cause, bool completed) {
  appendLog(completed ? std::u16string(kDoneLine) : cause.empty() ? std::u16string(kFailedLine) : FailedLine(cause));
  if (completed) ++completed_;
  if (!cause.empty()) {
    auto counted =
        std::find_if(failures_.begin(), failures_.end(), [&](const auto& failure) { return failure.first == cause; });
    if (counted == failures_.end())
      failures_.emplace_back(cause, 1);
    else
      ++counted->second;
  }
  listener_.overallProgress(completed_, bookCount_);
  return !stopEvent_.wait(pause_) || !stopped();
}

bool TransferJob::stopped() {
  if (!stopEvent_.wait(std::chrono::milliseconds(0))) return false;
  if (!stopLogged_) appendLog(kStoppedLine);
  stopLogged_ = true;
  return true;
}

void TransferJob::finish() {
  appendLog(failures_.empty() ? std::u16string(kFinishedLine) : FailureSummary(attempted_, failures_));
  listener_.jobEnded();
}

void TransferJob::onDownloadProgress(int32_t contentLength, int32_t bytesSincePrevious) {
  TransferJob* job = progressTarget.load();
  if (!job) return;
  job->runningBytes_ += bytesSincePrevious;
  job->listener_.bookProgress(contentLength > 0 ? contentLength : 0, job->runningBytes_);
}

}  // namespace lumeno::fetchery
