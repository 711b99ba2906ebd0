// The retrieval job list: addresses whose replies are fetched as text, one
// after the other, each handed to its own result callback.  The player
// fetches the store's series list and a volume's information page this way,
// on the worker of its retrieval dialog, never on the window's thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumeno {
class CHttpDown;
}

namespace lumeno::sonaro {

// success, and the reply's text (empty on failure).  Runs on the thread that
// runs the job.
using RetrieveCallback = std::function<void(bool success, const std::u16string& text)>;

struct RetrieveJob {
  std::u16string url;
  RetrieveCallback callback;
  int result = 0;  // 1 once fetched, 0 otherwise
};

class RetrieveJobList {
 public:
  RetrieveJobList();
  ~RetrieveJobList();

  void Clear();
  void Add(std::u16string_view url, RetrieveCallback callback);
  // Makes the list runnable from its first job.
  void Start();
  // Runs the next job; false when the list was never started or every job
  // has run.
  bool RunNext();
  // From any thread: the fetch under way fails at once, and so does every
  // later one until the next Start.
  void Cancel();
  const std::vector<RetrieveJob>& jobs() const { return jobs_; }

 private:
  std::vector<RetrieveJob> jobs_;
  int started_ = 0;
  size_t next_ = 0;
  std::mutex mutex_;  // guards running_ and cancelled_ against Cancel
  CHttpDown* running_ = nullptr;
  bool cancelled_ = false;
};

}  // namespace lumeno::sonaro
