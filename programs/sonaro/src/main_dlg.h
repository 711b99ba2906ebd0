// `CMainDlg`, the audio-book player's window ("AUDIO ORBEN"): it owns the
// engine of the current volume, shows the book's picture (the cover, or the
// timed image of the moment), title and volume name, the position and
// duration, the subtitle line, and offers play and pause, seeking, the
// previous and next volume, volume and mute, the play-this-volume-only
// switch (remembered across runs), the list button and the subtitle switch.
// At the end of a volume it goes on to the next one on disk.
//
// The engine reports progress on its own thread; the report reaches the
// window as a posted event carrying the engine's generation, so a report
// from a volume already closed is dropped.  A book's timed lists are read on
// a thread of their own, so a long list keeps neither the window nor the
// sound waiting; the pictures and subtitles follow the sound once read.  Messages for the user go
// through a presenter the tests replace.
#pragma once

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "audio/wendle.h"
#include "list_dlg.h"
#include "runenv/app_run_env.h"
#include "sonaro/retrieve_jobs.h"
#include "sonaro/series_list.h"
#include "sonaro/volume_list.h"
#include "ui/strip_button.h"
#include "ui/window_message_relay.h"

namespace lumeno::sonaro {

class CBiBtnCtrl;
class CProgressBar;
class CFormattedText;
class NoticeBand;

// Control identifiers.
enum ControlId : int {
  kIdPicture = 1018,
  kIdPlay = 1006,
  kIdSeekBar = 1005,
  kIdPosition = 1008,
  kIdDuration = 1007,
  kIdPrevious = 1009,
  kIdNext = 1010,
  kIdVolumeBar = 1011,
  kIdMute = 1012,
  kIdPlayThis = 1013,
  kIdList = 1014,
  kIdSubtitleButton = 1020,
  kIdSubtitleText = 1019,
};

// The exit codes of the OK and Cancel commands.
inline constexpr int kExitOk = 1;
inline constexpr int kExitCancel = 2;

// What the window needs from outside; the program's own defaults show
// message boxes, play through ALSA and start the shelf.
struct PlayerHost {
  std::function<void(const QString& title, const QString& text)> showMessage;
  audio::PcmSinkFactory makeSink;
  // Brings the shelf forward, or starts it.
  std::function<void()> openShelf;
  // Called once when the window ends, with the exit code.
  std::function<void(int exitCode)> ended;
};
PlayerHost DefaultPlayerHost();

// The icon of a message by its title: an error's for "에러" and "오류", a
// warning's for "경고", else an information's.
QMessageBox::Icon MessageIcon(const QString& title);
// A modal message box with that icon, as the program shows its messages.
void ShowMessageBox(const QString& title, const QString& text);

class CMainDlg : public QWidget {
  Q_OBJECT
 public:
  CMainDlg(AppRunEnv& runEnv, PlayerHost host);
  ~CMainDlg() override;

  // Set-up: lays the window out, opens and plays the first book.  False
  // when that failed (the window has then ended with Cancel).
  bool OnInitDialog();

  // The commands, as the buttons and keys give them.
  void OnPlay();
  void OnPrevious();
  void OnNext();
  void OnMute();
  void OnPlayThis();
  void OnList();
  void OnSubtitle();
  void EndDialog(int exitCode);

  // Volume navigation: on disk, else through the store's series list.
  void OpenNeighbourVolume(int direction);
  // Whether the book is a volume of a store series, whose list the store
  // gives.
  bool InStoreSeries() const;
  bool FetchSeriesList();
  void SeriesNext() { SeriesStep(+1); }
  void SeriesPrevious() { SeriesStep(-1); }
  void OpenSeriesVolume(const std::u16string& informationUrl);
  void ShowSeriesWindow();
  // Opens the series window's row: from disk when it is there, else
  // through the store.
  void OpenListedVolume(size_t row);

  // For tests and screenshots.
  audio::CWendle* engine() const { return engine_.get(); }
  CProgressBar* seekBar() const { return seekBar_; }
  CProgressBar* volumeBar() const { return volumeBar_; }
  CBiBtnCtrl* playButton() const { return playButton_; }
  CBiBtnCtrl* playThisButton() const { return playThisButton_; }
  CFormattedText* subtitleText() const { return subtitleText_; }
  // The notice shown in the window when there is no sound device.
  NoticeBand* soundNotice() const { return soundNotice_; }
  // The title and volume name drawn under the picture: the companion
  // file's, else those the book's own package carries.
  QString shownTitle() const;
  QString shownVolumeName() const;
  QLabel* positionLabel() const { return positionLabel_; }
  const std::u16string& currentHref() const { return imageState_.currentHref; }
  bool subtitlesShown() const { return subtitlesShown_; }
  bool playThisOnly() const { return playThisOnly_; }
  bool busy() const { return busy_; }
  // The current volume's timed lists are still being read.
  bool listsLoading() const { return listsLoading_.valid(); }
  bool hasEnded() const { return ended_; }
  CListDlg* seriesWindow() const { return seriesWindow_; }
  const std::vector<SeriesVolume>& seriesVolumes() const { return seriesVolumes_; }
  const std::vector<ListedVolume>& listedVolumes() const { return listedVolumes_; }
  bool seriesFetched() const { return seriesFetched_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class PositionEvent;
  class ListsReadEvent;
  static void notify(void* user, int durationMs, int positionMs);

  bool OpenBook();
  // Reads the engine's timed lists on a thread of their own; the window
  // takes them when it is told they are read.
  void startReadingLists();
  void takeLists();
  // Closes and drops the engine, once its lists are no longer being read.
  void closeEngine();
  // Opens the engine's sound device; without one, says so in the window
  // (the first time, or when `asked` by a press of play) and logs why once.
  bool openDevice(bool asked);
  void OnPosition(int position);
  void OnSeekPressed();
  void OnSeekDragged(int position);
  void OnSeekReleased();
  void OnVolumeReleased();
  void OnPreviousTimer();
  void followSeekBar();
  void layoutControls();
  void showPicture();
  const QImage& pictureImage();
  void drawClippedText(QPainter& painter, const QRect& rect, const QString& text);
  void SeriesStep(int direction);
  void openVolumeOnDisk(const std::u16string& path);
  int currentSeriesIndex() const;
  void selectCurrentVolume();
  void placeSeriesWindow(const QRect& frame);

  AppRunEnv& runEnv_;
  PlayerHost host_;
  std::unique_ptr<audio::CWendle> engine_;
  std::atomic<int> generation_{0};
  bool busy_ = false;
  const audio::CImg* imageList_ = nullptr;
  const audio::CSubtitle* subtitleList_ = nullptr;
  std::future<void> listsLoading_;
  audio::ImageSyncState imageState_;
  audio::SubtitleSyncState subtitleState_;
  int durationMs_ = 0;
  uint32_t savedVolume_ = 0;
  bool playThisOnly_ = false;
  bool muted_ = false;
  bool subtitlesShown_ = false;
  int prevClickState_ = 0;
  bool ended_ = false;
  bool deviceOpen_ = false;
  bool deviceLogged_ = false;
  // The recording played to its end and nothing followed: play starts it
  // again.
  bool atEnd_ = false;
  // The decoded picture and the href it was decoded for ("" the cover).
  std::optional<std::u16string> pictureHref_;
  QImage picture_;

  CBiBtnCtrl* playButton_ = nullptr;
  CProgressBar* seekBar_ = nullptr;
  QLabel* positionLabel_ = nullptr;
  QLabel* durationLabel_ = nullptr;
  ui::StripButton* previousButton_ = nullptr;
  ui::StripButton* nextButton_ = nullptr;
  CProgressBar* volumeBar_ = nullptr;
  CBiBtnCtrl* muteButton_ = nullptr;
  CBiBtnCtrl* playThisButton_ = nullptr;
  ui::StripButton* listButton_ = nullptr;
  ui::StripButton* subtitleButton_ = nullptr;
  CFormattedText* subtitleText_ = nullptr;
  NoticeBand* soundNotice_ = nullptr;
  bool seriesFetched_ = false;
  std::vector<SeriesVolume> seriesVolumes_;
  std::vector<ListedVolume> listedVolumes_;  // the series window's rows
  RetrieveJobList jobList_;
  QPointer<CListDlg> seriesWindow_;
  int borderWidth_ = 0;
  int borderHeight_ = 0;
  QTimer previousTimer_;  // timer 1001: the previous button's second click
  std::unique_ptr<ui::WindowMessageRelay> relay_;
};

}  // namespace lumeno::sonaro
