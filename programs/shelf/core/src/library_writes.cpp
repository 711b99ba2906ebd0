// The library view's changes made off its thread; see library_writes.h.
#include "shelfapp/library_writes.h"

#include "db/write_waiting_out_holds.h"
#include "platform/text.h"

namespace lumeno::shelfapp {

// Makes the library view's changes on a worker and reports each through the poster. A change is
// written, then settled on the worker, then its done handler is posted; the handler is skipped
// once the object is gone, but settling is not. The functions at the end turn a failure's cause
// into words for the user.
LibraryWrites::LibraryWrites(Poster poster)
    : poster_(std::move(poster)), worker_([this](Job& job, std::stop_token stop) { make(job, stop); }) {}

LibraryWrites::~LibraryWrites() {
  *alive_ = false;
  worker_.stop();
}

void LibraryWrites::start(Change change, Done done, Settle settle) {
  ++running_;
  std::vector<Job> jobs;
  jobs.push_back(Job{std::move(change), std::move(done), std::make_unique<Settling>(std::move(settle))});
  // No two changes count as the same, so each one asked for is kept.
  worker_.add(std::move(jobs), [](const Job&, const Job&) { return false; });
}

// Runs the handler at most once. It is moved out and the member cleared before the call, since a
// moved-from function isn't sure to be empty.
void LibraryWrites::Settling::settle(bool made) {
  if (!settle_) return;
  const Settle once = std::move(settle_);
  settle_ = nullptr;
  once(made);
}

void LibraryWrites::make(Job& job, std::stop_token stop) {
  const bool made = writeWaitingOutHolds(job.change, [&] { return stop.stop_requested(); });
  const SQLiteFailure cause = made ? SQLiteFailure::None : lastSQLiteFailure();
  job.settling->settle(made);
  poster_([this, alive = alive_, done = std::move(job.done), made, cause] {
    // Checked before running_ is touched, as that member goes with the object. The count drops
    // first, so done sees it without this change.
    if (!*alive) return;
    --running_;
    done(made, cause);
  });
}

std::u16string LibraryWriteFailureText(std::u16string_view failed, SQLiteFailure cause,
                                       std::u16string_view itemsNotDone) {
  std::u16string text(failed);
  switch (cause) {
    case SQLiteFailure::Busy:
      text += u"\n다른 프로그램이 서재 파일을 쓰고 있습니다.\n잠시 뒤 다시 시도해 주세요.";
      break;
    case SQLiteFailure::FullDisk:
      text += u"\n디스크의 남은 공간을 확인해 주세요.";
      break;
    case SQLiteFailure::NotWritable:
      text += u"\n서재 폴더에 쓸 수 없습니다.\n읽기 전용 디스크인지, 쓰기 권한을 확인해 주세요.";
      break;
    case SQLiteFailure::Damaged:
      text += u"\n서재 파일이 손상되었습니다.\n프로그램을 다시 시작해 주세요.";
      break;
    case SQLiteFailure::Other:
      text += u"\n디스크에 쓰는 중 오류가 났습니다.\n잠시 뒤 다시 시도해 주세요.";
      break;
    case SQLiteFailure::None:
      break;
  }
  // The items left undone go on a line of their own after the cause, even when the cause adds no
  // words.
  if (!itemsNotDone.empty()) text += u"\n" + std::u16string(itemsNotDone);
  return text;
}

std::u16string LibraryReadFailureText(SQLiteFailure cause) {
  return LibraryWriteFailureText(u"서재 목록을 읽지 못하였습니다.", cause);
}

std::u16string NamedTitles(const std::vector<std::u16string>& titles) {
  // Books named; the rest are counted.
  constexpr size_t kTitlesNamed = 3;
  std::u16string text;
  for (size_t i = 0; i < titles.size() && i < kTitlesNamed; ++i) text += (i ? u", " : u"") + titles[i];
  // Five titles give the first three joined by commas, then " 외 2권"; three or fewer get no count.
  if (titles.size() > kTitlesNamed) text += u" 외 " + utf8ToUtf16(std::to_string(titles.size() - kTitlesNamed)) + u"권";
  return text;
}

}  // namespace lumeno::shelfapp
