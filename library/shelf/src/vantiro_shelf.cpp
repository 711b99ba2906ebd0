// The shelf's data object: data folders, settings, library, user and queues.
#include "shelf/vantiro_shelf.h"

#include <system_error>

#include "db/library_files.h"
#include "db/write_waiting_out_holds.h"
#include "platform/paths.h"

namespace shelf {
namespace {

std::u16string dataFolder(std::u16string_view name) {
  return lumeno::fromNativePath(library_files::libraryFolder()) + u"/" + std::u16string(name);
}

}  // namespace

std::atomic<int32_t> VantiroShelf::defaultBookshelfId{0};

const std::u16string& VantiroShelf::getImageFolder() {
  static const std::u16string folder = dataFolder(u"BookImg");
  return folder;
}

const std::u16string& VantiroShelf::getTempFolder() {
  static const std::u16string folder = dataFolder(u"temp");
  return folder;
}

VantiroShelf::VantiroShelf(bool withBookFileQueue) {
  // Folders that cannot be made are not reported: covers and temporary
  // files then fail one by one, and the library reports what it cannot open.
  library_files::makeLibraryFolder();
  std::error_code error;
  std::filesystem::create_directory(lumeno::toNativePath(getImageFolder()), error);
  std::filesystem::create_directory(lumeno::toNativePath(getTempFolder()), error);
  coverQueue_.setFolder(getImageFolder());
  // The library first: finding its list damaged clears the migration flag
  // the settings are then read with.
  library_ = Shelvane::create();
  registry_ = VantiroRegistry::create();
  if (withBookFileQueue) {
    bookFileQueue_ = std::make_unique<BookFileQueue>();
    bookFileQueue_->setFolder(registry_->getBookFolder());
  }
  // Shelves lost with a damaged file (the default one among them, perhaps)
  // leave their books on the default shelf.
  const bool shelvesMadeAnew = library_->bookshelvesMadeAnew();
  if (shelvesMadeAnew) defaultBookshelfId.store(0);
  ensureDefaultBookshelf();
  if (shelvesMadeAnew) library_->moveBooksOffLostBookshelves(defaultBookshelfId.load());
}

VantiroShelf::~VantiroShelf() {
  if (bookFileQueue_) bookFileQueue_->stop();
  coverQueue_.stop();
}

void VantiroShelf::ensureDefaultBookshelf() {
  if (defaultBookshelfId.load() != 0) return;
  auto shelf = library_->selectBookshelfByName(kDefaultBookshelfName);
  if (!shelf) {
    shelf = BookshelfDTO::create();
    shelf->setName(kDefaultBookshelfName);
    shelf->setSort(1);
    if (!library_->insertBookshelf(shelf.get())) return;
  }
  if (shelf->getId() > 0) defaultBookshelfId.store(shelf->getId());
}

int32_t VantiroShelf::defaultBookshelfIdWaitingOutHolds(const std::function<bool()>& stopped) {
  writeWaitingOutHolds(
      [this] {
        ensureDefaultBookshelf();
        return defaultBookshelfId.load() != 0;
      },
      stopped);
  return defaultBookshelfId.load();
}

void VantiroShelf::setUser(FW::RefPtr<User> user) {
  std::lock_guard lock(userMutex_);
  user_ = std::move(user);
}

FW::RefPtr<User> VantiroShelf::getUser() const {
  std::lock_guard lock(userMutex_);
  return user_;
}

bool VantiroShelf::addBookFileJob(FW::RefPtr<BookFileJob> job) {
  return bookFileQueue_ && bookFileQueue_->addJob(std::move(job));
}

}  // namespace shelf
