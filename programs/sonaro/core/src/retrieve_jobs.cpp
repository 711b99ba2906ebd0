// The retrieval job list; see retrieve_jobs.h.
#include "sonaro/retrieve_jobs.h"

#include "httpdown/http_down.h"

namespace lumeno::sonaro {

RetrieveJobList::RetrieveJobList() = default;
RetrieveJobList::~RetrieveJobList() = default;

void RetrieveJobList::Clear() {
  jobs_.clear();
  next_ = 0;
}

void RetrieveJobList::Add(std::u16string_view url, RetrieveCallback callback) {
  jobs_.push_back({std::u16string(url), std::move(callback), 0});
}

void RetrieveJobList::Start() {
  // Only compared with 0, and Clear leaves it alone, so a list started once stays runnable after
  // being cleared and refilled.
  ++started_;
  next_ = 0;
  std::lock_guard lock(mutex_);
  cancelled_ = false;
}

bool RetrieveJobList::RunNext() {
  if (started_ == 0 || next_ >= jobs_.size()) return false;
  // This reference is used until the callback returns, so jobs_ must not be cleared or added to
  // meanwhile.
  RetrieveJob& job = jobs_[next_++];
  CHttpDown downloader(job.url);
  {
    std::lock_guard lock(mutex_);
    // A Cancel that came before this job had a downloader is applied here, under the lock that
    // also publishes running_, so none falls between.
    if (cancelled_) downloader.Cancel();
    running_ = &downloader;
  }
  std::u16string text;
  const bool opened = downloader.Open();
  if (opened) text = downloader.ReadText();
  {
    std::lock_guard lock(mutex_);
    // Withdrawn before the downloader leaves scope, so Cancel cannot reach a destroyed object.
    running_ = nullptr;
  }
  job.result = opened ? 1 : 0;
  if (job.callback) job.callback(opened, text);
  return true;
}

void RetrieveJobList::Cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (running_) running_->Cancel();
}

}  // namespace lumeno::sonaro
