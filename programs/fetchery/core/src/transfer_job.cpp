// The download and device-copy jobs (see transfer_job.h).
#include "fetchery/transfer_job.h"

#include <atomic>
#include <filesystem>

#include "fetchery/downloader_paths.h"
#include "fetchery/store_access.h"
#include "platform/paths.h"
#include "shelf/w618_device.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"

namespace lumeno::fetchery {
namespace {

// The catalogue client's progress function has no context: it reaches the
// one running job through this.
std::atomic<TransferJob*> progressTarget{nullptr};

}  // namespace

TransferJob::TransferJob(JobListener& listener, std::chrono::milliseconds pause) : listener_(listener), pause_(pause) {}

TransferJob::~TransferJob() {
  stop();
  join();
}

void TransferJob::startDownload(std::vector<ProductEntry> books, StoreAccess& store, const DownloaderPaths& paths) {
  join();
  stopEvent_.reset();
  {
    std::lock_guard lock(logMutex_);
    log_.clear();
  }
  stopLogged_ = false;
  store_ = &store;
  store.resumeDownloads();
  worker_ = std::thread([this, books = std::move(books), &store, &paths] {
    downloadBooks(books, store, paths);
    finish();
  });
}

void TransferJob::startCopy(std::vector<ProductEntry> books, shelf::W618Device& device) {
  join();
  stopEvent_.reset();
  {
    std::lock_guard lock(logMutex_);
    log_.clear();
  }
  stopLogged_ = false;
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
  const int count = static_cast<int>(books.size());
  listener_.overallProgress(0, count);
  TransferJob* expected = nullptr;
  progressTarget.compare_exchange_strong(expected, this);
  int done = 0;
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
    const bool saved = !folder.empty() && store.download(entry.record, folder, &TransferJob::onDownloadProgress);
    if (!endBook(saved ? kDoneLine : kFailedLine, ++done, count)) break;
  }
  expected = this;
  progressTarget.compare_exchange_strong(expected, nullptr);
}

void TransferJob::copyBooks(const std::vector<ProductEntry>& books, shelf::W618Device& device) {
  const int count = static_cast<int>(books.size());
  listener_.overallProgress(0, count);
  int done = 0;
  for (const auto& entry : books) {
    if (stopped()) break;
    const std::u16string path =
        joinPath(entry.folder, stemOfDownloadKey(downloadKey(entry)) + StoreFileExtension(kOwnFormatBookLetter));
    std::error_code error;
    if (!entry.hasLocalCopy() || !std::filesystem::is_regular_file(toNativePath(path), error)) continue;
    beginBook(entry);
    const int result = device.copyBookToDevice(
        path, [this](int64_t total, int64_t copied) { listener_.bookProgress(total, copied); });
    std::u16string_view line;
    if (result == shelf::kDeviceReady) line = kDoneLine;
    else if (result == shelf::kDeviceNotConnected) line = kNoDeviceLine;
    else if (result == shelf::kDeviceCopyFailed) line = kCopyFailedLine;
    if (!endBook(line, ++done, count)) break;
  }
}

void TransferJob::beginBook(const ProductEntry& entry) {
  runningBytes_ = 0;
  listener_.bookStarted(entry.title);
  listener_.bookProgress(0, 0);
  appendLog(entry.title);
}

bool TransferJob::endBook(std::u16string_view result, int done, int count) {
  appendLog(result);
  listener_.overallProgress(done, count);
  return !stopEvent_.wait(pause_) || !stopped();
}

bool TransferJob::stopped() {
  if (!stopEvent_.wait(std::chrono::milliseconds(0))) return false;
  if (!stopLogged_) appendLog(kStoppedLine);
  stopLogged_ = true;
  return true;
}

void TransferJob::finish() {
  appendLog(kFinishedLine);
  listener_.jobEnded();
}

void TransferJob::onDownloadProgress(int32_t contentLength, int32_t bytesSincePrevious) {
  TransferJob* job = progressTarget.load();
  if (!job) return;
  job->runningBytes_ += bytesSincePrevious;
  job->listener_.bookProgress(contentLength > 0 ? contentLength : 0, job->runningBytes_);
}

}  // namespace lumeno::fetchery
