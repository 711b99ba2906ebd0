// The book-file, cover-image and order-list queues, and the cover fetch.
#include "shelf/shelf_queues.h"

#include <memory>

#include "platform/paths.h"
#include "shelf/store_client.h"
#include "storebook/book_file_name.h"
#include "webbit/webbit.h"

namespace shelf {

// Queues cover fetches, book-file downloads and order queries, each kind with a handler fixed in
// its queue's constructor. The add methods drop unusable entries and hand over a comparison that
// tells equal ones: by text for covers, by the file's numbers for downloads, by identity for
// queries. Folders can change while work goes on, so they sit behind a mutex and the handlers copy
// them out for each item. fetchCover builds the address from a checked serial or book number and
// succeeds only when a binary reply has been saved.
bool fetchCover(std::u16string_view folder, std::u16string_view number, std::stop_token stop) {
  std::u16string address, fileName;
  if (lumeno::isSerialNumber(number)) {
    if (!lumeno::isStoreNumber(number)) return false;
    address = serialImageAddress(u"/150/" + std::u16string(number) + u".jpg");
    fileName = std::u16string(number) + u".jpg";
  } else {
    // Only the first nine characters count, and the first four of them name the folder:
    // "123456789012" asks for /150/1234/123456789.jpg and is saved as 123456789.jpg.
    const std::u16string_view bookNum = number.substr(0, 9);
    if (!lumeno::isStoreNumber(bookNum)) return false;
    address =
        bookImageAddress(u"/150/" + std::u16string(bookNum.substr(0, 4)) + u"/" + std::u16string(bookNum) + u".jpg");
    fileName = std::u16string(bookNum) + u".jpg";
  }
  WebbitClient client = openClient(address, u"UTF-8", false, std::move(stop));
  if (!client || !QuvoWebbit_connect(client.get())) return false;
  // A text answer, such as an error page, must not be saved under the name of a picture.
  if (QuvoWebbit_getResponseType(client.get()) != QuvoWebbitResponseBinary) return false;
  const std::u16string path = lumeno::joinPath(folder, fileName);
  return QuvoWebbit_saveResponseFile(client.get(), path.c_str()) != 0;
}

// The result of fetchCover is not looked at, so a cover that fails is not tried again from here.
BookImageQueue::BookImageQueue()
    : queue_([this](std::u16string& number, std::stop_token stop) { fetchCover(folder(), number, std::move(stop)); }) {}

void BookImageQueue::setFolder(std::u16string folder) {
  std::lock_guard lock(folderMutex_);
  folder_ = std::move(folder);
}

std::u16string BookImageQueue::folder() const {
  std::lock_guard lock(folderMutex_);
  return folder_;
}

void BookImageQueue::addId(std::u16string_view number) {
  if (number.empty()) return;
  queue_.add({std::u16string(number)}, std::equal_to<>());
}

// Hands the numbers over in a single add, and makes no call when nothing but empty ones came in.
void BookImageQueue::addIds(const std::vector<std::u16string>& numbers) {
  std::vector<std::u16string> wanted;
  for (const auto& number : numbers) {
    if (!number.empty()) wanted.push_back(number);
  }
  if (!wanted.empty()) queue_.add(std::move(wanted), std::equal_to<>());
}

BookFileQueue::BookFileQueue()
    : queue_([this](FW::RefPtr<BookFileJob>& job, std::stop_token stop) {
        BookFileDownload(folder(), std::move(stop)).run(*job);
      }) {}

void BookFileQueue::setFolder(std::u16string folder) {
  std::lock_guard lock(folderMutex_);
  folder_ = std::move(folder);
}

std::u16string BookFileQueue::folder() const {
  std::lock_guard lock(folderMutex_);
  return folder_;
}

// The record is checked here because the comparison below reads the records of both jobs without a
// test of its own. False is also the answer for a record too incomplete to name a file.
bool BookFileQueue::addJob(FW::RefPtr<BookFileJob> job) {
  if (!job || !job->getRecord()) return false;
  const BookDTO& record = *job->getRecord();
  if (record.getBookNum().empty() && record.getSerialNum().empty()) return false;
  if (record.getSplitNum().empty() || record.getFileType().empty()) return false;
  return queue_.add({std::move(job)}, [](const FW::RefPtr<BookFileJob>& waiting, const FW::RefPtr<BookFileJob>& added) {
    // The same book file: serial and series entries carry no book row id of
    // their own, so the file's numbers tell jobs apart.
    const BookDTO& a = *waiting->getRecord();
    const BookDTO& b = *added->getRecord();
    // All four have to match: the same book and split number with another file type is a second
    // job.
    return a.getBookNum() == b.getBookNum() && a.getSerialNum() == b.getSerialNum() &&
           a.getSplitNum() == b.getSplitNum() && a.getFileType() == b.getFileType();
  });
}

OrderQueue::OrderQueue()
    : queue_([](FW::RefPtr<OrderQuery>& query, std::stop_token stop) { runOrderQuery(*query, std::move(stop)); }) {}

// Two queries with equal fields are both accepted, since each has its own result and completion to
// serve.
void OrderQueue::addQuery(FW::RefPtr<OrderQuery> query) {
  if (!query) return;
  queue_.add({std::move(query)}, [](const FW::RefPtr<OrderQuery>& waiting, const FW::RefPtr<OrderQuery>& added) {
    return waiting.get() == added.get();
  });
}

}  // namespace shelf
