// Book-file downloads: the job a caller queues (`BookFileJob`), the reports
// it gets back (`CallBack`, `DownloadCallBack`), and `BookFileDownload`,
// which asks the store's book-file information service for the file's
// address and saves the file into the book folder as
// <item number><volume><extension>.
//
// Files are written as "<name>.part" and renamed only when the whole body
// arrived, so a failed or cancelled download never damages an earlier copy.
// A caller that lists the file in a row of the library has it kept under
// `unlistedPath` until that row is written, and names it
// (`settleUnlistedFile`) before the row's transaction is kept: a program
// killed before then leaves no row listing a file it lacks and, but for the
// moment of the commit itself, no file under a book's name that no row
// lists, only the unlisted one, which the book's next download replaces.
// A download the caller or the owner cancels is reported through
// `CallBack::onCancelled`, never as an error.  Store numbers that are not
// letters and digits are refused before anything is asked or written.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

#include "db/library_records.h"
#include "db/ref_count.h"

namespace shelf {

// What a download reports, on the worker thread that runs it.
class CallBack {
 public:
  virtual ~CallBack() = default;
  // The body's size (-1 chunked, 0 unknown); false declines the download.
  virtual bool onStart(int32_t /*total*/) { return true; }
  // Bytes received so far; false cancels.
  virtual bool onProgress(int32_t /*received*/) { return true; }
  virtual void onError(int32_t /*code*/, std::u16string_view /*message*/, std::u16string_view /*userId*/) {}
  virtual void onDone(int32_t /*received*/) {}
  // The download ended early because it was cancelled; nothing was saved.
  virtual void onCancelled() {}
};

class DownloadCallBack : public CallBack {
 public:
  // The local path the record's file is saved to (known before the body
  // comes).  The shelf's windows know this slot as `onSaved`.
  virtual void onFileName(DownloadDTO& /*record*/, std::u16string_view /*path*/) {}
};

// One book file to fetch: its library record (a book, serial or series
// entry) and the callback (borrowed; may be null) that hears how it went.
class BookFileJob : public FW::RefCounted<BookFileJob> {
 public:
  static FW::RefPtr<BookFileJob> create(FW::RefPtr<BookDTO> record, DownloadCallBack* callback) {
    return FW::RefPtr<BookFileJob>::adopt(new BookFileJob(std::move(record), callback));
  }
  BookDTO* getRecord() const { return record_.get(); }
  DownloadCallBack* getCallBack() const { return callback_; }

 private:
  BookFileJob(FW::RefPtr<BookDTO> record, DownloadCallBack* callback)
      : record_(std::move(record)), callback_(callback) {}
  FW::RefPtr<BookDTO> record_;
  DownloadCallBack* callback_;
};

inline constexpr char16_t kPurchaseLookupFailed[] = u"구매정보 조회에 실패 하였습니다.";

// The book-file information service's answer.
struct BookFileInfo {
  std::u16string downloadUrl;
  int32_t errorNum = 0;
  std::u16string errorMessage;
  std::u16string userId;
};

// Asks the service at `url` for the file `booknum` of member `userNum`;
// true when it named an address and no error.  Stopping `stop` ends the
// request at once (a failure with the client's cancel number).
bool requestBookFileInfo(std::u16string_view userNum, std::u16string_view url, std::u16string_view booknum,
                         BookFileInfo& info, std::stop_token stop = {});

// The name a finished download of `path` keeps until its row lists it.
std::u16string unlistedPath(std::u16string_view path);
// When `listed`, the unlisted file takes the book's name (replacing an
// earlier file), else it is removed.  The naming's failure (a folder that
// refuses it, a full disk): the unlisted file is removed then too, as a
// download that did not finish.
std::error_code settleUnlistedFile(std::u16string_view path, bool listed);

class BookFileDownload {
 public:
  // Where a finished file goes: under the book's name at once, or under its
  // `unlistedPath` for a caller that names it once its row is written.
  enum class Saving { UnderItsName, UntilListed };

  // `stop` is the owner's: stopped, the request or transfer running ends at
  // once and the callback hears a cancel.
  explicit BookFileDownload(std::u16string folder, std::stop_token stop = {}, Saving saving = Saving::UnderItsName)
      : folder_(std::move(folder)), stop_(std::move(stop)), saving_(saving) {}

  // Fetches the job's file; the outcome goes to the job's callback, which
  // hears the book's own name in `onFileName` whatever the saving.
  void run(const BookFileJob& job);
  // Saves the file at `url` to `path`; true when saved or declined at onStart.
  bool downloadFile(std::u16string_view url, std::u16string_view path, CallBack* callback);

  // The local path of a record's file; empty when its numbers or file type
  // cannot name a file.
  std::u16string localPath(const DownloadDTO& record) const;

 private:
  std::u16string folder_;
  std::stop_token stop_;
  Saving saving_;
};

}  // namespace shelf
