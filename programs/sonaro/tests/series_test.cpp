// Volumes through the store's series list, against the store simulator: the
// list fetched and shown beside the player, the next volume found there
// when none is on disk, its information page read, its book file downloaded
// with the progress dialog and played; a cancelled download; a failed
// fetch asked again at the next request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "bookpackage/package_writer.h"
#include "download_dlg.h"
#include "list_dlg.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "player_fixture.h"
#include "progress_bar.h"
#include "test_media.h"
#include "testing/store_simulator.h"

namespace lumeno::sonaro {
namespace {

namespace fs = std::filesystem;

// The series window beside the player: one column as wide as its list, a
// title too long for it cut with "…" and shown whole as its tip, never a
// sideways scroll bar.
TEST(SeriesWindow, ATitleTooLongIsCutNotScrolled) {
  testing::ensureApplication();
  const std::vector<ListedVolume> volumes = {
      {u"10000000801D", u"1권", {}, u"http://127.0.0.1/1"},
      {u"10000000802D",
       u"소리 이야기 2권: 바닷가 마을에서 들려오는 아주 긴 이야기의 둘째 권",
       {},
       u"http://127.0.0.1/2"},
  };
  CListDlg window(nullptr, volumes, {});
  window.show();
  QTreeWidget* list = window.list();
  ASSERT_TRUE(testing::pumpEventsUntil([&] { return list->isVisible(); }));
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  EXPECT_LE(list->header()->sectionSize(0), list->viewport()->width());
  EXPECT_GT(list->fontMetrics().horizontalAdvance(list->topLevelItem(1)->text(0)), list->viewport()->width())
      << "the long title is longer than the row";
  EXPECT_EQ(list->topLevelItem(1)->toolTip(0), list->topLevelItem(1)->text(0));
  window.Select(1);
  testing::saveScreenshot(window, "series-window-long-title");
}

// Watches the modal dialogs that come up: calls `onDownload` with the
// download dialog each time the event loop runs while one is shown.
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(CDownloadDlg&)> onDownload) : onDownload_(std::move(onDownload)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<CDownloadDlg*>(QApplication::activeModalWidget())) onDownload_(*dialog);
    });
    timer_.start(5);
  }

 private:
  QTimer timer_;
  std::function<void(CDownloadDlg&)> onDownload_;
};

class SeriesVolumes : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    // The simulator's library, whose audio series ("소리 이야기") has the
    // volumes 10000000801D and 10000001602D.
    store = std::make_unique<lumeno::testing::StoreSimulatorProcess>(storeOptions());

    // The player starts on the first volume, beside its ".hul" companion,
    // which names the series list on the simulator.
    book = fixture.books() / "10000000801.baud";
    ASSERT_TRUE(audio::testing::makeAudioBook(
        book, sweep(), {}, {{"lendinfo_path", store->url("/audio/lendinfo_series.asp?series_num=200000003")}}));
    ASSERT_TRUE(bookpackage::writeBookPackage(fixture.books() / "10000000801.hul", {},
                                              {{"title", "소리 이야기"}, {"split_name", "1권"}}, nullptr));
    runEnv = std::make_unique<AppRunEnv>(u"/file:\"" + fromNativePath(book) + u"\"");
    window = std::make_unique<CMainDlg>(*runEnv, recorded.host());
    ASSERT_TRUE(window->OnInitDialog());
    window->show();
  }
  virtual lumeno::testing::StoreSimulatorOptions storeOptions() { return {}; }
  std::string sweep() { return audio::testing::fileBytes(fixture.sweep()); }
  fs::path audioFolder() { return documentsFolder() / "Book" / "오디오북"; }

  testing::PlayerFixture fixture;
  std::unique_ptr<lumeno::testing::StoreSimulatorProcess> store;
  testing::RecordedHost recorded;
  fs::path book;
  std::unique_ptr<AppRunEnv> runEnv;
  std::unique_ptr<CMainDlg> window;
};

TEST_F(SeriesVolumes, TheNextVolumeComesFromTheSeriesListByDownload) {
  QTest::mouseClick(testing::findChild<QAbstractButton>(*window, kIdList), Qt::LeftButton);
  ASSERT_TRUE(window->seriesFetched()) << (recorded.messages.empty() ? "" : recorded.messages[0].second.toStdString());
  ASSERT_EQ(window->seriesVolumes().size(), 2u);
  EXPECT_EQ(window->seriesVolumes()[0].num, u"10000000801D");
  EXPECT_EQ(window->seriesVolumes()[1].name, u"2권");
  ASSERT_TRUE(window->seriesWindow());
  EXPECT_EQ(window->seriesWindow()->list()->topLevelItemCount(), 2);
  EXPECT_EQ(window->seriesWindow()->selection(), 0);
  const int border = window->frameGeometry().width() - window->width();
  EXPECT_EQ(window->seriesWindow()->pos(), QPoint(window->frameGeometry().right() + 1 + border, window->frameGeometry().top()));
  testing::saveScreenshot(*window->seriesWindow(), "series-list");

  // The list button closes the window it opened; opening it again uses the
  // list already fetched.
  const size_t asked = store->logLines().size();
  QAbstractButton* list = testing::findChild<QAbstractButton>(*window, kIdList);
  QTest::mouseClick(list, Qt::LeftButton);
  EXPECT_FALSE(window->seriesWindow());
  QTest::mouseClick(list, Qt::LeftButton);
  ASSERT_TRUE(window->seriesWindow());
  EXPECT_EQ(window->seriesWindow()->list()->topLevelItemCount(), 2);
  EXPECT_EQ(store->logLines().size(), asked);

  bool shot = false;
  int highest = 0;
  ModalWatch watch([&](CDownloadDlg& dialog) {
    highest = std::max(highest, dialog.progressBar()->value());
    if (!shot && dialog.progressBar()->value() == 100) {
      testing::saveScreenshot(dialog, "download-dialog");
      shot = true;
    }
  });
  window->OnNext();
  EXPECT_TRUE(recorded.messages.empty()) << recorded.messages[0].second.toStdString();
  EXPECT_EQ(highest, 100);
  const fs::path downloaded = audioFolder() / "10000001602.baud";
  EXPECT_TRUE(fs::exists(downloaded));
  EXPECT_EQ(runEnv->GetBookPath(), fromNativePath(downloaded));
  ASSERT_TRUE(window->engine());
  EXPECT_TRUE(window->engine()->IsAudioOpen());
  EXPECT_EQ(window->seriesWindow()->selection(), 1);

}

// A volume the shelf downloaded has no companion: its own package names the
// series list, and the next volume comes from there all the same.
TEST_F(SeriesVolumes, ADownloadedVolumeWithoutCompanionStepsOnThroughItsSeries) {
  fs::remove(fixture.books() / "10000000801.hul");
  runEnv = std::make_unique<AppRunEnv>(u"/file:\"" + fromNativePath(book) + u"\"");
  window = std::make_unique<CMainDlg>(*runEnv, recorded.host());
  ASSERT_TRUE(window->OnInitDialog());
  window->OnNext();
  EXPECT_TRUE(recorded.messages.empty()) << recorded.messages[0].second.toStdString();
  const fs::path downloaded = audioFolder() / "10000001602.baud";
  EXPECT_TRUE(fs::exists(downloaded));
  EXPECT_EQ(runEnv->GetBookPath(), fromNativePath(downloaded));
  ASSERT_TRUE(window->engine());
  EXPECT_TRUE(window->engine()->IsAudioOpen());
}

// A volume of the series already on disk (the shelf downloaded both) is
// listed once, and opened from there, not downloaded again.
TEST_F(SeriesVolumes, AVolumeOnDiskIsListedOnceAndOpenedFromThere) {
  const fs::path second = fixture.books() / "10000001602.baud";
  ASSERT_TRUE(audio::testing::makeAudioBook(
      second, sweep(), {},
      {{"split_name", "2권"}, {"lendinfo_path", store->url("/audio/lendinfo_series.asp?series_num=200000003")}}));
  QTest::mouseClick(testing::findChild<QAbstractButton>(*window, kIdList), Qt::LeftButton);
  ASSERT_TRUE(window->seriesWindow());
  ASSERT_EQ(window->listedVolumes().size(), 2u);
  EXPECT_EQ(window->listedVolumes()[1].name, u"2권");
  EXPECT_EQ(window->listedVolumes()[1].path, fromNativePath(second));
  window->OpenListedVolume(1);
  EXPECT_TRUE(recorded.messages.empty()) << recorded.messages[0].second.toStdString();
  EXPECT_EQ(runEnv->GetBookPath(), fromNativePath(second));
  EXPECT_FALSE(fs::exists(audioFolder() / "10000001602.baud")) << "downloaded again";
  ASSERT_TRUE(window->engine());
  EXPECT_TRUE(window->engine()->IsAudioOpen());
  EXPECT_EQ(window->seriesWindow()->selection(), 1);
}

class StalledDownload : public SeriesVolumes {
  lumeno::testing::StoreSimulatorOptions storeOptions() override { return {{}, false, {"stall:shelf.book_file=20000"}}; }
};

TEST_F(StalledDownload, CancelStopsTheDownloadAndKeepsTheCurrentVolume) {
  ModalWatch watch([&](CDownloadDlg& dialog) {
    if (dialog.progressBar()->value() > 0) dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  window->OnNext();
  ASSERT_EQ(recorded.messages.size(), 1u);
  EXPECT_EQ(recorded.messages[0].second, QStringLiteral("책파일 다운로드에 실패 하였습니다."));
  EXPECT_EQ(runEnv->GetBookPath(), fromNativePath(book));
  EXPECT_EQ(window->engine()->GetSplitName(), u"1권");
  std::error_code error;
  EXPECT_TRUE(fs::is_empty(audioFolder(), error)) << "no partial file is left";
}

class FailingList : public SeriesVolumes {
  lumeno::testing::StoreSimulatorOptions storeOptions() override {
    return {{}, false, {"status_404:audio.series_list*1"}};
  }
};

TEST_F(FailingList, AFailedFetchIsReportedAndAskedAgainNextTime) {
  QAbstractButton* list = testing::findChild<QAbstractButton>(*window, kIdList);
  QTest::mouseClick(list, Qt::LeftButton);
  ASSERT_EQ(recorded.messages.size(), 1u);
  EXPECT_EQ(recorded.messages[0].second, QStringLiteral("정보 조회에 실패 하였습니다."));
  EXPECT_FALSE(window->seriesFetched());
  ASSERT_TRUE(window->seriesWindow()) << "shown with the volume on disk";
  EXPECT_EQ(window->seriesWindow()->list()->topLevelItemCount(), 1);
  // Its package names no volume: the row shows the file's name.
  EXPECT_EQ(window->seriesWindow()->list()->topLevelItem(0)->text(0), QStringLiteral("10000000801.baud"));
  QTest::mouseClick(list, Qt::LeftButton);
  QTest::mouseClick(list, Qt::LeftButton);
  EXPECT_TRUE(window->seriesFetched());
  EXPECT_EQ(window->seriesWindow()->list()->topLevelItemCount(), 2);
}

}  // namespace
}  // namespace lumeno::sonaro
