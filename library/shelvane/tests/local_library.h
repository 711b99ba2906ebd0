// What the tests of the library on its own share: its notes file and the
// file of changes kept for it, the records they save and a count of rows
// read past the library module, a fixture with a fresh library in a
// temporary HOME, synchronisation off, and the module table over it; and
// for tests whose other side is a program of its own (this test program
// run again with one disabled test), the signal files they meet through.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "shelvane/shelvane.h"
#include "testing/child_process.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace shelvane_tests {

inline std::filesystem::path notesFile() {
  return lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile));
}

inline std::filesystem::path keptChangesFile() {
  return lumeno::toNativePath(library_files::libraryFile(library_files::kWaitingNotesFile));
}

// How many kept files were set aside beside it.
inline size_t SetAsideKeptFiles() {
  const std::string prefix = keptChangesFile().filename().string() + ".damaged-";
  size_t found = 0;
  for (const auto& entry : std::filesystem::directory_iterator(keptChangesFile().parent_path()))
    if (entry.path().filename().string().starts_with(prefix)) ++found;
  return found;
}

inline constexpr char16_t kSplit[] = u"001";
inline constexpr char16_t kType[] = u"A";
inline constexpr char16_t kChapter[] = u"OEBPS/ch01.xhtml";

template <size_t N>
void setText(char16_t (&field)[N], std::u16string_view text) {
  std::fill(field, field + N, u'\0');
  std::copy(text.begin(), text.begin() + std::min(text.size(), N - 1), field);
}

inline ShelvaneReadInfo note(int32_t type, int32_t start, int32_t end, std::u16string_view memo = u"") {
  ShelvaneReadInfo record{};
  record.info_type = type;
  record.mark_time = 1700000000;
  setText(record.content, kChapter);
  record.mark_position = start;
  record.mark_position_end = end;
  setText(record.memo, memo);
  return record;
}

inline ShelvaneReadInfo place(int32_t offset, int64_t time) {
  ShelvaneReadInfo record = note(0, offset, 0);
  record.mark_time = time;
  return record;
}

// One value read from the notes file past the library module; -1 while
// it cannot be read.
inline int32_t NoteRows(const std::u16string& where) {
  auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
  if (!file->open()) return -1;
  SQLiteStatement* statement = file->compileStatement(u"select count(*) from readinfo where " + where);
  const int32_t count = statement->simpleQueryForLong();
  const bool read = statement->isPrepared() && statement->getLastCode() == 100;  // SQLITE_ROW
  statement->close();
  file->close();
  return read ? count : -1;
}

inline void pause20ms() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

inline size_t threadCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Waits until the library's writer of kept changes, started after
// `threadsBefore` was counted, has ended.  Released, it ends by itself once
// nothing waits, and may still be reading where the library lies (the HOME
// it was started under) after its last write: the test's home must outlive
// it, and a kept file the test writes meanwhile may be read half written.
inline void waitForTheWriterToEnd(size_t threadsBefore) {
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return threadCount() <= threadsBefore; }, pause20ms));
}

inline void releaseAndWaitForTheWriter(Shelvane_Tag* table, size_t threadsBefore) {
  table->release(table);
  waitForTheWriterToEnd(threadsBefore);
}

// A signal file in the library's parent folder, which both sides see.
inline std::filesystem::path Signal(const char* name) { return library_files::libraryFolder().parent_path() / name; }

// Gives the signal with its text: written beside and renamed into place, so
// the other side, which waits for the name, never reads it half written.
inline void GiveSignal(const char* name, std::string_view text = {}) {
  const std::filesystem::path signal = Signal(name);
  const std::filesystem::path written = signal.string() + ".new";
  lumeno::testing::writeFile(written, text);
  std::filesystem::rename(written, signal);
}

inline bool AwaitSignal(const char* name) {
  return lumeno::testing::waitForState([&] { return std::filesystem::exists(Signal(name)); },
                                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
}

// Runs this test program again as a program of its own, with only the
// disabled test `test` ("Suite.DISABLED_Name"); its process id.
inline pid_t RunProgram(const std::string& test) {
  const std::string filter = "--gtest_filter=" + test;
  return lumeno::testing::inChild([&] {
    execl("/proc/self/exe", "test_program", filter.c_str(), "--gtest_also_run_disabled_tests",
          static_cast<char*>(nullptr));
    return 127;
  });
}

class LocalLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    VantiroRegistry::create()->setUserInfoSync(false);  // the library alone is looked at
    table = Shelvane_new();
    ASSERT_NE(table, nullptr);
  }
  void TearDown() override { table->release(table); }

  lumeno::testing::TemporaryHome home;
  Shelvane_Tag* table = nullptr;
};

}  // namespace shelvane_tests
