// The download dialog, offscreen, against the store simulator: a complete
// download, a refusal shown in a message box, and a cancel while the
// server is silent.  A screenshot of the dialog during a transfer is kept
// in the build folder for a look.
#include "reader_app/http_download_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "platform/paths.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"
#include "ui_testing/dialog_test_app.h"
#include "ui/widget_png.h"

namespace Qorin {
namespace {

using lumeno::testing::readFile;

class HttpDownloadDlgTest : public ::testing::Test {
 protected:
  // The application lives to the process's end: the program links the web
  // engine, whose clean-up cannot run once the exit handlers have begun.
  static void SetUpTestSuite() { lumeno::ui::testing::OffscreenDialogApplication(); }

  std::u16string Target() const { return lumeno::fromNativePath(folder.path() / "book.bpub"); }

  lumeno::testing::ScratchFolder folder;
  std::vector<std::u16string> errors;
};

TEST_F(HttpDownloadDlgTest, CompleteDownloadIsAccepted) {
  lumeno::testing::StoreSimulatorProcess store;
  CHttpDownloadDlg dialog([&](const std::u16string& text) { errors.push_back(text); }, nullptr);
  dialog.url = store.url16("/files/10000000501.bpub");
  dialog.targetPath = Target();
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(readFile(folder.path() / "book.bpub"), readFile(store.fixtures() / "books" / "10000000501.bpub"));
}

TEST_F(HttpDownloadDlgTest, RefusalIsShownAndRejected) {
  lumeno::testing::StoreSimulatorProcess store;
  CHttpDownloadDlg dialog([&](const std::u16string& text) { errors.push_back(text); }, nullptr);
  dialog.url = store.url16("/files/none.bpub");
  dialog.targetPath = Target();
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], u"Failed to receive a valid HTTP response from the server");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "book.bpub"));
}

TEST_F(HttpDownloadDlgTest, CancelDuringASilentTransferRemovesTheFile) {
  lumeno::testing::StoreSimulatorOptions options;
  options.faults = {"stall:shelf.book_file=60000"};
  lumeno::testing::StoreSimulatorProcess store(options);
  CHttpDownloadDlg dialog([&](const std::u16string& text) { errors.push_back(text); }, nullptr);
  dialog.url = store.url16("/files/10000000501.bpub");
  dialog.targetPath = Target();
  QString statusAfterCancel;
  bool buttonEnabled = true;
  // Once the first half of the book has arrived, look at the dialog and
  // press its cancel button.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!dialog.windowTitle().contains(QStringLiteral("다운로드됨"))) return;
    poll.stop();
    lumeno::ui::SaveWidgetPng(dialog, QStringLiteral(LUMENO_SHOT_DIR "/download-dialog.png"));
    QPushButton* cancel = dialog.findChild<QPushButton*>();
    cancel->click();
    statusAfterCancel = dialog.StatusText();
    buttonEnabled = cancel->isEnabled();
  });
  poll.start(10);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_EQ(statusAfterCancel, QStringLiteral("Aborting transfer"));
  EXPECT_FALSE(buttonEnabled);
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "book.bpub"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "book.bpub.part"));
}

}  // namespace
}  // namespace Qorin
