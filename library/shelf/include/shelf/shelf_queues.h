// The shelf's three worker queues over `WorkerQueue`: book files
// (`BookFileQueue`, jobs run by `BookFileDownload`), cover images
// (`BookImageQueue`, a number per job, fetched by `fetchCover`) and store
// list queries (`OrderQueue`).  Each owns its worker: destroying or stopping
// a queue cancels the running job and joins the worker.
#pragma once

#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "db/ref_count.h"
#include "shelf/book_file_download.h"
#include "shelf/order_list.h"
#include "shelf/worker_queue.h"

namespace shelf {

// Fetches the cover of a book, serial ("se…") or series number into
// `folder` as <number>.jpg (a book or series number counts by its first nine
// characters); false when the number is not a store number or no picture
// came.  Nothing is written unless the whole picture arrived.  Stopping
// `stop` ends the request at once.
bool fetchCover(std::u16string_view folder, std::u16string_view number, std::stop_token stop = {});

class BookImageQueue {
 public:
  BookImageQueue();
  void setFolder(std::u16string folder);
  // Queues a number unless it is empty or already waiting.
  void addId(std::u16string_view number);
  void addIds(const std::vector<std::u16string>& numbers);
  void stop() { queue_.stop(); }

 private:
  std::u16string folder() const;

  mutable std::mutex folderMutex_;
  std::u16string folder_;
  WorkerQueue<std::u16string> queue_;  // last: its worker ends before the folder goes
};

class BookFileQueue {
 public:
  BookFileQueue();
  void setFolder(std::u16string folder);
  // Refuses a job without a record, without a book or serial number, volume
  // or file type, or whose book is already waiting; true when queued.
  bool addJob(FW::RefPtr<BookFileJob> job);
  void stop() { queue_.stop(); }

 private:
  std::u16string folder() const;

  mutable std::mutex folderMutex_;
  std::u16string folder_;
  WorkerQueue<FW::RefPtr<BookFileJob>> queue_;
};

class OrderQueue {
 public:
  OrderQueue();
  // Queues the query unless that very query is waiting.
  void addQuery(FW::RefPtr<OrderQuery> query);
  void stop() { queue_.stop(); }

 private:
  WorkerQueue<FW::RefPtr<OrderQuery>> queue_;
};

}  // namespace shelf
