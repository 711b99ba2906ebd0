// The reader (through the entry table) and the shelf (through the library
// facade) adding notes to one library at the same moment, each in its own
// process: every note of both lands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "db/shelvane.h"
#include "db/vantiro_registry.h"
#include "shelvane/shelvane.h"
#include "testing/child_process.h"
#include "testing/scratch.h"

namespace {

constexpr int kNotesPerProcess = 100;
constexpr char16_t kBook[] = u"123456789";
constexpr char16_t kSplit[] = u"001";
constexpr char16_t kType[] = u"A";

using lumeno::testing::exitStatus;
using lumeno::testing::inChild;

TEST(TwoProcesses, ReaderAndShelfAddingNotesAtOnceLoseNone) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);  // the library alone is looked at
  Shelvane::create();                                 // the files exist before the race starts

  const pid_t reader = inChild([] {
    Shelvane_Tag* table = Shelvane_new();
    if (!table) return 100;
    int failures = 0;
    for (int i = 0; i < kNotesPerProcess; ++i) {
      ShelvaneReadInfo note{};
      note.info_type = 1;
      note.mark_position = i;
      note.mark_string[0] = u'책';
      if (table->addReadInfo(table, kBook, kSplit, kType, &note) != 1) ++failures;
    }
    table->release(table);
    return std::min(failures, 99);
  });
  const pid_t shelf = inChild([] {
    auto library = Shelvane::create();
    int failures = 0;
    for (int i = 0; i < kNotesPerProcess; ++i) {
      auto note = ReadInfoDTO::create();
      note->setBookNum(kBook);
      note->setSplitNum(kSplit);
      note->setFileType(kType);
      note->setInfoType(ReadInfoDTO::kHighlight);
      note->setMarkPosition(10000 + 10 * i);
      note->setMarkPositionEnd(10000 + 10 * i + 5);
      if (!library->insertReadInfo(note.get(), library_files::ChangeOrder::now()) || note->getId() <= 0) ++failures;
    }
    return std::min(failures, 99);
  });
  EXPECT_EQ(exitStatus(reader), 0) << "notes the reader could not add";
  EXPECT_EQ(exitStatus(shelf), 0) << "notes the shelf could not add";

  auto notes = Shelvane::create()->selectReadInfoByBookFile(kBook, kSplit, kType);
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->size(), size_t{2 * kNotesPerProcess});
}

}  // namespace
