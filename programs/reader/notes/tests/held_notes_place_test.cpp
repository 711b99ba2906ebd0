// A book opened while another program (a real sqlite3 process) holds the
// notes file so that nobody reads it: the place stored before cannot be
// read, so the book shows its first page and the person is told; the places
// saved meanwhile are not written over the stored one, which the book finds
// again once the file frees.  The open's question waits for the stored
// place and offers it once the file frees; until the person answers it
// stays the place.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "library_player_test.h"
#include "reader/save_failure_messages.h"
#include "sample_books/sample_epub.h"
#include "testing/held_sqlite_file.h"

namespace Qorin {
namespace {

using lumeno::testing::HeldSqliteFile;

class HeldNotesPlaceTest : public LibraryPlayerTest {
 protected:
  std::filesystem::path Book() {
    const std::filesystem::path path = LibraryBookPath("100000001001.bpub");
    if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << lumeno::samples::makeSampleEpub();
    return path;
  }

  static std::filesystem::path NotesFile() {
    return lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile));
  }

  // The place rows of the notes file, read past the library module.
  static int32_t PlaceRows() {
    auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
    if (!file->open()) return -1;
    const int32_t rows =
        file->compileStatement(u"select count(*) from readinfo where info_type = 0")->simpleQueryForLong();
    file->close();
    return rows;
  }

  int32_t ReopenedPage() {
    auto player = Open(Book());
    EXPECT_TRUE(player->GoTo(kGoLastRead, 0, u""));
    const int32_t shown = player->GetShownPage();
    player->CloseBook();
    return shown;
  }
};

TEST_F(HeldNotesPlaceTest, APlaceThatCouldNotBeReadAtTheOpenIsToldAndNotReplacedByThePlacesSavedMeanwhile) {
  struct Case {
    const char* name;
    bool moves;       // the person turns a page while the file is held
    bool freedFirst;  // the file frees before the close (the place reads then)
  };
  const Case cases[] = {
      {"a turn and the close while the file is held", true, false},
      {"the file freed before the close, the person still on the first page", false, true},
      {"a turn, then the file freed before the close", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    int32_t stored = 0;
    {
      auto player = Open(Book());
      ASSERT_TRUE(player->GoTo(kGoPageIndex, 4, u""));
      stored = player->GetShownPage();
      player->SaveReadPosition();
      player->CloseBook();
    }
    ASSERT_GT(stored, 1);
    ASSERT_TRUE(messages.empty());
    // The library stays open in the program meanwhile (another book's window
    // holds it), so the open below reads the place without opening the files.
    const std::unique_ptr<Shelvane_Tag, void (*)(Shelvane_Tag*)> library(newTable(),
                                                                         [](Shelvane_Tag* t) { t->release(t); });
    ASSERT_NE(library, nullptr);
    {
      HeldSqliteFile holder(NotesFile(), HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      auto player = Open(Book());
      ASSERT_TRUE(player->GoTo(kGoLastRead, 0, u""));
      EXPECT_EQ(player->GetShownPage(), 0);
      EXPECT_EQ(messages, std::vector<int32_t>{kMessageLastReadPlaceUnread});
      if (c.moves) {
        ASSERT_TRUE(player->GoTo(kGoPageIndex, 1, u""));
        ASSERT_NE(player->GetShownPage(), stored);
        player->SaveReadPosition();
      }
      if (c.freedFirst) holder.release();
      player->SaveReadPosition();  // as the window's close saves it
      player->CloseBook();
      EXPECT_EQ(messages, std::vector<int32_t>{kMessageLastReadPlaceUnread}) << "told once, the saves not at all";
    }
    // A place kept for the file would be written by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(PlaceRows(), 1);
    EXPECT_EQ(ReopenedPage(), stored);
    EXPECT_EQ(messages, std::vector<int32_t>{kMessageLastReadPlaceUnread});
  }
}

// The stored place read once the file frees is offered: taken, the book
// goes there; declined, the page the person reached is the place.  A close
// while the question still waits for the file ends the wait at once, and
// the stored place stays.  A file that turns out to hold no place of the
// book asks nothing, and the page reached is saved.
TEST_F(HeldNotesPlaceTest, TheStoredPlaceIsOfferedOnceTheFileFreesAndKeptUntilTheAnswer) {
  enum class Answer { Take, Decline, CloseWhileHeld, NoneStored };
  struct Case {
    const char* name;
    Answer answer;
  };
  const Case cases[] = {
      {"taken", Answer::Take},
      {"declined", Answer::Decline},
      {"closed while the file is still held", Answer::CloseWhileHeld},
      {"no place was stored", Answer::NoneStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t stored = 0;
    std::filesystem::remove(NotesFile());  // each case starts with a library of its own
    if (c.answer != Answer::NoneStored) {
      auto player = Open(Book());
      ASSERT_TRUE(player->GoTo(kGoPageIndex, 4, u""));
      stored = player->GetShownPage();
      player->SaveReadPosition();
      player->CloseBook();
    }
    const std::unique_ptr<Shelvane_Tag, void (*)(Shelvane_Tag*)> library(newTable(),
                                                                         [](Shelvane_Tag* t) { t->release(t); });
    int32_t reached = 0;
    {
      HeldSqliteFile holder(NotesFile(), HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      auto player = Open(Book());
      ASSERT_TRUE(player->GoTo(kGoLastRead, 0, u""));
      ASSERT_EQ(player->GetShownPage(), 0);
      ASSERT_TRUE(player->GoTo(kGoPageIndex, 1, u""));
      reached = player->GetShownPage();
      player->SaveReadPosition();
      // Asked off the window's thread, as the reader's host asks it.
      std::future<bool> question = std::async(std::launch::async, player->ServerReadPageQuestion());
      if (c.answer == Answer::CloseWhileHeld) {
        player->SaveReadPosition();
        player->CloseBook();
        player.reset();
        EXPECT_FALSE(question.get()) << "the question ends with the book";
      } else if (c.answer == Answer::NoneStored) {
        holder.release();
        EXPECT_FALSE(question.get()) << "nothing to offer";
        player->SaveReadPosition();
        player->CloseBook();
      } else {
        holder.release();
        ASSERT_TRUE(question.get());
        ASSERT_TRUE(player->ServerReadPageDiffers());
        EXPECT_TRUE(player->OffersStoredPlace());
        // Saves while the question is up keep the stored place.
        player->SaveReadPosition();
        EXPECT_EQ(PlaceRows(), 1);
        if (c.answer == Answer::Take) {
          player->SaveServerReadPage();
          ASSERT_TRUE(player->GoTo(kGoLastRead, 0, u""));
          EXPECT_EQ(player->GetShownPage(), stored);
        } else {
          player->SaveReadPosition();  // as the window saves before it declines
          player->DeclineServerReadPage();
        }
        player->SaveReadPosition();
        player->CloseBook();
      }
    }
    EXPECT_EQ(PlaceRows(), 1);
    const bool reachedStands = c.answer == Answer::Decline || c.answer == Answer::NoneStored;
    EXPECT_EQ(ReopenedPage(), reachedStands ? reached : stored);
  }
}

}  // namespace
}  // namespace Qorin
