// `VantiroShelf`: the root of the shelf's data side.  The shelf's main
// window makes one at start-up and hands it to every window, dialog and
// worker that needs the library: it owns the user's settings, the library
// facade, the signed-in `User`, the cover-image queue and (in the shelf, not
// in the reader's library module) the book-file queue.  Making it creates the
// shelf's data folders and the default bookshelf "기본책장".
//
// Getters and setters are called on the window thread; the queues run their
// own workers, which the data object stops and joins when it goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/ref_count.h"
#include "db/shelvane.h"
#include "db/vantiro_registry.h"
#include "shelf/book_file_download.h"
#include "shelf/shelf_queues.h"
#include "shelf/user.h"

namespace shelf {

inline constexpr char16_t kDefaultBookshelfName[] = u"기본책장";

class VantiroShelf : public FW::RefCounted<VantiroShelf> {
 public:
  // `withBookFileQueue`: the shelf's build; the reader's library module
  // makes its data object without one.
  static FW::RefPtr<VantiroShelf> create(bool withBookFileQueue = true) {
    return FW::RefPtr<VantiroShelf>::adopt(new VantiroShelf(withBookFileQueue));
  }
  ~VantiroShelf() override;

  // <application data>/Vantiro/VantiroShelf/BookImg and …/temp, worked out
  // once per process (safe from any thread); nothing is created.
  static const std::u16string& getImageFolder();
  static const std::u16string& getTempFolder();
  // The id of the bookshelf "기본책장", 0 until a data object has found it.
  static std::atomic<int32_t> defaultBookshelfId;

  VantiroRegistry* getRegistry() const { return registry_.get(); }
  Shelvane* getLibrary() const { return library_.get(); }
  FW::RefPtr<Shelvane> getLibraryRef() const { return library_; }
  void setUser(FW::RefPtr<User> user);
  // The signed-in member, or null before a log-in.
  FW::RefPtr<User> getUser() const;

  void addCoverImageJob(std::u16string_view number) { coverQueue_.addId(number); }
  void addCoverImageJobs(const std::vector<std::u16string>& numbers) { coverQueue_.addIds(numbers); }
  // False when refused, or in a build without the book-file queue.
  bool addBookFileJob(FW::RefPtr<BookFileJob> job);
  // Finds the bookshelf "기본책장" (making it when there is none) unless its
  // id is known: done at construction, and again by a window that could not
  // read the shelves then (another program held them) once it can.
  void ensureDefaultBookshelf();
  // For a merge off the window's thread: the default shelf's id, found as
  // ensureDefaultBookshelf does while another program holds the shelves,
  // in short tries for as long as a writer waits (writeWaitingOutHolds) or
  // until `stopped()`.  0 when it could not be found: the books merged
  // onto shelf 0 then go to the default shelf at the next read of the
  // shelves (see Shelvane::putBooksOnNoShelfOn).
  int32_t defaultBookshelfIdWaitingOutHolds(const std::function<bool()>& stopped);

 private:
  explicit VantiroShelf(bool withBookFileQueue);

  FW::RefPtr<VantiroRegistry> registry_;
  FW::RefPtr<Shelvane> library_;
  mutable std::mutex userMutex_;
  FW::RefPtr<User> user_;
  // Declared last, so their workers are stopped and joined before the
  // library and the settings they use are released.
  BookImageQueue coverQueue_;
  std::unique_ptr<BookFileQueue> bookFileQueue_;
};

}  // namespace shelf
