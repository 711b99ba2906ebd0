// The player window against fake sound devices and a generated
// three-volume book: playing, pausing, seeking and the volume through the
// controls, going on to the next volume at the end, the timed pictures and
// subtitles, the remembered play setting, the list button, the failures.
#include "main_dlg.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <atomic>

#include "audio/alsa_pcm_sink.h"
#include "bi_btn_ctrl.h"
#include "formatted_text.h"
#include "notice_band.h"
#include "platform/paths.h"
#include "platform/window_message_server.h"
#include "player_fixture.h"
#include "progress_bar.h"
#include "sonaro/player_instance.h"
#include "sonaro/player_settings.h"
#include "test_media.h"
#include "unzip/checked_reading.h"

namespace lumeno::sonaro {
namespace {

using testing::PlayerFixture;
using testing::RecordedHost;

int engineState(const CMainDlg& window) {
  auto* player = dynamic_cast<audio::CWendlePlayer*>(window.engine());
  return player ? player->state() : -1;
}

class PlayerWindow : public ::testing::Test {
 protected:
  void SetUp() override { testing::ensureApplication(); }
  std::unique_ptr<CMainDlg> open(const std::u16string& book) {
    runEnv = std::make_unique<AppRunEnv>(u"/file:\"" + book + u"\"");
    auto window = std::make_unique<CMainDlg>(*runEnv, recorded.host());
    window->OnInitDialog();
    EXPECT_TRUE(fixture.pumpUntil([&] { return !window->listsLoading(); }));
    return window;
  }
  PlayerFixture fixture;
  RecordedHost recorded;
  std::unique_ptr<AppRunEnv> runEnv;
};

TEST_F(PlayerWindow, ShowsTheTitleAndVolumeOfTheCompanionElseOfTheBooksOwnPackage) {
  {
    auto window = open(fixture.volume(2));
    EXPECT_EQ(window->shownTitle(), QStringLiteral("루메노 오디오북 시험"));
    EXPECT_EQ(window->shownVolumeName(), QStringLiteral("2권"));
  }
  // A book as the store sends it: no companion file, its metadata inside.
  const auto book = fixture.books() / "20000001001.baud";
  ASSERT_TRUE(audio::testing::makeAudioBook(book, audio::testing::fileBytes(fixture.sweep()), {},
                                            {{"title", "겨울 숲 낭독"}, {"split_name", "1권"}}));
  auto window = open(fromNativePath(book));
  EXPECT_EQ(window->shownTitle(), QStringLiteral("겨울 숲 낭독"));
  EXPECT_EQ(window->shownVolumeName(), QStringLiteral("1권"));
  testing::saveScreenshot(*window, "player-title");
}

TEST_F(PlayerWindow, PlaysPausesSeeksByTheBarAndSetsTheVolume) {
  auto window = open(fixture.volume(1));
  ASSERT_TRUE(window->engine()) << (recorded.messages.empty() ? "" : recorded.messages[0].second.toStdString());
  EXPECT_TRUE(window->playButton()->GetState());
  EXPECT_EQ(window->seekBar()->GetMax(), window->engine()->GetDuration());
  window->show();
  testing::saveScreenshot(*window, "player-cover");
  ASSERT_TRUE(fixture.playUntil(recorded, *window, [&] { return window->seekBar()->GetPos() > 200; }));

  QTest::mouseClick(window->playButton(), Qt::LeftButton);
  EXPECT_FALSE(window->playButton()->GetState());
  EXPECT_EQ(engineState(*window), audio::kStatePaused);
  QTest::mouseClick(window->playButton(), Qt::LeftButton);
  EXPECT_EQ(engineState(*window), audio::kStatePlaying);

  // Press three quarters along the track, drag, let go: the engine plays on
  // from there, and reports from before the press do not move the bar.
  CProgressBar* bar = window->seekBar();
  const QRect track = bar->TrackRect();
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(track.left() + track.width() / 2, track.center().y()));
  EXPECT_TRUE(window->busy());
  EXPECT_EQ(engineState(*window), audio::kStatePaused);
  QTest::mouseMove(bar, QPoint(track.left() + track.width() * 3 / 4, track.center().y()));
  const int target = bar->GetPos();
  EXPECT_NEAR(target, window->engine()->GetDuration() * 3 / 4, window->engine()->GetDuration() / 50);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(track.left() + track.width() * 3 / 4, track.center().y()));
  EXPECT_FALSE(window->busy());
  ASSERT_TRUE(fixture.playUntil(recorded, *window, [&] { return bar->GetPos() > target; }));

  CProgressBar* volume = window->volumeBar();
  EXPECT_EQ(volume->GetMax(), 65535);
  const QRect volumeTrack = volume->TrackRect();
  const QPoint middle(volumeTrack.left() + volumeTrack.width() / 2, volumeTrack.center().y());
  QTest::mousePress(volume, Qt::LeftButton, {}, middle);
  QTest::mouseRelease(volume, Qt::LeftButton, {}, middle);
  const uint32_t expected = uint32_t(volume->GetPos()) * 65537u;
  EXPECT_EQ(window->engine()->GetVolume(), expected);
  EXPECT_EQ(recorded.devices.back()->volume, expected);
}

TEST_F(PlayerWindow, PlaysTheExactSamplesThroughAlsa) {
  // ALSA's "file" device: a null device whose stream is captured.
  const auto capture = fixture.books() / "capture.raw";
  const std::string device = "file:FILE=" + capture.string() + ",FORMAT=raw";
  runEnv = std::make_unique<AppRunEnv>(u"/file:\"" + fixture.volume(3) + u"\"");
  PlayerHost host = recorded.host();
  host.makeSink = [device] { return audio::makeAlsaPcmSink(device); };
  CMainDlg window(*runEnv, host);
  ASSERT_TRUE(window.OnInitDialog());
  ASSERT_TRUE(fixture.pumpUntil([&] { return window.seekBar()->GetPos() == window.engine()->GetDuration(); }));
  window.EndDialog(kExitOk);
  const std::string reference = audio::testing::referenceDecode(fixture.sweep());
  const std::string captured = audio::testing::fileBytes(capture);
  ASSERT_FALSE(reference.empty());
  ASSERT_EQ(captured.size(), reference.size());
  EXPECT_TRUE(captured == reference) << "the samples differ";
}

TEST_F(PlayerWindow, TheEndOfAVolumeOpensTheNextOnDiskUnlessPlayingThisOneOnly) {
  auto window = open(fixture.volume(2));
  ASSERT_TRUE(window->engine());
  ASSERT_TRUE(fixture.playUntil(recorded, *window, [&] { return runEnv->GetBookPath() == fixture.volume(3); }));
  EXPECT_EQ(recorded.devices.size(), 2u);
  EXPECT_EQ(engineState(*window), audio::kStatePlaying);
  EXPECT_EQ(window->seekBar()->GetPos(), 0);

  // The last volume has no next one: the player stays on it, the button
  // offers play again, and play starts the volume from its beginning.
  ASSERT_TRUE(fixture.playUntil(recorded, *window, [&] { return engineState(*window) == audio::kStateStopped; }));
  fixture.pumpUntil([&] { return window->seekBar()->GetPos() == window->engine()->GetDuration(); });
  EXPECT_EQ(runEnv->GetBookPath(), fixture.volume(3));
  EXPECT_FALSE(window->playButton()->GetState()) << "shows play once the book has ended";
  window->show();
  testing::saveScreenshot(*window, "player-ended");
  QTest::mouseClick(window->playButton(), Qt::LeftButton);
  EXPECT_TRUE(window->playButton()->GetState());
  EXPECT_EQ(engineState(*window), audio::kStatePlaying);
  ASSERT_TRUE(fixture.playUntil(recorded, *window, [&] {
    return window->seekBar()->GetPos() > 0 && window->seekBar()->GetPos() < window->engine()->GetDuration();
  })) << "plays again from the start";

  // Play this volume only: the end pauses instead, and play starts the
  // same volume again.
  auto single = open(fixture.volume(1));
  QTest::mouseClick(single->playThisButton(), Qt::LeftButton);
  ASSERT_TRUE(single->playThisOnly());
  ASSERT_TRUE(fixture.playUntil(recorded, *single, [&] { return !single->playButton()->GetState(); }));
  EXPECT_EQ(runEnv->GetBookPath(), fixture.volume(1));
  QTest::mouseClick(single->playButton(), Qt::LeftButton);
  EXPECT_EQ(engineState(*single), audio::kStatePlaying);
  EXPECT_EQ(runEnv->GetBookPath(), fixture.volume(1));
}

TEST_F(PlayerWindow, PicturesAndSubtitlesSwitchAtTheirTimes) {
  auto window = open(fixture.volume(1));
  ASSERT_TRUE(window->engine());
  QTest::mouseClick(testing::findChild<QAbstractButton>(*window, kIdSubtitleButton), Qt::LeftButton);
  ASSERT_TRUE(window->subtitlesShown());
  EXPECT_EQ(window->height(), 693);
  EXPECT_FALSE(window->subtitleText()->isHidden());

  EXPECT_EQ(window->currentHref(), u"");
  ASSERT_TRUE(fixture.playUntil(recorded, *window, [&] { return !window->subtitleText()->GetText().empty(); }));
  EXPECT_EQ(window->subtitleText()->GetText(), u"첫째 자막: 언덕 위의 집");
  ASSERT_TRUE(fixture.playUntil(recorded, *window, [&] { return window->currentHref() == u"page1.png"; }));
  EXPECT_GE(window->seekBar()->GetPos(), 500);
  ASSERT_TRUE(fixture.playUntil(recorded, *window, [&] { return window->currentHref() == u"page2.png"; }));
  EXPECT_GE(window->seekBar()->GetPos(), 1000);
  EXPECT_EQ(window->subtitleText()->GetText(), u"둘째 자막: 끝까지 이어지는 꽤 긴 문장이 두 줄로 나뉩니다");
  EXPECT_GE(window->subtitleText()->Lines().size(), 2u) << "the long line wraps";
  window->show();
  testing::saveScreenshot(*window, "player-subtitles");

  // Dragging back before the picture's start finds the earlier picture and
  // subtitle again.
  CProgressBar* bar = window->seekBar();
  const QRect track = bar->TrackRect();
  const int x = track.left() + int(track.width() * 600.0 / window->engine()->GetDuration()) + 1;
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, track.center().y()));
  EXPECT_EQ(window->currentHref(), u"page1.png");
  EXPECT_EQ(window->subtitleText()->GetText(), u"첫째 자막: 언덕 위의 집");
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, track.center().y()));
  testing::saveScreenshot(*window, "player-picture");
}

// Grown by the subtitle band, a window near its screen's bottom moves up
// to stay on the screen (to its top when the screen is lower than the window).
TEST_F(PlayerWindow, TheWindowGrownBySubtitlesStaysOnItsScreen) {
  auto window = open(fixture.volume(1));
  window->show();
  const QRect area = window->screen()->availableGeometry();
  window->move(area.left() + 10, area.bottom() + 1 - window->frameGeometry().height());
  ASSERT_TRUE(fixture.pumpUntil([&] { return window->frameGeometry().bottom() == area.bottom(); }));
  window->OnSubtitle();
  ASSERT_TRUE(window->subtitlesShown());
  EXPECT_TRUE(fixture.pumpUntil([&] {
    const QRect frame = window->frameGeometry();
    return frame.height() > 463 && (area.contains(frame) || frame.top() == area.top());
  })) << window->frameGeometry().top()
      << " " << window->frameGeometry().bottom() << " in " << area.bottom();
}

TEST_F(PlayerWindow, ThePlaySettingIsRememberedAcrossRuns) {
  EXPECT_FALSE(ReadPlayThisOnly());
  {
    auto window = open(fixture.volume(1));
    EXPECT_FALSE(window->playThisButton()->GetState());
    QTest::mouseClick(window->playThisButton(), Qt::LeftButton);
  }
  auto again = open(fixture.volume(1));
  EXPECT_TRUE(again->playThisOnly());
  EXPECT_TRUE(again->playThisButton()->GetState());
  QTest::mouseClick(again->playThisButton(), Qt::LeftButton);
  EXPECT_FALSE(ReadPlayThisOnly());
}

TEST_F(PlayerWindow, PreviousRewindsOnOneClickAndOpensThePreviousVolumeOnTwo) {
  auto window = open(fixture.volume(2));
  ASSERT_TRUE(fixture.playUntil(recorded, *window, [&] { return window->seekBar()->GetPos() > 300; }));
  window->OnPrevious();
  EXPECT_NE(engineState(*window), audio::kStatePlaying) << "held at the start";
  ASSERT_TRUE(fixture.pumpUntil([&] { return !window->busy(); }));
  EXPECT_EQ(runEnv->GetBookPath(), fixture.volume(2));
  EXPECT_NE(engineState(*window), audio::kStatePaused) << "resumed after the click time";

  window->OnPrevious();
  window->OnPrevious();
  EXPECT_EQ(runEnv->GetBookPath(), fixture.volume(1));
  EXPECT_FALSE(window->busy());
  window->OnPrevious();
  window->OnPrevious();
  EXPECT_EQ(runEnv->GetBookPath(), fixture.volume(1)) << "the first volume has no previous one";
  EXPECT_NE(engineState(*window), audio::kStatePlaying);
  window->OnNext();
  EXPECT_EQ(runEnv->GetBookPath(), fixture.volume(2));
}

TEST_F(PlayerWindow, ABookWithoutASeriesOpensTheShelf) {
  // The real host's way: the running shelf is asked to come forward.
  std::atomic<int> raises{0};
  WindowMessageServer shelf(u"Vantiro 내서재", [&](WindowMessage id, std::string_view) -> uint32_t {
    raises += id == WindowMessage::Raise;
    return 0;
  });
  ASSERT_TRUE(shelf.listening());
  runEnv = std::make_unique<AppRunEnv>(u"/file:\"" + fixture.volume(1) + u"\"");
  PlayerHost host = recorded.host();
  host.openShelf = DefaultPlayerHost().openShelf;
  CMainDlg window(*runEnv, host);
  ASSERT_TRUE(window.OnInitDialog());
  QTest::mouseClick(testing::findChild<QAbstractButton>(window, kIdList), Qt::LeftButton);
  EXPECT_EQ(raises.load(), 1);
}

TEST_F(PlayerWindow, FailuresAreReportedAndTheFirstOneEndsThePlayer) {
  struct Case {
    std::u16string book;
    const char* message;
  };
  std::filesystem::copy_file(fixture.books() / "10000099001.hsc", fixture.books() / "broken.baud");
  // A recording of zeros, which is no sound at all; one larger than a
  // package entry may be (zeros too, inflated by nobody).
  const std::filesystem::path zeros = fixture.books() / "10000099005.baud";
  const std::filesystem::path large = fixture.books() / "10000099006.baud";
  ASSERT_TRUE(audio::testing::makeAudioBook(zeros, std::string(size_t(8) << 20, '\0'), {}));
  ASSERT_TRUE(audio::testing::makeAudioBook(large, std::string(unzip::kEntryLimit + 1, '\0'), {}));
  const char* noSound =
      "올바른 aud 포맷이 아닙니다.\n이 책 파일에는 재생할 수 있는 소리가 없습니다. 내서재에서 책을 삭제한 뒤 "
      "구매목록에서 "
      "다시 받아 주세요.";
  // The size named is the one the player refuses by.
  const std::string tooLarge = "소리 파일이 너무 커서 재생할 수 없습니다.\n이 책의 소리 파일이 재생할 수 있는 크기(" +
                               std::to_string(unzip::kEntryLimit >> 20) +
                               "MB)를 넘습니다. 다시 받아도 재생되지 않으니 고객센터로 문의해 주세요.";
  // No sound device is not among them: the book is still shown.
  const Case cases[] = {
      {u"", "읽기 에러 발생:0"},
      {fixture.volume(9), "읽기 에러 발생:"},
      {fromNativePath(fixture.books() / "broken.baud"), noSound},
      {fromNativePath(zeros), noSound},
      {fromNativePath(large), tooLarge.c_str()},
  };
  for (const Case& c : cases) {
    recorded = {};
    auto window = open(c.book);
    ASSERT_EQ(recorded.messages.size(), 1u) << c.message;
    EXPECT_EQ(recorded.messages[0].first, QStringLiteral("에러"));
    EXPECT_TRUE(recorded.messages[0].second.startsWith(QString::fromUtf8(c.message)))
        << recorded.messages[0].second.toStdString();
    EXPECT_EQ(recorded.exitCodes, std::vector<int>{kExitCancel});
  }
}

// A player without a sound device (a headset unplugged, a remote desktop)
// still shows its book and says inside the window, once and without a
// message box, that there is no device; ALSA's own lines stay off the
// standard error, which gets one line of the player's log.  Once a device
// is there, play plays into it.
TEST_F(PlayerWindow, WithoutASoundDeviceTheBookIsShownAndPlaysOnceADeviceIsThere) {
  const auto capture = fixture.books() / "late.raw";
  std::string device = "lumeno_no_such_device";
  runEnv = std::make_unique<AppRunEnv>(u"/file:\"" + fixture.volume(3) + u"\"");
  PlayerHost host = recorded.host();
  host.makeSink = [&device] { return audio::makeAlsaPcmSink(device); };
  CMainDlg window(*runEnv, host);
  ::testing::internal::CaptureStderr();
  const bool opened = window.OnInitDialog();
  const QString errorOutput = QString::fromStdString(::testing::internal::GetCapturedStderr());
  ASSERT_TRUE(opened);
  EXPECT_TRUE(recorded.messages.empty()) << recorded.messages[0].second.toStdString();
  EXPECT_TRUE(recorded.exitCodes.empty());
  ASSERT_TRUE(window.engine());
  EXPECT_EQ(window.shownTitle(), QStringLiteral("루메노 오디오북 시험"));
  EXPECT_EQ(window.shownVolumeName(), QStringLiteral("3권"));
  EXPECT_EQ(window.seekBar()->GetMax(), window.engine()->GetDuration());
  EXPECT_FALSE(window.playButton()->GetState()) << "offers play";
  EXPECT_FALSE(window.soundNotice()->isHidden());
  EXPECT_EQ(window.soundNotice()->shownCount(), 1);
  EXPECT_TRUE(window.soundNotice()->text().startsWith(QStringLiteral("사운드 시스템을 사용할 수 없습니다.")));
  EXPECT_FALSE(errorOutput.contains(QStringLiteral("ALSA lib"))) << errorOutput.toStdString();
  EXPECT_EQ(errorOutput.count(QStringLiteral("no sound device \"lumeno_no_such_device\"")), 1)
      << errorOutput.toStdString();
  window.show();
  testing::saveScreenshot(window, "player-no-device");

  device = "file:FILE=" + capture.string() + ",FORMAT=raw";
  QTest::mouseClick(window.playButton(), Qt::LeftButton);
  EXPECT_TRUE(window.playButton()->GetState());
  EXPECT_TRUE(window.soundNotice()->isHidden());
  ASSERT_TRUE(fixture.pumpUntil([&] { return window.seekBar()->GetPos() == window.engine()->GetDuration(); }));
  window.EndDialog(kExitOk);
  EXPECT_EQ(window.soundNotice()->shownCount(), 1);
  EXPECT_TRUE(recorded.messages.empty());
  const std::string reference = audio::testing::referenceDecode(fixture.sweep());
  ASSERT_FALSE(reference.empty());
  EXPECT_TRUE(audio::testing::fileBytes(capture) == reference) << "the samples differ";
}

// Pressing play while there is still no device says so again in the
// window; the log has its line once.
TEST_F(PlayerWindow, PlayWithoutADeviceStillTellsAgainInTheWindow) {
  runEnv = std::make_unique<AppRunEnv>(u"/file:\"" + fixture.volume(1) + u"\"");
  PlayerHost host = recorded.host();
  host.makeSink = [] { return audio::makeAlsaPcmSink("lumeno_no_such_device"); };
  CMainDlg window(*runEnv, host);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(window.OnInitDialog());
  window.show();
  QTest::mouseClick(window.soundNotice(), Qt::LeftButton);
  EXPECT_TRUE(window.soundNotice()->isHidden()) << "a click puts it away";
  QTest::mouseClick(window.playButton(), Qt::LeftButton);
  const QString errorOutput = QString::fromStdString(::testing::internal::GetCapturedStderr());
  EXPECT_FALSE(window.playButton()->GetState());
  EXPECT_FALSE(window.soundNotice()->isHidden());
  EXPECT_EQ(window.soundNotice()->shownCount(), 2);
  EXPECT_EQ(errorOutput.count(QStringLiteral("no sound device \"lumeno_no_such_device\"")), 1)
      << errorOutput.toStdString();
  EXPECT_TRUE(recorded.messages.empty());
}

// The position (orange on the control area) and the duration are bold
// text of the dialog's size, and their longest form fits their boxes.
TEST_F(PlayerWindow, TheTimesAreLegibleAndWhole) {
  auto window = open(fixture.volume(1));
  for (const int id : {kIdPosition, kIdDuration}) {
    const QLabel* label = testing::findChild<QLabel>(*window, id);
    ASSERT_TRUE(label) << id;
    EXPECT_GE(label->font().pixelSize(), 11) << id;
    EXPECT_TRUE(label->font().bold()) << id;
    for (const int ms : {0, 5999990, 6000000}) {
      const QString text = QString::fromStdU16String(audio::FormatTimeMs(ms));
      EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width()) << id << " " << text.toStdString();
      EXPECT_LE(label->fontMetrics().height(), label->height()) << id;
    }
  }
}

TEST(PlayerMessages, AnErrorShowsTheIconOfAnError) {
  const struct {
    const char* title;
    QMessageBox::Icon icon;
  } cases[] = {
      {"에러", QMessageBox::Critical},
      {"오류", QMessageBox::Critical},
      {"경고", QMessageBox::Warning},
      {"알림", QMessageBox::Information},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageIcon(QString::fromUtf8(c.title)), c.icon) << c.title;
}

TEST_F(PlayerWindow, KeysAndAnotherProgramsCloseEndIt) {
  {
    auto window = open(fixture.volume(1));
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(recorded.exitCodes, std::vector<int>{kExitOk});
  }
  recorded.exitCodes.clear();
  auto window = open(fixture.volume(1));
  ASSERT_TRUE(sendClose(kPlayerCaption).has_value());
  ASSERT_TRUE(fixture.pumpUntil([&] { return window->hasEnded(); }));
  EXPECT_EQ(recorded.exitCodes, std::vector<int>{kExitCancel});
  EXPECT_FALSE(window->engine());
}

// The warning and a missing sound device are two facts: the device's
// failure neither hides the warning nor is hidden by it.
TEST_F(PlayerWindow, ATimingFileOverItsLimitIsToldWithOrWithoutASoundDevice) {
  const auto book = fixture.books() / "10000099201.baud";
  const std::string subtitles = "<subtitle>" + std::string(audio::kTimingFileLimit, ' ') + "</subtitle>";
  ASSERT_TRUE(audio::testing::makeAudioBook(book, audio::testing::fileBytes(fixture.sweep()),
                                            {{"aud/subtitle.xml", subtitles}}));
  for (const bool device : {true, false}) {
    SCOPED_TRACE(device ? "with a sound device" : "without one");
    recorded.messages.clear();
    runEnv = std::make_unique<AppRunEnv>(u"/file:\"" + fromNativePath(book) + u"\"");
    PlayerHost host = recorded.host();
    if (!device) host.makeSink = [] { return audio::makeAlsaPcmSink("lumeno_no_such_device"); };
    CMainDlg window(*runEnv, host);
    ASSERT_TRUE(window.OnInitDialog());
    ASSERT_TRUE(fixture.pumpUntil([&] { return !window.listsLoading(); }));
    ASSERT_EQ(recorded.messages.size(), 1u);
    EXPECT_EQ(recorded.messages[0].first, QStringLiteral("경고"));
    EXPECT_TRUE(recorded.messages[0].second.contains(QStringLiteral("32MB")))
        << recorded.messages[0].second.toStdString();
    EXPECT_EQ(window.playButton()->GetState(), device) << "the sound plays where it can";
    EXPECT_EQ(window.soundNotice()->shownCount(), device ? 0 : 1);
    if (!device) {
      EXPECT_TRUE(window.soundNotice()->text().contains(QStringLiteral("사운드")));
    }
  }
}

// A list just under its limit takes seconds to read; the window closed
// meanwhile does not wait for it.  The whole reading is timed first on this
// machine: a close that waited for it would take about as long, one that
// gives it up only what the step under way still needs (the bytes'
// decoding at most), under a second on a quiet machine.
TEST_F(PlayerWindow, ClosingWhileALongListIsReadEndsAtOnce) {
  const auto book = fixture.books() / "10000099301.baud";
  const std::string item = R"(<item start="00:00.00" end="00:01.00"><![CDATA[a line]]></item>)";
  std::string subtitles = "<subtitle>";
  while (subtitles.size() + item.size() + 16 < audio::kTimingFileLimit) subtitles += item;
  subtitles += "</subtitle>";
  ASSERT_TRUE(audio::testing::makeAudioBook(book, audio::testing::fileBytes(fixture.sweep()),
                                            {{"aud/subtitle.xml", subtitles}}));
  runEnv = std::make_unique<AppRunEnv>(u"/file:\"" + fromNativePath(book) + u"\"");
  QElapsedTimer reading;
  reading.start();
  {
    CMainDlg whole(*runEnv, recorded.host());
    ASSERT_TRUE(whole.OnInitDialog()) << (recorded.messages.empty() ? "" : recorded.messages[0].second.toStdString());
    ASSERT_TRUE(fixture.pumpUntil([&] { return !whole.listsLoading(); }));
  }
  const qint64 wholeReading = reading.elapsed();

  auto window = std::make_unique<CMainDlg>(*runEnv, recorded.host());
  ASSERT_TRUE(window->OnInitDialog());
  ASSERT_TRUE(window->listsLoading());
  QElapsedTimer closing;
  closing.start();
  window->EndDialog(kExitCancel);
  window.reset();
  EXPECT_LT(closing.elapsed(), std::max<qint64>(1000, wholeReading / 4))
      << "closing took " << closing.elapsed() << " ms, the whole reading " << wholeReading << " ms";
  EXPECT_TRUE(recorded.messages.empty());
}

TEST_F(PlayerWindow, SubtitlesAskedForInABookWithoutThemAreRefused) {
  const auto book = fixture.books() / "10000099101.baud";
  ASSERT_TRUE(audio::testing::makeAudioBook(book, audio::testing::fileBytes(fixture.sweep())));
  auto window = open(fromNativePath(book));
  ASSERT_TRUE(window->engine());
  window->OnSubtitle();
  ASSERT_EQ(recorded.messages.size(), 1u);
  EXPECT_EQ(recorded.messages[0].second, QStringLiteral("지원 되지 않는 기능입니다"));
  EXPECT_FALSE(window->subtitlesShown());
}

}  // namespace
}  // namespace lumeno::sonaro
