// The image book's page downloader: one thread per open book fetches the
// page pictures into the book's cache folder, starting at the page the
// reader waits for, wrapping round once through the book, and starting over
// at a newly requested page.  A cached file with exactly the size the
// server gives is kept; any other is fetched again.
//
// Each page is one GET through CHttpDown: its reply head gives the length
// (no length, or a failed request, keeps a cached file and otherwise marks
// the page failed, or unusable when the store did answer); when the cached file does not have that size the same
// reply's body is saved through a part file, so a failed transfer never
// leaves a truncated picture under the page's name.  The address keeps its
// own scheme (https included) and the client's time-outs.
//
// Clear stops the thread: it clears the running flag, cancels the request
// under way (which wakes a stalled transfer at once) and joins.
#include <algorithm>

#include "httpdown/http_down.h"
#include "imagebook/qzx_image_book.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// Below this much free space (in MiB) the caches of other books go.
constexpr uintmax_t kMinimumFreeMiB = 500;

std::optional<uintmax_t> AvailableSpace(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  if (error) return std::nullopt;
  return space.available;
}

}  // namespace

void QzxImageBook::StartDownloader(int32_t firstPage) {
  if (isLocal_ || pageCount_ <= 0) return;
  int32_t idle = 0;
  if (!running_.compare_exchange_strong(idle, 1)) return;
  if (downloader_.joinable()) downloader_.join();  // an earlier run that ended by itself
  requestedPage_ = std::clamp(firstPage, 1, pageCount_);
  downloader_ = std::thread([this] {
    DownloadPages();
    running_ = 0;
  });
}

void QzxImageBook::RequestPage(int32_t page) {
  if (page >= 1 && page <= pageCount_) requestedPage_ = page;
}

void QzxImageBook::RemoveOtherCaches() const {
  const FreeSpaceFunction& freeSpace = freeSpace_ ? freeSpace_ : FreeSpaceFunction(AvailableSpace);
  const std::optional<uintmax_t> available = freeSpace(cacheFolder_);
  if (!available || (*available >> 20) >= kMinimumFreeMiB) return;
  const std::filesystem::path root = cacheFolder_.parent_path();
  const std::u16string own = lumeno::fromNativePath(cacheFolder_.filename());
  std::error_code error;
  std::vector<std::filesystem::path> others;
  for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    // Only real folders: files and links directly in the cache root stay.
    std::error_code statusError;
    if (it->symlink_status(statusError).type() != std::filesystem::file_type::directory) continue;
    if (lumeno::equalsIgnoreCase(lumeno::fromNativePath(it->path().filename()), own)) continue;
    others.push_back(it->path());
  }
  for (const auto& folder : others) DeleteFolder(folder);
}

std::optional<int32_t> QzxImageBook::FetchPage(int32_t pageIndex) {
  const std::u16string address = PagePath(pageIndex, u'H', kPageAddress);
  const std::u16string file = PagePath(pageIndex, u'H', kPageFile);
  lumeno::CHttpDown transfer(address);
  {
    std::lock_guard hold(transferLock_);
    if (running_ != 1) return std::nullopt;
    transfer_ = &transfer;
  }
  struct Unregister {
    QzxImageBook* book;
    ~Unregister() {
      std::lock_guard hold(book->transferLock_);
      book->transfer_ = nullptr;
    }
  } unregister{this};

  std::error_code error;
  const std::filesystem::path path = lumeno::toNativePath(file);
  const bool opened = transfer.Open();
  if (running_ != 1) return std::nullopt;
  const int64_t length = opened ? transfer.GetContentLength() : 0;
  if (length == 0) {
    if (std::filesystem::is_regular_file(path, error)) return kPageOnDisk;
    // A reply came, so the store was reached: it answered with no picture.
    return transfer.GetStatus() != 0 ? kPageUnusable : kPageFailed;
  }
  const uintmax_t cached = std::filesystem::file_size(path, error);
  if (!error && cached == uintmax_t(length)) return kPageOnDisk;
  const bool saved = transfer.SaveToFile(file);
  if (running_ != 1) return std::nullopt;
  return saved ? kPageOnDisk : kPageFailed;
}

void QzxImageBook::DownloadPages() {
  const int32_t start = requestedPage_;
  if (start < 1 || start > pageCount_) return;
  RemoveOtherCaches();
  int32_t current = start;
  int32_t lastRequest = start;
  bool done = false;
  while (running_ == 1 && !done) {
    QzxImagePage& page = *pages_[current - 1];
    if (page.state != kPageOnDisk) {
      page.state = kPageFetching;
      const std::optional<int32_t> state = FetchPage(current);
      if (!state) return;
      page.state = *state;
      if (pageCallback_) pageCallback_(current, *state);
    }
    current = current % pageCount_ + 1;
    const int32_t requested = requestedPage_;
    if (requested != lastRequest) {
      lastRequest = requested;
      current = requested;
    } else if (current == lastRequest) {
      done = true;
    }
  }
}

}  // namespace Qorin
