// The update dialog's worker over the stand-in ParvoUpdate: what it reports,
// where a failing file ends the run, and a stop during a stalled download.
#include <gtest/gtest.h>

#include <mutex>

#include "launcher/testing/launcher_fixture.h"
#include "launcher/update_check.h"
#include "launcher/update_worker.h"
#include "testing/state_wait.h"

namespace lumeno::launcher {
namespace {

using testing::LauncherFolder;

// Reports arrive on the worker's thread while the test's thread may be reading, so the recording
// is done under the mutex. Progress is kept apart from the lines, so the expected lines do not
// depend on how many steps a transfer takes.
class RecordedReports : public UpdateWorkerReports {
 public:
  void onFileCount(int32_t count) override { add("count " + std::to_string(count)); }
  void onFileStarted(int32_t index, const std::u16string& name) override {
    // Narrows each UTF-16 unit to a char, which is enough for the stub's ASCII names such as
    // file0.so.
    add("start " + std::to_string(index) + " " + std::string(name.begin(), name.end()));
  }
  void onFileProgress(int32_t total, int64_t written) override {
    std::lock_guard lock(mutex);
    lastProgress = {total, written};
    progressReports++;
    progressed.set();
  }
  void onFilesDone(int32_t done) override { add("done " + std::to_string(done)); }
  void onUpdateDone(bool ok) override { add(ok ? "ok" : "failed"); }

  // Returns a copy, so the caller compares it without holding the lock.
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex);
    return recorded;
  }

  std::mutex mutex;
  std::vector<std::string> recorded;
  // The tests read this without the lock, which is sound only after join().
  std::pair<int32_t, int64_t> lastProgress;
  int progressReports = 0;
  Event progressed{true, false};

 private:
  void add(std::string line) {
    std::lock_guard lock(mutex);
    recorded.push_back(std::move(line));
  }
};

// Each test declares its worker after this struct, so the worker is stopped and joined before the
// reports and binding it refers to go away. Within the struct, the binding is destroyed before the
// folder its library was loaded from.
struct WorkerRun {
  LauncherFolder folder;
  RecordedReports reports;
  std::unique_ptr<ParvoUpdateBinding> binding;

  explicit WorkerRun(const std::vector<std::string>& scenario) {
    folder.addStubParvoUpdate();
    folder.writeScenario(scenario);
    binding = std::make_unique<ParvoUpdateBinding>(folder.folderText());
    binding->open(StagingFolder(folder.folderText()));
  }
};

// The last report is made on the worker's thread before it ends, so join() is enough to have every
// line. The written bytes start again at 0 for each file: after two files of 70000 the last
// progress is 70000, not 140000.
TEST(UpdateWorker, InstallsEveryFileAndReportsEachStep) {
  WorkerRun run({"files = 2", "size = 70000"});
  UpdateWorker worker(*run.binding, run.reports);
  worker.start();
  worker.join();
  EXPECT_EQ(run.reports.lines(),
            (std::vector<std::string>{"count 2", "start 0 file0.so", "done 1", "start 1 file1.so", "done 2", "ok"}));
  // A file over 65535 bytes still reaches its end.
  EXPECT_EQ(run.reports.lastProgress, (std::pair<int32_t, int64_t>{70000, 70000}));
  EXPECT_EQ(run.folder.stubInstalled(), (std::vector<int>{0, 1}));
}

// File 1 fails, so "done 2" is not reported and file 2 is never started. File 0 stays installed.
TEST(UpdateWorker, AFailingFileEndsTheRunAsFailed) {
  WorkerRun run({"files = 3", "fail = 1"});
  UpdateWorker worker(*run.binding, run.reports);
  worker.start();
  worker.join();
  EXPECT_EQ(run.reports.lines(),
            (std::vector<std::string>{"count 3", "start 0 file0.so", "done 1", "start 1 file1.so", "failed"}));
  EXPECT_EQ(run.folder.stubInstalled(), std::vector<int>{0});
}

TEST(UpdateWorker, NoFilesIsDoneAtOnce) {
  WorkerRun run({"files = 0"});
  UpdateWorker worker(*run.binding, run.reports);
  worker.start();
  worker.join();
  EXPECT_EQ(run.reports.lines(), (std::vector<std::string>{"count 0", "ok"}));
}

// The library is told to stop through its progress function, so the
// worker ends although the download never would; a stopped run reports no
// result.
TEST(UpdateWorker, StopEndsAStalledDownloadWithoutAResult) {
  WorkerRun run({"files = 2", "stall = 1"});
  UpdateWorker worker(*run.binding, run.reports);
  worker.start();
  // Waits until file 0 is in transfer. A stop before that could be caught by the check ahead of
  // the file, leaving only "count 2". If the wait fails, the worker's destructor still stops and
  // joins the thread.
  ASSERT_TRUE(run.reports.progressed.wait(lumeno::testing::kStateWaitLimit));
  // Sets the stop event and calls the library's own stop. The event then holds back both the
  // "done" line and the final result.
  worker.stop();
  worker.join();
  EXPECT_EQ(run.reports.lines(), (std::vector<std::string>{"count 2", "start 0 file0.so"}));
  EXPECT_TRUE(run.folder.stubInstalled().empty());
}

}  // namespace
}  // namespace lumeno::launcher
