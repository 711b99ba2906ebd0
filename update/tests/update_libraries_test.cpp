// The update libraries end to end: a manifest and its files served by the
// store simulator over HTTPS, installed into a temporary program folder.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "afterservice/parvo_after_service.h"
#include "parvoupdate/parvo_update.h"
#include "preparo/preparo.h"
#include "update_libraries_fixture.h"

namespace lumeno::update {
namespace {

// A global, because the progress function is a plain function pointer and gets no context of its
// caller. A test clears it before the run it measures.
std::vector<std::pair<int32_t, int32_t>> progressSteps;
int32_t recordProgress(int32_t total, int32_t step) {
  progressSteps.emplace_back(total, step);
  return 1;
}

// Of the two served files only the reader differs from what is installed. The library has no
// version and the same payload, hence the same bytes, and must not be listed or touched.
TEST_F(UpdateLibraries, ReplacesAChangedProductFile) {
  serve({{"product", "Lumeno", kNew, "new reader"}, {"product", "libShelvane.so", std::nullopt, "same library"}});
  install("Lumeno", kOld, "old reader");
  install("libShelvane.so", std::nullopt, "same library");
  const std::string before = readFile(program / "libShelvane.so");
  // The reader is a program: its new copy must still be executable.
  const auto executable = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                          std::filesystem::perms::others_exec;
  std::filesystem::permissions(program / "Lumeno", executable);

  ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(ParvoUpdate_isChanged(handle), 1);
  ASSERT_EQ(ParvoUpdate_getCount(handle), 1);
  EXPECT_EQ(std::u16string(ParvoUpdate_getFileName(handle, 0)), u"Lumeno");
  // With one changed file, index 0 is the only valid one; 1 and -1 lie just outside on either side
  // and must give null instead of reading past the list.
  EXPECT_EQ(ParvoUpdate_getFileName(handle, 1), nullptr);
  EXPECT_EQ(ParvoUpdate_getFileName(handle, -1), nullptr);
  // The fixture's manifest has "{server}" in this address, so the comparison also shows that the
  // simulator's address was put in.
  EXPECT_EQ(std::u16string(ParvoUpdate_getNoticeUrl(handle)), utf8ToUtf16(simulator->url("/pc/lumeno/notice.htm")));
  progressSteps.clear();
  EXPECT_EQ(ParvoUpdate_process(handle, 0, recordProgress), 1);
  // An index past the end is a failure, not a success with nothing to do.
  EXPECT_EQ(ParvoUpdate_process(handle, 1, recordProgress), 0);
  EXPECT_EQ(ParvoUpdate_needAfterService(handle), 0);
  ParvoUpdate_free(&handle);
  EXPECT_EQ(handle, nullptr);
  // The first call set the handle to null, so this one is a repeated free, and the next passes no
  // handle variable at all.
  ParvoUpdate_free(&handle);
  ParvoUpdate_free(nullptr);

  EXPECT_EQ(readFile(program / "Lumeno"), served("product", "Lumeno"));
  EXPECT_EQ(std::filesystem::status(program / "Lumeno").permissions(), executable);
  EXPECT_EQ(readFile(program / "libShelvane.so"), before);
  ASSERT_FALSE(progressSteps.empty());
  int64_t written = 0;
  // Each step is the number of bytes added since the last call, not a running total, so the steps
  // must sum to the size of the file.
  for (auto [total, step] : progressSteps) written += step;
  EXPECT_EQ(written, static_cast<int64_t>(served("product", "Lumeno").size()));

  // Nothing is left to do on the next run.
  handle = ParvoUpdate_new(staging().c_str());
  // An up-to-date folder still yields a handle; null is kept for a manifest that could not be
  // opened.
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(ParvoUpdate_isChanged(handle), 0);
  ParvoUpdate_free(&handle);
}

TEST_F(UpdateLibraries, TheSimulatorsOwnUpdateSetInstalls) {
  // The fixture library's update files carry the version their manifest
  // names, so the update takes them.
  serveFolder(lumeno::testing::StoreSimulatorProcess::defaultFixtures());
  ParvoUpdateHandle* product = ParvoUpdate_new(staging().c_str());
  ASSERT_NE(product, nullptr);
  // The third file checked below is not counted here: it comes through the Preparo calls.
  EXPECT_EQ(ParvoUpdate_getCount(product), 2);
  EXPECT_EQ(ParvoUpdate_processAll(product), 1);
  EXPECT_EQ(ParvoUpdate_needAfterService(product), 0);
  ParvoUpdate_free(&product);
  PreparoHandle* prepared = Preparo_new(staging().c_str());
  ASSERT_NE(prepared, nullptr);
  EXPECT_EQ(Preparo_process(prepared), 1);
  Preparo_free(&prepared);
  // Stand-ins, named as no program of the system is.
  for (const char* name : {"reader-sample.dat", "library-sample.dat", "preparation-sample.dat"}) {
    // Reads the version back from the installed file itself, so a file that was merely reported as
    // installed would not pass.
    auto version = readStampedVersion(program / name);
    ASSERT_TRUE(version) << name;
    EXPECT_EQ(*version, kNew) << name;
  }
}

// Covers the promise that every function accepts a null handle: numbers come back as 0 and strings
// as null. The free functions take the address of a handle, so here that address is null.
TEST_F(UpdateLibraries, NullHandlesAnswerNothing) {
  EXPECT_EQ(ParvoUpdate_isChanged(nullptr), 0);
  EXPECT_EQ(ParvoUpdate_getCount(nullptr), 0);
  EXPECT_EQ(ParvoUpdate_getFileName(nullptr, 0), nullptr);
  EXPECT_EQ(ParvoUpdate_getNoticeUrl(nullptr), nullptr);
  EXPECT_EQ(ParvoUpdate_process(nullptr, 0, nullptr), 0);
  EXPECT_EQ(ParvoUpdate_processAll(nullptr), 0);
  EXPECT_EQ(ParvoUpdate_needAfterService(nullptr), 0);
  EXPECT_EQ(Preparo_isChanged(nullptr), 0);
  EXPECT_EQ(Preparo_process(nullptr), 0);
  Preparo_free(nullptr);
  EXPECT_EQ(ParvoAs_hasDontMoveFiles(nullptr), 0);
  EXPECT_EQ(ParvoAs_process(nullptr), 0);
  ParvoAs_free(nullptr);
}

// A child process that maps `file` until `release` is closed.
pid_t holdMapped(const std::filesystem::path& file, int ready[2], int release[2]) {
  pid_t child = fork();
  if (child == 0) {
    // The child inherits the write end too. If it kept that open, its read below would never see
    // the end of the pipe, and closing the parent's copy would not release it.
    close(release[1]);
    int descriptor = open(file.c_str(), O_RDONLY);
    void* mapped = mmap(nullptr, 16, PROT_READ, MAP_PRIVATE, descriptor, 0);
    // Reports whether the mapping worked, 'r' or 'x', so the parent can stop at a failed setup
    // instead of testing against a file nobody holds.
    char byte = mapped == MAP_FAILED ? 'x' : 'r';
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    // Leaves without running the exit handlers and destructors copied from the test process, whose
    // temporary folders and simulator still belong to the parent.
    _exit(0);
  }
  return child;
}

// Follows a launcher update through both stages: the product update only stages the new file, and
// the after-service moves it once the running launcher has let go. The manifest names the file in
// the loader group and in the product group.
TEST_F(UpdateLibraries, LauncherFileWaitsForTheAfterService) {
  serve({{"loader", "OrvikLoader", kNew, "new launcher"}, {"product", "OrvikLoader", kNew, "new launcher"}});
  install("OrvikLoader", kOld, "old launcher");
  const std::string old = readFile(program / "OrvikLoader");

  ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(ParvoUpdate_getCount(handle), 1);
  // Success here means that the new launcher is staged, not installed; needAfterService tells the
  // caller that a move is still due.
  EXPECT_EQ(ParvoUpdate_processAll(handle), 1);
  EXPECT_EQ(ParvoUpdate_needAfterService(handle), 1);
  ParvoUpdate_free(&handle);
  EXPECT_EQ(readFile(program / "OrvikLoader"), old);
  EXPECT_EQ(readFile(program / "update" / "OrvikLoader"), served("loader", "OrvikLoader"));

  // The launcher still holds its file while the after-service starts.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t launcher = holdMapped(program / "OrvikLoader", ready, release);
  char state = 0;
  // Blocks until the child has made its mapping. Without this wait the after-service could start
  // first and find the file free.
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'r');

  ParvoAsHandle* after = ParvoAs_new(staging().c_str());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(ParvoAs_hasDontMoveFiles(after), 1);
  int32_t result = -1;
  // Runs in its own thread because the call waits for the launcher's file, while this thread has
  // to release it; calling it directly would leave both waiting.
  std::thread service([&] { result = ParvoAs_process(after); });
  EXPECT_EQ(readFile(program / "OrvikLoader"), old);  // cannot have moved while the launcher runs
  // Closes the last write end, so the child's read returns, the child exits and its mapping goes
  // away.
  close(release[1]);
  waitpid(launcher, nullptr, 0);
  // `result` is an ordinary variable written by the thread, so it may be read only after the join.
  service.join();
  EXPECT_EQ(result, 1);
  ParvoAs_free(&after);
  EXPECT_EQ(after, nullptr);
  EXPECT_EQ(readFile(program / "OrvikLoader"), served("loader", "OrvikLoader"));
  // The staged copy was moved, not copied, so none is left to be found again.
  EXPECT_FALSE(std::filesystem::exists(program / "update" / "OrvikLoader"));
  close(ready[0]);
  close(ready[1]);
  close(release[0]);

  // Now installed, the launcher file is no longer pending.
  after = ParvoAs_new(staging().c_str());
  ASSERT_NE(after, nullptr);
  // The installed launcher now matches the manifest, so a fresh handle has no move to offer.
  EXPECT_EQ(ParvoAs_hasDontMoveFiles(after), 0);
  ParvoAs_free(&after);
}

// Both files are served intact, but the manifest names a digest that neither has. A failed check
// must leave the installed file alone, remove the download and ask for no after-service.
TEST_F(UpdateLibraries, BadDigestIsDeletedAndReportedAsFailure) {
  serve({{"product", "Lumeno", kNew, "new reader", "", kBadMd5},
         {"loader", "OrvikLoader", kNew, "new launcher", "", kBadMd5}});
  install("Lumeno", kOld, "old reader");
  install("OrvikLoader", kOld, "old launcher");
  const std::string oldReader = readFile(program / "Lumeno");

  ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
  ASSERT_NE(handle, nullptr);
  // The loader entry is changed as well but is not part of this count.
  ASSERT_EQ(ParvoUpdate_getCount(handle), 1);
  EXPECT_EQ(ParvoUpdate_process(handle, 0, nullptr), 0);
  EXPECT_EQ(ParvoUpdate_needAfterService(handle), 0);
  ParvoUpdate_free(&handle);
  EXPECT_EQ(readFile(program / "Lumeno"), oldReader);
  EXPECT_FALSE(std::filesystem::exists(program / "update" / "Lumeno")) << "a refused copy is not kept";

  // A staged launcher copy that does not verify is never moved.
  testing::writeStampedFile(program / "update" / "orvikloader", kNew, "new launcher");
  ParvoAsHandle* after = ParvoAs_new(staging().c_str());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(ParvoAs_hasDontMoveFiles(after), 0);
  ParvoAs_free(&after);
}

TEST_F(UpdateLibraries, StagedNameInOtherCaseStillCounts) {
  serve({{"loader", "OrvikLoader", kNew, "new launcher"}});
  install("OrvikLoader", kOld, "old launcher");
  // No product update runs first; the staged copy is planted with the right content under an
  // upper-case name. The after-service must find it and install it under the manifest's spelling.
  testing::writeStampedFile(program / "update" / "ORVIKLOADER", kNew, "new launcher");
  ParvoAsHandle* after = ParvoAs_new(staging().c_str());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(ParvoAs_hasDontMoveFiles(after), 1);
  EXPECT_EQ(ParvoAs_process(after), 1);
  ParvoAs_free(&after);
  EXPECT_EQ(readFile(program / "OrvikLoader"), served("loader", "OrvikLoader"));
}

TEST_F(UpdateLibraries, UntrustedManifestsChangeNothing) {
  serve({{"product", "Lumeno", kNew, "new reader"}});
  install("Lumeno", kOld, "old reader");
  const std::string old = readFile(program / "Lumeno");
  const auto manifestFile = fixtures / "update" / "update.xml";
  std::string manifest = readFile(manifestFile);
  // Fills in the addresses beforehand, so the signature is the one thing wrong in these cases. The
  // loop ends because the address put in does not contain the placeholder.
  for (size_t at; (at = manifest.find("{server}")) != std::string::npos;) manifest.replace(at, 8, simulator->address());

  // A manifest served as stored, with the signature of other bytes.
  struct Case {
    const char* what;
    std::string manifest, signature;
  };
  const Case cases[] = {
      {"no signature", manifest, ""},
      {"signature of nothing", manifest, std::string(64, '\0')},
      {"signature too short", manifest, "abc"},
  };
  for (const auto& c : cases) {
    writeFile(manifestFile, c.manifest);
    // Clears what the previous case left, since an empty signature stands for no file at all.
    std::filesystem::remove(fixtures / "update" / "update.xml.sig");
    if (!c.signature.empty()) writeFile(fixtures / "update" / "update.xml.sig", c.signature);
    // With the key in place the simulator would sign the manifest itself. From the second case on
    // the key is already gone, and removing a missing file is no error.
    std::filesystem::remove(fixtures / "update" / "signing-key.pem");
    EXPECT_EQ(ParvoUpdate_new(staging().c_str()), nullptr) << c.what;
    EXPECT_EQ(Preparo_new(staging().c_str()), nullptr) << c.what;
    EXPECT_EQ(ParvoAs_new(staging().c_str()), nullptr) << c.what;
  }
  EXPECT_EQ(readFile(program / "Lumeno"), old);
}

// The prefix goes in front of the host in the Server setting. All else is as in a working update,
// so the refusal comes from the scheme.
TEST_F(UpdateLibraries, PlainHttpIsRefused) {
  serve({{"product", "Lumeno", kNew, "new reader"}}, u"http://");
  EXPECT_EQ(ParvoUpdate_new(staging().c_str()), nullptr);
  EXPECT_EQ(Preparo_new(staging().c_str()), nullptr);
  EXPECT_EQ(ParvoAs_new(staging().c_str()), nullptr);
}

TEST_F(UpdateLibraries, CutAndStalledDownloadsReplaceNothing) {
  serve({{"product", "Lumeno", kNew, "new reader"}});
  install("Lumeno", kOld, "old reader");
  const std::string old = readFile(program / "Lumeno");
  for (const char* fault : {"cut", "stall"}) {
    ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
    ASSERT_NE(handle, nullptr);
    // Set after the handle has fetched its manifest and aimed at file downloads, so the handle
    // opens normally and the fault meets the transfer in process.
    ASSERT_TRUE(simulator->setFault(fault, "update.file", 60000, 1));
    {
      // Short only for the faulted file: the manifest's request must not
      // time out on a busy machine.
      ScopedVariable stall("LUMENO_HTTP_STALL_MS", "300");
      EXPECT_EQ(ParvoUpdate_process(handle, 0, nullptr), 0) << fault;
    }
    ParvoUpdate_free(&handle);
    EXPECT_EQ(readFile(program / "Lumeno"), old) << fault;
    EXPECT_FALSE(std::filesystem::exists(program / "update" / "Lumeno")) << fault;
    // A download in progress has the ".part" name, so both names are checked: neither a finished
    // nor a partial copy may stay behind.
    EXPECT_FALSE(std::filesystem::exists(program / "update" / "Lumeno.part")) << fault;
  }
}

// The progress function's answer is ignored: a caller that answers 0 still
// gets its file installed.  A stalled download ends through the library's own
// stop, called from another thread, long before the stall time-out.
int32_t answerZero(int32_t, int32_t) { return 0; }

TEST_F(UpdateLibraries, ProgressAnswerIsIgnoredAndTheStopCallEndsAStalledDownload) {
  serve({{"product", "Lumeno", kNew, std::string(200000, 'n')}});
  install("Lumeno", kOld, "old reader");
  const std::string old = readFile(program / "Lumeno");
  // Ten minutes, far above the 60 seconds allowed below, so a run that ends in time was ended by
  // the stop call and not by the time-out.
  ScopedVariable stall("LUMENO_HTTP_STALL_MS", "600000");
  ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(simulator->setFault("stall", "update.file", 600000, 1));
  // The half second lets the download begin and stall. Should the stop come earlier on a slow
  // machine, the result is the same, because a handle stays stopped.
  std::thread stopper([handle] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ParvoUpdate_stop(handle);
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ParvoUpdate_process(handle, 0, answerZero), 0);
  // The thread uses the handle, so it has to be finished before the handle is freed.
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << "stopped, not timed out";
  EXPECT_EQ(ParvoUpdate_process(handle, 0, answerZero), 0) << "a stopped handle installs nothing more";
  ParvoUpdate_free(&handle);
  EXPECT_EQ(readFile(program / "Lumeno"), old);
  EXPECT_FALSE(std::filesystem::exists(program / "update" / "Lumeno.part"));

  handle = ParvoUpdate_new(staging().c_str());
  ASSERT_NE(handle, nullptr);
  // The stop belonged to the old handle; a new one downloads the same file. The progress function
  // still answers 0, and the file is installed all the same.
  EXPECT_EQ(ParvoUpdate_process(handle, 0, answerZero), 1);
  ParvoUpdate_free(&handle);
  EXPECT_EQ(readFile(program / "Lumeno"), served("product", "Lumeno"));
}

// A server that sends more than the manifest signs, with or without a
// matching length, is cut off at the signed size and leaves nothing staged.
TEST_F(UpdateLibraries, ADownloadLongerThanItsSignedSizeLeavesNothingStaged) {
  serve({{"product", "Lumeno", kNew, "new reader"}});
  install("Lumeno", kOld, "old reader");
  const std::string old = readFile(program / "Lumeno");
  // Replaces the served file after the manifest was written, which still names the small file's
  // size and digest. The server now offers 8 MiB.
  writeFile(fixtures / "update" / "files" / "product" / "Lumeno", std::string(8 << 20, 'x'));
  // The empty name sets no fault, so the reply announces its true, too large length. The chunked
  // reply announces none, and the limit has to be applied to the bytes as they arrive.
  for (const char* fault : {"", "chunked"}) {
    if (*fault) {
      ASSERT_TRUE(simulator->setFault(fault, "update.file"));
    }
    ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ParvoUpdate_process(handle, 0, nullptr), 0) << fault;
    ParvoUpdate_free(&handle);
    EXPECT_EQ(readFile(program / "Lumeno"), old) << fault;
    // Also needs the staging folder to exist, since is_empty throws for a missing path.
    EXPECT_TRUE(std::filesystem::is_empty(program / "update")) << fault;
  }
}

// Partial downloads a killed run left are gone at the next run.
TEST_F(UpdateLibraries, StalePartialFilesAreRemovedAtTheNextRun) {
  serve({{"product", "Lumeno", kNew, "new reader"}});
  install("Lumeno", kOld, "old reader");
  std::filesystem::create_directories(program / "update");
  writeFile(program / "update" / "Lumeno.part", std::string(4096, 'p'));
  // This name is not in the manifest, so the cleanup cannot go by the listed files alone.
  writeFile(program / "update" / "libCorvel.so.part", "p");
  // Opening the handle is enough to clean up; no file is processed here.
  ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
  ASSERT_NE(handle, nullptr);
  ParvoUpdate_free(&handle);
  EXPECT_TRUE(std::filesystem::is_empty(program / "update"));
}

// A program the update adds (no file to take permissions from) is installed
// executable by whoever may read it.
TEST_F(UpdateLibraries, AnAddedProgramIsExecutable) {
  serve({{"product", "libNew.so", kNew, "new library"}});
  ParvoUpdateHandle* handle = ParvoUpdate_new(staging().c_str());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(ParvoUpdate_processAll(handle), 1);
  ParvoUpdate_free(&handle);
  const auto permissions = std::filesystem::status(program / "libNew.so").permissions();
  EXPECT_NE(permissions & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
  // Compares the two bits with each other because the mode may depend on the process's umask: 0755
  // passes with both set, 0750 with neither, and 0754 would fail.
  EXPECT_EQ(permissions & std::filesystem::perms::others_exec,
            (permissions & std::filesystem::perms::others_read) != std::filesystem::perms::none
                ? std::filesystem::perms::others_exec
                : std::filesystem::perms::none);
}

// One file of the set is good and one has a wrong digest. Preparo_process stages every file before
// it moves the first, so the failure returns while the good file is still only staged.
TEST_F(UpdateLibraries, APreparedSetWithAFailingFileInstallsNothing) {
  serve({{"prepared", "libPreparo.so", kNew, "new preparation"},
         {"prepared", "extra.dat", std::nullopt, "extra", "", kBadMd5}});
  install("libPreparo.so", kOld, "old preparation");
  const std::string old = readFile(program / "libPreparo.so");
  PreparoHandle* handle = Preparo_new(staging().c_str());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Preparo_isChanged(handle), 1);
  EXPECT_EQ(Preparo_process(handle), 0);  // extra.dat does not verify
  Preparo_free(&handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(readFile(program / "libPreparo.so"), old) << "the set is installed whole or not at all";
  EXPECT_FALSE(std::filesystem::exists(program / "extra.dat"));
}

// The fixture is written twice. The other simulator needs a folder to start on, and its address,
// known only once it runs, goes into the second manifest.
TEST_F(UpdateLibraries, FilesOnAnotherServerShareOneConnection) {
  // The other server serves the same fixture folder.
  testing::writeUpdateFixture(fixtures,
                              {{"prepared", "a.dat", std::nullopt, "a"}, {"prepared", "b.dat", std::nullopt, "b"}},
                              testing::testSigningKey());
  lumeno::testing::StoreSimulatorOptions otherOptions;
  otherOptions.fixtures = fixtures;
  otherOptions.tls = true;
  lumeno::testing::StoreSimulatorProcess other(otherOptions);
  serve({{"prepared", "a.dat", std::nullopt, "a", "", "", other.address()},
         {"prepared", "b.dat", std::nullopt, "b", "", "", other.address()}});
  // Both simulators' certificates are trusted.
  auto bundle = scratch.path() / "trusted.pem";
  // The setting names a single file, and a PEM file may hold several certificates one after
  // another.
  writeFile(bundle, readFile(simulator->certificateFile()) + readFile(other.certificateFile()));
  // Replaces the value that serve() set, and puts it back at the end of the test, before the
  // fixture's own variable is undone.
  ScopedVariable trustBoth("LUMENO_CA_FILE", bundle.string());

  PreparoHandle* handle = Preparo_new(staging().c_str());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Preparo_process(handle), 1);
  Preparo_free(&handle);
  EXPECT_EQ(readFile(program / "a.dat"), served("prepared", "a.dat"));
  EXPECT_EQ(readFile(program / "b.dat"), served("prepared", "b.dat"));

  auto lines = other.logLines();
  // The manifest comes from the first simulator and so does not appear in this log.
  ASSERT_EQ(lines.size(), 3u);  // "/", then both files
  // Takes the line from the port to its end, so whatever follows the port is compared too. Equal
  // ports across the three requests mean one connection, as a new one would come from another
  // port.
  auto port = [](const std::string& line) { return line.substr(line.find("\"client_port\"")); };
  EXPECT_NE(lines[0].find("\"path\":\"/\""), std::string::npos);
  EXPECT_EQ(port(lines[0]), port(lines[1]));
  EXPECT_EQ(port(lines[1]), port(lines[2]));
}

}  // namespace
}  // namespace lumeno::update
