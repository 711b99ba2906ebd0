// shelf-sync-demo: the shelf services end to end against the store
// simulator.  It starts the simulator (over HTTPS, on a free port) and a
// temporary home, signs a member in, merges the member's store library into
// a fresh local library, downloads one book file and its cover with a
// progress line, and prints the trace of the download's callbacks.
//
//   shelf-sync-demo [--member ID] [--password PASSWORD] [--book BOOK_NUM]
//
// Defaults: the simulator's member "reader" and the first book file the
// merge hands back for fetching.  Exit status 0 when the book and its cover
// were saved, 1 otherwise, 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shelf/book_file_download.h"
#include "shelf/book_shelf.h"
#include "shelf/library_merge.h"
#include "shelf/order_list.h"
#include "shelf/shelf_queues.h"
#include "shelf/shelf_time.h"
#include "shelf/store_login.h"
#include "shelf/vantiro_shelf.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace {

using lumeno::utf16ToUtf8;

// Shows progress on one line and keeps the other reports as the trace.
class TracingCallBack : public shelf::DownloadCallBack {
 public:
  bool onStart(int32_t total) override {
    total_ = total;
    trace_ += "  onStart(" + std::to_string(total) + ")\n";
    return true;
  }
  bool onProgress(int32_t received) override {
    ++progressCalls_;
    std::printf("\r  받는 중 %d / %d bytes", received, total_);
    std::fflush(stdout);
    return true;
  }
  void onError(int32_t code, std::u16string_view message, std::u16string_view userId) override {
    trace_ +=
        "  onError(" + std::to_string(code) + ", \"" + utf16ToUtf8(message) + "\", \"" + utf16ToUtf8(userId) + "\")\n";
  }
  void onDone(int32_t received) override {
    std::printf("\r  받는 중 %d / %d bytes\n", received, total_);
    trace_ += "  onProgress x" + std::to_string(progressCalls_) + "\n  onDone(" + std::to_string(received) + ")\n";
    done_ = true;
  }
  void onCancelled() override { trace_ += "  onCancelled()\n"; }
  void onFileName(DownloadDTO& record, std::u16string_view path) override {
    record.setFileName(std::u16string(path));
    trace_ += "  onFileName(" + utf16ToUtf8(path) + ")\n";
  }
  const std::string& trace() const { return trace_; }
  bool done() const { return done_; }

 private:
  int32_t total_ = 0;
  int progressCalls_ = 0;
  std::string trace_;
  bool done_ = false;
};

int usage() {
  std::fprintf(stderr, "usage: shelf-sync-demo [--member ID] [--password PASSWORD] [--book BOOK_NUM]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string member = "reader", password = "reader-pass", wantedBook;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage();
    if (option == "--member")
      member = argv[++i];
    else if (option == "--password")
      password = argv[++i];
    else if (option == "--book")
      wantedBook = argv[++i];
    else
      return usage();
  }

  lumeno::testing::TemporaryHome home;
  lumeno::testing::StoreSimulatorOptions options;
  options.tls = true;
  lumeno::testing::StoreSimulatorProcess store(options);
  setenv("LUMENO_CA_FILE", store.certificateFile().c_str(), 1);
  for (const char16_t* name : {u"XmlHost", u"BookImageHost", u"SerialImageHost"}) {
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", name,
                               lumeno::RegistryValue::string(lumeno::utf8ToUtf16(store.host())));
  }
  std::printf("store simulator: %s\ntemporary home: %s\n", store.address().c_str(), home.path().c_str());

  auto shelf = shelf::VantiroShelf::create();
  auto user = shelf::requestLogin(lumeno::utf8ToUtf16(member), lumeno::utf8ToUtf16(password));
  if (!user) {
    std::printf("log-in refused for %s\n", member.c_str());
    return 1;
  }
  shelf->setUser(user);
  std::printf("signed in: %s (%s)%s\n", utf16ToUtf8(user->getName()).c_str(), utf16ToUtf8(user->getUserId()).c_str(),
              user->isAdult() ? ", adult" : "");

  shelf::BookShelf merge(shelf->getLibraryRef(), shelf::fetchSeriesBookList);
  auto fetch = shelf::mergeMemberLibrary(merge, *user, u"all", shelf::VantiroShelf::defaultBookshelfId);
  if (!fetch) {
    std::printf("the store gave no library list\n");
    return 1;
  }
  Shelvane& library = *shelf->getLibrary();
  std::printf("merged: %d shelf items, %zu files to fetch\n", library.getAllBookCount(), fetch->size());

  FW::RefPtr<BookDTO> book;
  for (const auto& entry : *fetch) {
    if (wantedBook.empty() ? !entry->getBookNum().empty() : utf16ToUtf8(entry->getBookNum()) == wantedBook) {
      book = entry;
      break;
    }
  }
  if (!book) {
    std::printf("no such book to fetch\n");
    return 1;
  }
  std::printf("downloading %s \"%s\" (order %s%s%s)\n", utf16ToUtf8(book->getBookNum()).c_str(),
              utf16ToUtf8(book->getTitle()).c_str(), utf16ToUtf8(shelf::formatLocalTime(book->getOrderTime())).c_str(),
              book->getExpireTime() > 0 ? ", expires " : "",
              utf16ToUtf8(shelf::formatLocalTime(book->getExpireTime())).c_str());
  const std::u16string bookFolder = lumeno::fromNativePath(home.path() / "books");
  std::filesystem::create_directories(home.path() / "books");
  TracingCallBack callback;
  shelf::BookFileDownload(bookFolder).run(*shelf::BookFileJob::create(book, &callback));
  std::printf("callback trace:\n%s", callback.trace().c_str());

  const bool cover = shelf::fetchCover(shelf::VantiroShelf::getImageFolder(), book->getBookNum());
  std::printf("cover: %s\n", cover ? (utf16ToUtf8(shelf::VantiroShelf::getImageFolder()) + "/" +
                                      utf16ToUtf8(book->getBookNum()) + ".jpg")
                                         .c_str()
                                   : "not saved");
  unsetenv("LUMENO_CA_FILE");
  return callback.done() && cover ? 0 : 1;
}
