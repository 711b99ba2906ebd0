// Note writes killed at every write statement: a child process runs a fixed
// sequence of note writes (a note added, its memo changed, three notes added
// at once, a position moved) and kills itself just before its n-th write
// statement, one round per n on a fresh library, until a round runs to its
// end.  After each kill the library holds exactly what the writes that
// returned had written, never part of the one that was cut.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "db/readinfo.h"
#include "db_test_support.h"
#include "testing/child_process.h"
#include "testing/kill_at_sqlite_write.h"

namespace {

constexpr int kSteps = 12;

FW::RefPtr<ReadInfoDTO> note(int32_t infoType, int32_t position, const std::u16string& memo) {
  auto record = ReadInfoDTO::create();
  record->setDownloadId(1);
  record->setBookNum(u"100000001");
  record->setSplitNum(u"01");
  record->setFileType(u"0");
  record->setInfoType(infoType);
  record->setMarkPosition(position);
  record->setMemo(memo);
  return record;
}

std::u16string memoOf(int step, char16_t part) { return u"메모 " + lumeno::utf8ToUtf16(std::to_string(step)) + part; }

// Step `step` of the sequence; true when its write returned success.
bool runStep(ReadInfoDAO& dao, int step, FW::RefPtr<ReadInfoDTO>& lastNote, FW::RefPtr<ReadInfoDTO>& place) {
  switch (step % 4) {
    case 0:
      lastNote = note(ReadInfoDTO::kBookmark, step, memoOf(step, u'a'));
      return dao.insertReadInfo(lastNote.get(), library_files::ChangeOrder::now());
    case 1:
      lastNote->setMemo(memoOf(step, u'a'));
      return dao.updateReadInfo(lastNote.get());
    case 2:
      return dao.insertReadInfoList(DTOList<ReadInfoDTO>{note(ReadInfoDTO::kBookmark, step, memoOf(step, u'a')),
                                                         note(ReadInfoDTO::kBookmark, step, memoOf(step, u'b')),
                                                         note(ReadInfoDTO::kBookmark, step, memoOf(step, u'c'))});
    default:
      if (!place) {
        place = note(ReadInfoDTO::kPosition, step, u"");
        return dao.insertReadInfo(place.get(), library_files::ChangeOrder::now());
      }
      place->setMarkPosition(step);
      return dao.updatePosition(place.get(), library_files::ChangeOrder::now());
  }
}

// The library's notes (memo to position) and its place after the first
// `steps` steps, as the steps themselves say.
struct Expected {
  std::multimap<std::u16string, int32_t> notes;
  int32_t place = -1;
};

Expected expectedAfter(int steps) {
  Expected expected;
  std::u16string lastMemo;
  int32_t lastPosition = 0;
  for (int step = 0; step < steps; ++step) {
    switch (step % 4) {
      case 0:
        lastMemo = memoOf(step, u'a');
        lastPosition = step;
        expected.notes.emplace(lastMemo, lastPosition);
        break;
      case 1:
        expected.notes.erase(expected.notes.find(lastMemo));
        lastMemo = memoOf(step, u'a');
        expected.notes.emplace(lastMemo, lastPosition);
        break;
      case 2:
        for (char16_t part : {u'a', u'b', u'c'}) expected.notes.emplace(memoOf(step, part), step);
        break;
      default:
        expected.place = step;
    }
  }
  return expected;
}

Expected readLibrary(const std::u16string& path) {
  Expected found;
  auto dao = ReadInfoDAO::create(path);
  if (auto all = dao->selectByBookFile(u"100000001", u"01", u"0")) {
    for (const auto& record : *all) {
      if (record->getInfoType() == ReadInfoDTO::kPosition) {
        EXPECT_EQ(found.place, -1) << "one place per book";
        found.place = record->getMarkPosition();
      } else {
        found.notes.emplace(record->getMemo(), record->getMarkPosition());
      }
    }
  }
  return found;
}

TEST(NoteKillTest, AKillAtAnyWriteKeepsEveryNoteWrittenAndNothingOfTheCutOne) {
  lumeno::testing::TemporaryHome home;  // a private lock folder for the named mutex
  int killPoints = 0;
  for (long writes = 1;; ++writes) {
    ASSERT_LT(writes, 200) << "the steps never ran to their end";
    lumeno::testing::ScratchFolder scratch;
    const auto path = dbtest::databasePath(scratch, u"readinfo.db");
    ReadInfoDAO::create(path);  // the schema exists before the first kill point
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = lumeno::testing::inChild([&] {
      close(done[0]);
      auto dao = ReadInfoDAO::create(path);
      FW::RefPtr<ReadInfoDTO> lastNote, place;
      lumeno::testing::sqliteWritesBeforeKill = writes;
      for (int step = 0; step < kSteps; ++step) {
        if (!runStep(*dao, step, lastNote, place)) return 1;
        const char one = 1;
        if (write(done[1], &one, 1) != 1) return 2;
      }
      return 0;
    });
    close(done[1]);
    int stepsDone = 0;
    for (char one = 0; read(done[0], &one, 1) == 1;) ++stepsDone;
    close(done[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;

    const Expected expected = expectedAfter(stepsDone);
    const Expected found = readLibrary(path);
    EXPECT_EQ(found.notes, expected.notes) << "killed at write " << writes << " after " << stepsDone << " steps";
    EXPECT_EQ(found.place, expected.place) << "killed at write " << writes << " after " << stepsDone << " steps";
    if (!killed) {
      EXPECT_EQ(stepsDone, kSteps);
      break;
    }
    ++killPoints;
  }
  EXPECT_GE(killPoints, kSteps) << "every step writes at least once";
  RecordProperty("kill_points", killPoints);
  std::cout << "kill points tried: " << killPoints << "\n";
}

}  // namespace
