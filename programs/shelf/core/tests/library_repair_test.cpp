// Repairs of the library off the window's thread: each waits for another
// program's hold for as long as it lasts, and one the library refuses comes
// back as its cause, nothing changed.  Books on no shelf are put on the
// default shelf; a shelf's delete that a kill cut between its books' rows
// and the shelf's row is finished, or kept for a later start when refused.
#include "shelfapp/library_repair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "db/bookshelf_delete_record.h"
#include "db/library_files.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "shelf/book_shelf.h"
#include "shelf/vantiro_shelf.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"

namespace lumeno::shelfapp {
namespace {

namespace fs = std::filesystem;

// What a repair answered, taken on the test's thread.
struct Answers {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::pair<int32_t, SQLiteFailure>> given;

  LibraryRepair::Poster poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex);
      task();
      arrived.notify_all();
    };
  }
  LibraryRepair::Done done() {
    return [this](int32_t repaired, SQLiteFailure cause) { given.emplace_back(repaired, cause); };
  }
  std::pair<int32_t, SQLiteFailure> first() {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] { return !given.empty(); });
    return given.front();
  }
};

// Makes the library file refuse the repair's write, as a damaged or
// foreign library would: `trigger` raises an abort.
void refuseWrites(const fs::path& file, std::u16string_view trigger) {
  const FW::RefPtr<SQLiteDatabase> db = SQLiteDatabase::create(fromNativePath(file));
  ASSERT_TRUE(db->open());
  ASSERT_TRUE(db->execSQL(std::u16string(trigger)));
  db->close();
}

// Runs `repair` with `file` held by another program as `hold` says (not at
// all when none) for longer than every writer's wait: nothing is answered
// while it is held, and `whileHeld` checks what still stands.  Then the
// repair's first answer.
std::pair<int32_t, SQLiteFailure> repairAroundHold(
    const fs::path& file, std::optional<testing::HeldSqliteFile::Hold> hold, LibraryRepair::Repair repair,
    const std::function<void()>& whileHeld = [] {}) {
  std::optional<testing::HeldSqliteFile> holder;
  if (hold) {
    holder.emplace(file, *hold);
    EXPECT_TRUE(holder->held());
  }
  Answers answers;
  LibraryRepair mend(answers.poster(), answers.done());
  mend.start(std::move(repair));
  if (holder) {
    std::this_thread::sleep_for(std::chrono::milliseconds(SQLiteDatabase::kBusyTimeoutMs + 500));
    {
      std::lock_guard lock(answers.mutex);
      EXPECT_TRUE(answers.given.empty()) << "answered while the file was held";
    }
    whileHeld();
    holder.reset();
  }
  return answers.first();
}

TEST(BooksOnNoShelfMend, MovesOnceTheFileFreesOrTellsWhyNot) {
  using lumeno::testing::HeldSqliteFile;
  const struct Case {
    const char* name;
    std::optional<HeldSqliteFile::Hold> hold;  // of download.db while the mend starts
    bool refused;                              // the library refuses the move
  } cases[] = {
      {"a free library", std::nullopt, false},
      {"the books read by another program", HeldSqliteFile::Hold::Read, false},
      {"the books held by another program", HeldSqliteFile::Hold::Exclusive, false},
      {"a move the library refuses", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const lumeno::testing::TemporaryHome home;
    shelf::VantiroShelf::defaultBookshelfId = 0;
    FW::RefPtr<shelf::VantiroShelf> data = shelf::VantiroShelf::create(false);
    const int32_t defaultShelf = shelf::VantiroShelf::defaultBookshelfId;
    ASSERT_GT(defaultShelf, 0);
    shelf::BookShelf merge(data->getLibraryRef());
    for (const char16_t* number : {u"330000001", u"330000002", u"330000003"}) {
      auto row = OrderDTO::create();
      row->setBookNum(number);
      row->setSplitNum(u"01");
      row->setFileType(u"0");
      row->setTitle(u"책");
      row->setServiceType(u"buy");
      ASSERT_FALSE(merge.addBook(u"1000001", *row, number[8] == u'1' ? defaultShelf : 0).empty());
    }
    Shelvane& library = *data->getLibrary();
    ASSERT_EQ(library.getBookCount(defaultShelf, true), 1);
    const std::filesystem::path books = toNativePath(library_files::libraryFile(library_files::kDownloadFile));
    if (c.refused)
      refuseWrites(books, u"create trigger refused before update on book begin select raise(abort, 'no'); end");
    const auto [moved, cause] = repairAroundHold(books, c.hold, [library = data->getLibraryRef(), defaultShelf] {
      return library->putBooksOnNoShelfOn(defaultShelf);
    });
    if (c.refused) {
      EXPECT_EQ(moved, 0);
      EXPECT_EQ(cause, SQLiteFailure::Other);
      EXPECT_EQ(library.getBookCount(defaultShelf, true), 1);
    } else {
      EXPECT_EQ(moved, 2);
      EXPECT_EQ(cause, SQLiteFailure::None);
      EXPECT_EQ(library.getBookCount(defaultShelf, true), 3);
    }
  }
}

TEST(BookshelfDeleteFinish, FinishesOnceTheFileFreesOrTellsWhyNot) {
  using lumeno::testing::HeldSqliteFile;
  const struct Case {
    const char* name;
    std::optional<HeldSqliteFile::Hold> hold;  // of bookshelf.db while the finish starts
    bool refused;                              // the library refuses the shelf's delete
  } cases[] = {
      {"a free library", std::nullopt, false},
      {"the shelves held by another program", HeldSqliteFile::Hold::Exclusive, false},
      {"a delete the library refuses", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const lumeno::testing::TemporaryHome home;
    const fs::path books = home.path() / "books";
    fs::create_directories(books);
    VantiroRegistry::create()->setBookFolder(fromNativePath(books));
    const FW::RefPtr<Shelvane> library = Shelvane::create();
    auto shelf = BookshelfDTO::create();
    shelf->setName(u"지울 책장");
    ASSERT_TRUE(library->insertBookshelf(shelf.get()));
    // As a kill between the two commits leaves it: the shelf stands empty,
    // its book's file lies on disk with no row, the record names it.
    const fs::path file = books / "B00000001001.bpub";
    lumeno::testing::writeFile(file, "book");
    ASSERT_TRUE(library_files::writeBookshelfDeleteRecord({shelf->getId(), shelf->getName(), {}, {file}}));
    const fs::path shelves = toNativePath(library_files::libraryFile(library_files::kBookshelfFile));
    if (c.refused)
      refuseWrites(shelves, u"create trigger refused before delete on bookshelf begin select raise(abort, 'no'); end");
    const auto [finished, cause] = repairAroundHold(
        shelves, c.hold, [library] { return library->finishInterruptedBookshelfDeletes(); },
        [] { EXPECT_EQ(library_files::leftBookshelfDeletes().records.size(), 1u) << "the delete waits for the hold"; });
    if (c.refused) {
      EXPECT_EQ(finished, 0);
      EXPECT_EQ(cause, SQLiteFailure::Other);
      EXPECT_TRUE(library->selectBookshelfById(shelf->getId()));
      EXPECT_EQ(library_files::leftBookshelfDeletes().records.size(), 1u) << "the delete is left for a later start";
    } else {
      EXPECT_EQ(finished, 1);
      EXPECT_EQ(cause, SQLiteFailure::None);
      EXPECT_FALSE(library->selectBookshelfById(shelf->getId()));
      EXPECT_FALSE(fs::exists(file));
      EXPECT_TRUE(library_files::leftBookshelfDeletes().records.empty());
    }
  }
}

}  // namespace
}  // namespace lumeno::shelfapp
