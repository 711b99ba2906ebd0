// The launcher over the real update libraries, bound from a temporary
// program folder, against the store simulator's signed update set.
#include <gtest/gtest.h>

#include "afterservice/parvo_after_service.h"
#include "launcher/testing/launcher_fixture.h"
#include "launcher/update_check.h"
#include "launcher_application.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scoped_environment.h"
#include "testing/self_run.h"
#include "testing/store_simulator.h"
#include "testing/virtual_display.h"
#include "update/testing/stamped_file.h"
#include "update/testing/update_fixture.h"

namespace lumeno::launcher {
namespace {

using lumeno::testing::readFile;
using lumeno::testing::writeFile;
using testing::LauncherFolder;
using testing::RecordingDesktop;
using update::VersionNumbers;
using update::testing::FixtureFile;

const VersionNumbers kOld{{1, 0, 0, 2}};
const VersionNumbers kNew{{1, 0, 0, 3}};

class RealUpdate : public ::testing::Test {
 protected:
  RealUpdate() { testing::launcherApplication(); }

  // Serves `files`, then makes the program folder with the real libraries,
  // the fake targets and the old installed files.
  void serve(const std::vector<FixtureFile>& files) {
    update::testing::writeUpdateFixture(fixtures.path(), files, update::testing::testSigningKey());
    lumeno::testing::StoreSimulatorOptions options;
    options.fixtures = fixtures.path();
    options.tls = true;
    simulator = std::make_unique<lumeno::testing::StoreSimulatorProcess>(options);
    // Only now: the simulator is found in the build's program folder.
    folder = std::make_unique<LauncherFolder>();
    folder->addRealUpdateLibraries();
    folder->addFakeTargets();
    setenv("LUMENO_CA_FILE", simulator->certificateFile().c_str(), 1);
    ASSERT_TRUE(
        writePrivateProfileString(u"Updater", u"Server", utf8ToUtf16(simulator->host()), folder->settingsFile()));
    ASSERT_TRUE(writePrivateProfileString(u"Updater", u"PublicKey", utf8ToUtf16(update::testing::testPublicKey()),
                                          folder->settingsFile()));
  }
  ~RealUpdate() override { unsetenv("LUMENO_CA_FILE"); }

  void install(const std::string& name, const std::string& payload) {
    update::testing::writeStampedFile(folder->path() / name, kOld, payload);
  }
  // The next update dialog's result line, as it stands when the dialog closes.
  static void recordResultLineAtClose(QString& resultLine) {
    testing::whenUpdateDialog([](CUpdateDlg&) { return true; }, [&resultLine](CUpdateDlg& dialog) {
      QObject::connect(&dialog, &QDialog::finished, [&resultLine, &dialog] { resultLine = dialog.resultLine()->text(); });
    });
  }
  // Every ".part" file left anywhere in the program folder.
  std::vector<std::string> partFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder->path()))
      if (entry.path().extension() == ".part") found.push_back(entry.path().string());
    return found;
  }
  std::string served(const std::string& group, const std::string& uri) {
    return readFile(fixtures.path() / "update" / "files" / group / uri);
  }
  // From now on the manifest is served with a signature of other bytes.
  void tamperSignature() {
    const auto manifestFile = fixtures.path() / "update" / "update.xml";
    std::string manifest = readFile(manifestFile);
    for (size_t at; (at = manifest.find("{server}")) != std::string::npos;)
      manifest.replace(at, 8, simulator->address());
    writeFile(manifestFile, manifest);
    writeFile(fixtures.path() / "update" / "update.xml.sig", std::string(64, '\x01'));
    std::filesystem::remove(fixtures.path() / "update" / "signing-key.pem");
  }
  int run(std::u16string_view commandLine) {
    LauncherDesktop shown = desktop.desktop();
    return RunOrvikLoader(commandLine, shown);
  }

  lumeno::testing::ScratchFolder fixtures;
  std::unique_ptr<lumeno::testing::StoreSimulatorProcess> simulator;
  std::unique_ptr<LauncherFolder> folder;
  RecordingDesktop desktop;
};

TEST_F(RealUpdate, ReplacesAProductFileAndLeavesTheLauncherToTheAfterService) {
  serve({{"product", "Lumeno", kNew, "new reader"},
         {"loader", "OrvikLoader", kNew, "new launcher"},
         {"product", "OrvikLoader", kNew, "new launcher"}});
  install("Lumeno", "old reader");
  install("OrvikLoader", "old launcher");
  const std::string oldLauncher = readFile(folder->path() / "OrvikLoader");

  EXPECT_EQ(run(u"/fetchery"), 1);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(readFile(folder->path() / "Lumeno"), served("product", "Lumeno"));
  EXPECT_EQ(readFile(folder->path() / "OrvikLoader"), oldLauncher);
  EXPECT_EQ(readFile(folder->path() / "update" / "OrvikLoader"), served("loader", "OrvikLoader"));
  auto started = folder->started("Fetchery");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->arguments, (std::vector<std::string>{"/fetchery", "/parvo:needAfterService"}));

  // What the program started with that flag runs: the after-service.
  const std::u16string staging = StagingFolder(folder->folderText());
  ParvoAsHandle* after = ParvoAs_new(staging.c_str());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(ParvoAs_process(after), 1);
  ParvoAs_free(&after);
  EXPECT_EQ(readFile(folder->path() / "OrvikLoader"), served("loader", "OrvikLoader"));
}

// A manifest whose signature does not verify is never used: the splash
// ends without an update, or, when it is refused to ParvoUpdate after the
// preparation, with the failure message; no file changes either way.
TEST_F(RealUpdate, TamperedSignatureChangesNothing) {
  serve({{"product", "Lumeno", kNew, "new reader"}});
  install("Lumeno", "old reader");
  const std::string old = readFile(folder->path() / "Lumeno");

  UpdateCheckResult check;
  ASSERT_TRUE(RunPreparation(folder->folderText(), check));
  tamperSignature();
  OpenProductUpdate(folder->folderText(), check);
  EXPECT_EQ(check.result, 0);
  EXPECT_EQ(check.failureMessages, 1);
  check.binding.reset();

  EXPECT_EQ(run(u"/fetchery"), 0);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(readFile(folder->path() / "Lumeno"), old);
  EXPECT_FALSE(std::filesystem::exists(folder->path() / "update" / "Lumeno"));
  EXPECT_TRUE(folder->started("Fetchery"));
}

// The download is held, the client's own stall time-out lifted: only the
// library's cancel can end it.
TEST_F(RealUpdate, ExitDuringAStalledDownloadEndsTheUpdate) {
  serve({{"product", "Lumeno", kNew, std::string(300000, 'n')}});
  install("Lumeno", "old reader");
  const std::string old = readFile(folder->path() / "Lumeno");
  const lumeno::testing::HeldTransfer hold(*simulator, "update.file", -1);
  ASSERT_TRUE(hold.held());
  bool workerEnded = false;
  testing::whenUpdateDialog([](CUpdateDlg& dialog) { return dialog.fileBar()->value() > 0; },
                            [&](CUpdateDlg& dialog) {
                              QObject::connect(&dialog, &QDialog::finished,
                                               [&] { workerEnded = dialog.workerEnded(); });
                              dialog.exitButton()->click();
                            });
  EXPECT_EQ(run(u"/fetchery"), 1);
  EXPECT_TRUE(workerEnded);
  EXPECT_EQ(readFile(folder->path() / "Lumeno"), old);
  EXPECT_FALSE(std::filesystem::exists(folder->path() / "update" / "Lumeno.part"));
  EXPECT_TRUE(folder->started("Fetchery"));
}

// The update server stalls half way through the first file of the set: the
// client gives up after its stall time-out, the dialog says the update
// failed and, with auto-run on, closes; the target starts; nothing half
// written is left in the program folder.  The next run installs the whole
// set.
TEST_F(RealUpdate, AStalledFileFailsTheUpdateAndTheNextRunInstallsTheSet) {
  serve({{"product", "Lumeno", kNew, std::string(200000, 'n')}, {"product", "Sonaro", kNew, "new player"}});
  install("Lumeno", "old reader");
  install("Sonaro", "old player");
  const std::string oldReader = readFile(folder->path() / "Lumeno");
  const std::string oldPlayer = readFile(folder->path() / "Sonaro");
  lumeno::testing::ScopedEnvironment shortStall("LUMENO_HTTP_STALL_MS", "2000");
  ASSERT_TRUE(simulator->setFault("stall", "update.file", 60000, 1));
  QString resultLine;
  recordResultLineAtClose(resultLine);
  EXPECT_EQ(run(u"/fetchery"), 1);
  EXPECT_EQ(resultLine.toStdU16String(), kUpdateFailedText);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(folder->started("Fetchery"));
  EXPECT_EQ(readFile(folder->path() / "Lumeno"), oldReader);
  EXPECT_EQ(readFile(folder->path() / "Sonaro"), oldPlayer);
  EXPECT_TRUE(partFiles().empty()) << partFiles().front();

  std::filesystem::remove(folder->path() / "started-Fetchery.txt");
  recordResultLineAtClose(resultLine);
  EXPECT_EQ(run(u"/fetchery"), 1);
  EXPECT_EQ(resultLine.toStdU16String(), kUpdateDoneText);
  EXPECT_TRUE(folder->started("Fetchery"));
  EXPECT_EQ(readFile(folder->path() / "Lumeno"), served("product", "Lumeno"));
  EXPECT_EQ(readFile(folder->path() / "Sonaro"), served("product", "Sonaro"));
  EXPECT_TRUE(partFiles().empty());
  EXPECT_EQ(simulator->requestsOf("update.file").size(), 3u);
}

// A manifest that stalls: the update server counts as unreachable, so the
// start goes on without an update and without a message, and nothing is
// touched; the next run updates.
TEST_F(RealUpdate, AStalledManifestStartsWithoutAnUpdateAndTheNextRunUpdates) {
  serve({{"product", "Lumeno", kNew, "new reader"}});
  install("Lumeno", "old reader");
  const std::string old = readFile(folder->path() / "Lumeno");
  {
    lumeno::testing::ScopedEnvironment shortStall("LUMENO_HTTP_STALL_MS", "1000");
    ASSERT_TRUE(simulator->setFault("stall", "update.manifest", 60000));
    EXPECT_EQ(run(u"/fetchery"), 0);
  }
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(folder->started("Fetchery"));
  EXPECT_EQ(readFile(folder->path() / "Lumeno"), old);
  EXPECT_TRUE(partFiles().empty());

  ASSERT_TRUE(simulator->clearFaults());
  std::filesystem::remove(folder->path() / "started-Fetchery.txt");
  EXPECT_EQ(run(u"/fetchery"), 1);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(folder->started("Fetchery"));
  EXPECT_EQ(readFile(folder->path() / "Lumeno"), served("product", "Lumeno"));
}

// On a developer's desktop DISPLAY is set, and Qt's offscreen platform then
// sets up GL through the X server: the update runs and the test program ends
// as cleanly as headless (no leak report at its exit).
TEST(RealUpdateOnADesktop, RunsAndEndsAsItDoesHeadless) {
  const lumeno::testing::VirtualDisplay xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const lumeno::testing::SelfRun run = lumeno::testing::runThisTestProgram(
      "RealUpdate.ReplacesAProductFileAndLeavesTheLauncherToTheAfterService", {{"DISPLAY", xvfb.display()}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace lumeno::launcher
