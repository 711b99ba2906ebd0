// The player window; see main_dlg.h.
#include "main_dlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>

#include "bi_btn_ctrl.h"
#include "download_dlg.h"
#include "formatted_text.h"
#include "list_dlg.h"
#include "notice_band.h"
#include "platform/image_codec.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/window_messages.h"
#include "progress_bar.h"
#include "retrieve_dlg.h"
#include "runenv/running_programs.h"
#include "skin.h"
#include "sonaro/player_instance.h"
#include "sonaro/player_settings.h"
#include "sonaro/volume_paths.h"
#include "ui/qt_text.h"
#include "ui/screen_area.h"
#include "unzip/checked_reading.h"

namespace lumeno::sonaro {
namespace {

Q_LOGGING_CATEGORY(playerLog, "lumeno.sonaro")

using lumeno::ui::ToQString;

constexpr int kWidth = 300;
constexpr int kHeight = 463;
constexpr int kSubtitleBand = 230;
// A second press of "previous" within this time opens the volume before; a later one counts as a
// new first press.
constexpr int kPreviousClickMs = 250;
const QColor kTopArea(0xEF, 0xEF, 0xEF);
const QColor kControlArea(0x5B, 0x5B, 0x65);
const QColor kSeparator(0x47, 0x44, 0x46);
const QColor kSubtitleArea(0x3D, 0x3C, 0x42);
// 260 wide and 218 high, from y 20 to 237; the title starts below it at 251.
const QRect kPictureRect(20, 20, kWidth - 40, 218);
const QString kNoSoundDevice = QStringLiteral(
    "사운드 시스템을 사용할 수 없습니다. 사운드 장치와 스피커 및 헤드셋이 정확히 연결 되어 있는지 확인해 주시기 "
    "바랍니다.");
// Why the recording does not play, and what helps: a recording larger than
// the player takes stays so however often it is downloaded; one that does
// not decode may be a damaged download.  The size named is the package
// entry limit the engine refuses by.
QString SoundFailureText(int errorCode) {
  // The shift by 20 turns bytes into megabytes.
  if (errorCode == audio::kErrorSoundTooLarge)
    return QStringLiteral(
               "소리 파일이 너무 커서 재생할 수 없습니다.\n이 책의 소리 파일이 재생할 수 있는 크기(%1MB)를 "
               "넘습니다. 다시 받아도 재생되지 않으니 고객센터로 문의해 주세요.")
        .arg(unzip::kEntryLimit >> 20);
  return QStringLiteral(
      "올바른 aud 포맷이 아닙니다.\n이 책 파일에는 재생할 수 있는 소리가 없습니다. 내서재에서 책을 "
      "삭제한 뒤 구매목록에서 다시 받아 주세요.");
}

const QString kTimingFileTooLarge =
    QStringLiteral("그림·자막 목록 파일이 %1MB를 넘어 읽지 않았습니다. 그림과 자막 없이 재생합니다.")
        .arg(audio::kTimingFileLimit >> 20);
// The interface font: "돋움" and "Microsoft Sans Serif" both stand for
// Nanum Gothic here.
QFont interfaceFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("NanumGothic"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// The times are bold and as large as the dialog's own text: the position's
// orange on the control area is a faint pair at any smaller size.  Set a
// little closer than the font's own spacing, "100:00.00" still fits beside
// the seek bar.
QLabel* timeLabel(QWidget* parent, const char* text, const QColor& color) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  QFont font = interfaceFont(11, true);
  font.setLetterSpacing(QFont::PercentageSpacing, 92);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

}  // namespace

// A position reported by the engine, stamped with the generation of the book it belongs to. The
// stamp lets event() drop positions that were still queued when another book was opened.
class CMainDlg::PositionEvent : public QEvent {
 public:
  static const QEvent::Type kType = QEvent::Type(1027);  // the engine's position notification
  PositionEvent(int generation, int position) : QEvent(kType), generation(generation), position(position) {}
  int generation;
  int position;
};

// Tells the window that the worker has read the picture and subtitle lists of the book with this
// generation.
class CMainDlg::ListsReadEvent : public QEvent {
 public:
  static inline const QEvent::Type kType = QEvent::Type(QEvent::registerEventType());
  explicit ListsReadEvent(int generation) : QEvent(kType), generation(generation) {}
  int generation;
};

// The icon follows from the title alone, so a new kind of title shows the information icon until
// it is added here.
QMessageBox::Icon MessageIcon(const QString& title) {
  if (title == QStringLiteral("에러") || title == QStringLiteral("오류")) return QMessageBox::Critical;
  if (title == QStringLiteral("경고")) return QMessageBox::Warning;
  return QMessageBox::Information;
}

void ShowMessageBox(const QString& title, const QString& text) {
  QMessageBox box(MessageIcon(title), title, text, QMessageBox::Ok);
  box.exec();
}

// The window shows its messages, makes its sound output, opens the shelf and ends the program
// through these functions, so a caller can put others in their place.
PlayerHost DefaultPlayerHost() {
  PlayerHost host;
  host.showMessage = &ShowMessageBox;
  host.makeSink = audio::defaultPcmSinkFactory();
  host.openShelf = [] {
    if (windowExists(kShelfCaption)) {
      sendRaise(kShelfCaption);
      return;
    }
    startProgram(u"VantiroShelf", u"", programFolder());
  };
  host.ended = [](int exitCode) { QCoreApplication::exit(exitCode); };
  return host;
}

// Builds and connects the controls but opens no book; OnInitDialog has to follow before the window
// is of use.
CMainDlg::CMainDlg(AppRunEnv& runEnv, PlayerHost host) : runEnv_(runEnv), host_(std::move(host)) {
  setWindowTitle(ToQString(kPlayerCaption));
  setObjectName(QStringLiteral("player"));
  setWindowIcon(QIcon(SkinBitmap(128, true)));
  setFont(interfaceFont(11, false));

  playButton_ = new CBiBtnCtrl(this);
  playButton_->SetBitmaps(215, 214, 228, 231, 234, 235);
  seekBar_ = new CProgressBar(this);
  seekBar_->SetBitmaps(218, 221, 222);
  seekBar_->SetMargins(4, 4);
  positionLabel_ = timeLabel(this, "00:00", QColor(0xF1, 0x65, 0x30));
  durationLabel_ = timeLabel(this, "99:99", Qt::white);
  previousButton_ = new ui::StripButton(this, "sonaro", 216, 3);
  nextButton_ = new ui::StripButton(this, "sonaro", 213, 3);
  volumeBar_ = new CProgressBar(this);
  volumeBar_->SetBitmaps(217, 220, 219);
  volumeBar_->SetMargins(4, 4);
  muteButton_ = new CBiBtnCtrl(this);
  muteButton_->SetBitmaps(211, 227, 229, 230);
  playThisButton_ = new CBiBtnCtrl(this);
  playThisButton_->SetBitmaps(225, 224, 232, 233);
  listButton_ = new ui::StripButton(this, "sonaro", 226, 2);
  subtitleButton_ = new ui::StripButton(this, "sonaro", 238, 2);
  subtitleText_ = new CFormattedText(this);
  soundNotice_ = new NoticeBand(this);

  // Each control is named by its identifier.
  const std::pair<QWidget*, int> named[] = {
      {playButton_, kIdPlay},         {seekBar_, kIdSeekBar},         {positionLabel_, kIdPosition},
      {durationLabel_, kIdDuration},  {previousButton_, kIdPrevious}, {nextButton_, kIdNext},
      {volumeBar_, kIdVolumeBar},     {muteButton_, kIdMute},         {playThisButton_, kIdPlayThis},
      {listButton_, kIdList},         {subtitleButton_, kIdSubtitleButton}, {subtitleText_, kIdSubtitleText}};
  for (const auto& [control, id] : named) control->setObjectName(QString::number(id));

  connect(playButton_, &QAbstractButton::clicked, this, &CMainDlg::OnPlay);
  connect(previousButton_, &QAbstractButton::clicked, this, &CMainDlg::OnPrevious);
  connect(nextButton_, &QAbstractButton::clicked, this, &CMainDlg::OnNext);
  connect(muteButton_, &QAbstractButton::clicked, this, &CMainDlg::OnMute);
  connect(playThisButton_, &QAbstractButton::clicked, this, &CMainDlg::OnPlayThis);
  connect(listButton_, &QAbstractButton::clicked, this, &CMainDlg::OnList);
  connect(subtitleButton_, &QAbstractButton::clicked, this, &CMainDlg::OnSubtitle);
  connect(seekBar_, &CProgressBar::clicked, this, &CMainDlg::OnSeekPressed);
  connect(seekBar_, &CProgressBar::dragged, this, &CMainDlg::OnSeekDragged);
  connect(seekBar_, &CProgressBar::released, this, &CMainDlg::OnSeekReleased);
  connect(volumeBar_, &CProgressBar::released, this, &CMainDlg::OnVolumeReleased);
  previousTimer_.setSingleShot(true);
  previousTimer_.setInterval(kPreviousClickMs);
  connect(&previousTimer_, &QTimer::timeout, this, &CMainDlg::OnPreviousTimer);

  relay_ = std::make_unique<ui::WindowMessageRelay>(kPlayerCaption, this);
}

// The relay goes first, so no further message arrives during the teardown. closeEngine then waits
// for the list reader, which holds a pointer to this window.
CMainDlg::~CMainDlg() {
  relay_.reset();
  delete seriesWindow_.data();
  closeEngine();
}

// Sets the starting state, opens the book and begins to play if there is a sound device. On false
// EndDialog has already run, and the caller must not show the window.
bool CMainDlg::OnInitDialog() {
  playThisOnly_ = ReadPlayThisOnly();
  muted_ = subtitlesShown_ = false;
  prevClickState_ = 0;
  savedVolume_ = 0;
  seekBar_->SetMax(200);
  volumeBar_->SetMax(100);
  playThisButton_->SetState(playThisOnly_);
  subtitleText_->SetLineGap(5);
  layoutControls();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  if (!OpenBook()) {
    EndDialog(kExitCancel);
    return false;
  }
  if (deviceOpen_) {
    engine_->Play();
    playButton_->SetState(true);
  }
  update();
  return true;
}

// Places all controls for the window with or without the subtitle band. The band pushes everything
// below the picture down by 230, so the height goes from 463 to 693; the subtitle text itself
// keeps its place inside the band, which spans y 300 to 529.
void CMainDlg::layoutControls() {
  const int shift = subtitlesShown_ ? kSubtitleBand : 0;
  setFixedSize(kWidth, kHeight + shift);
  seekBar_->setGeometry(46, 311 + shift, 208, 22);
  // The times are "mm:ss.hh" (or "mmm:ss.hh"): wider than their boxes, so
  // they take the whole margin beside the seek bar.
  positionLabel_->setGeometry(0, 314 + shift, 50, 14);
  durationLabel_->setGeometry(250, 314 + shift, 50, 14);
  playButton_->setGeometry(119, 341 + shift, 59, 59);
  previousButton_->setGeometry(70, 358 + shift, 33, 25);
  nextButton_->setGeometry(197, 358 + shift, 33, 25);
  muteButton_->setGeometry(15, 427 + shift, 21, 18);
  volumeBar_->setGeometry(36, 428 + shift, 66, 19);
  playThisButton_->setGeometry(129, 425 + shift, 70, 25);
  listButton_->setGeometry(202, 425 + shift, 41, 25);
  subtitleButton_->setGeometry(246, 425 + shift, 41, 25);
  subtitleText_->setGeometry(34, 333, 234, 165);
  subtitleText_->setVisible(subtitlesShown_);
  // Grown by the subtitle band, the window stays on its screen.
  if (isVisible()) {
    const QRect frame = frameGeometry();
    const QRect inside = ui::MovedInside(frame, ui::ScreenAreaOf(*this, frame));
    if (inside != frame) move(inside.topLeft());
  }
  update();
}

// Lets go of the book and everything that points into it; calling it with no book open does no
// harm. The list reader uses the engine through a plain pointer, so it must have ended before the
// engine is destroyed, and the list pointers are cleared because they refer to the engine's own
// data.
void CMainDlg::closeEngine() {
  if (listsLoading_.valid()) {
    // A list near its size limit takes seconds to read: given up, the
    // reading ends at its next step and the window closes at once.
    engine_->StopReadingLists();
    listsLoading_.wait();
  }
  listsLoading_ = {};
  imageList_ = nullptr;
  subtitleList_ = nullptr;
  if (engine_) engine_->Close();
  engine_.reset();
}

// Replaces the current book by the one the run environment names. On success the book is ready but
// not playing, and the caller decides whether to call Play. On failure the user has been told and
// engine_ is null.
bool CMainDlg::OpenBook() {
  closeEngine();
  // From here on, events still queued from the previous book carry an old number and are ignored.
  ++generation_;
  const std::u16string& path = runEnv_.GetBookPath();
  // Callers build the text before the call, since closing drops the engine that the error code
  // comes from.
  auto fail = [&](const QString& text) {
    closeEngine();
    host_.showMessage(QStringLiteral("에러"), text);
    update();
    return false;
  };
  // An empty path leaves engine_ null, and the message below then shows code 0.
  if (!path.empty()) engine_ = std::make_unique<audio::CWendlePlayer>(path, host_.makeSink);
  if (!engine_ || !engine_->CanOpen() || !engine_->OpenPackage() || !engine_->IsPackageOpen())
    return fail(ToQString(u16format(u"읽기 에러 발생:%d", engine_ ? engine_->GetErrorCode() : 0)));
  if (!engine_->OpenAudio()) return fail(SoundFailureText(engine_->GetErrorCode()));

  durationMs_ = engine_->GetDuration();
  durationLabel_->setText(ToQString(audio::FormatTimeMs(durationMs_)));
  seekBar_->SetMax(durationMs_);
  positionLabel_->setText(ToQString(audio::FormatTimeMs(engine_->GetPosition())));
  engine_->SetNotify(&CMainDlg::notify, this);
  imageState_ = {};
  // The new book may use the same reference as the old one, such as the empty one for the cover,
  // so the cached picture has to be forgotten explicitly.
  pictureHref_.reset();
  subtitleState_ = {};
  subtitleText_->SetText({});
  startReadingLists();
  atEnd_ = false;
  seekBar_->SetPos(0);
  // From here the bar counts in the 16 bits that hold one half of the engine's volume value.
  volumeBar_->SetMax(65535);
  // Without a sound device the book is still shown, and plays once a
  // device is there.
  openDevice(false);
  update();
  return true;
}

// Reads both lists on another thread so that a long one does not hold up the window. The engine
// pointer stays good because closeEngine waits for this task before it destroys the engine.
void CMainDlg::startReadingLists() {
  audio::CWendle* engine = engine_.get();
  const int generation = generation_.load();
  listsLoading_ = std::async(std::launch::async, [this, engine, generation] {
    engine->GetImageList();
    engine->GetSubtitleList();
    QCoreApplication::postEvent(this, new ListsReadEvent(generation));
  });
}

// Runs in the window's thread once the reader has reported. get() also empties the future, so the
// next closeEngine has nothing left to wait for.
void CMainDlg::takeLists() {
  listsLoading_.get();
  imageList_ = &engine_->GetImageList();
  subtitleList_ = &engine_->GetSubtitleList();
  // The picture and subtitle for the present position are shown at once, since a paused book may
  // send no new position. While the user holds the seek bar or a book is being opened, this is
  // left to the next update.
  if (!busy_) {
    const int position = seekBar_->GetPos();
    if (audio::SyncImage(*imageList_, position, imageState_)) showPicture();
    if (audio::SyncSubtitle(*subtitleList_, position, subtitleState_)) subtitleText_->SetText(subtitleState_.shownText);
  }
  // Comes last because a message box runs its own event loop, in which positions are already
  // handled with the new lists.
  if (engine_->TimingFileRefused()) host_.showMessage(QStringLiteral("경고"), kTimingFileTooLarge);
}

// Tries to get the sound device; `asked` is true when the user pressed play. Success takes over
// the engine's volume, failure puts the play button back to its off state.
bool CMainDlg::openDevice(bool asked) {
  deviceOpen_ = engine_->Prepare();
  if (deviceOpen_) {
    soundNotice_->hide();
    savedVolume_ = engine_->GetVolume();
    // The low 16 bits are one half of the volume value and fit the bar's range of 0 to 65535.
    volumeBar_->SetPos(int(savedVolume_ & 0xFFFF));
    return true;
  }
  playButton_->SetState(false);
  if (!deviceLogged_) {
    deviceLogged_ = true;
    qCWarning(playerLog, "%s", engine_->GetDeviceFailure().c_str());
  }
  // Told once, and again when a press of play finds no device still.
  if (asked || soundNotice_->shownCount() == 0)
    soundNotice_->Show(QStyle::SP_MessageBoxCritical, kNoSoundDevice, kPictureRect.left(), kPictureRect.bottom() + 1,
                       kPictureRect.width());
  return false;
}

// Posts the position instead of using it, so that the widgets are touched in the window's thread
// whichever thread the engine calls from.
void CMainDlg::notify(void* user, int, int positionMs) {
  auto* self = static_cast<CMainDlg*>(user);
  QCoreApplication::postEvent(self, new PositionEvent(self->generation_.load(), positionMs));
}

bool CMainDlg::event(QEvent* event) {
  if (event->type() == PositionEvent::kType) {
    const auto* position = static_cast<PositionEvent*>(event);
    // Both checks are needed: the generation rejects another book's position, and the engine is
    // null after a book that failed to open.
    if (position->generation == generation_.load() && engine_) OnPosition(position->position);
    return true;
  }
  if (event->type() == ListsReadEvent::kType) {
    // A closed book leaves the future empty, and get() on an empty one is not allowed.
    if (static_cast<ListsReadEvent*>(event)->generation == generation_.load() && listsLoading_.valid()) takeLists();
    return true;
  }
  if (event->type() == ui::WindowMessageEvent::kType) {
    // A starting player sends Close to take this one's place; other messages bring the window to
    // the front.
    if (static_cast<ui::WindowMessageEvent*>(event)->id() == WindowMessage::Close) {
      EndDialog(kExitCancel);
    } else {
      raise();
      activateWindow();
    }
    return true;
  }
  return QWidget::event(event);
}

// Moves the bar, the time, the picture and the subtitle along with the sound, and goes on to the
// next volume at the end. While busy_ is set the display is left alone, so it does not jump under
// the user's hand.
void CMainDlg::OnPosition(int position) {
  if (!busy_) {
    seekBar_->SetPos(position);
    positionLabel_->setText(ToQString(audio::FormatTimeMs(position)));
    if (imageList_ && audio::SyncImage(*imageList_, position, imageState_)) showPicture();
    if (subtitleList_ && audio::SyncSubtitle(*subtitleList_, position, subtitleState_))
      subtitleText_->SetText(subtitleState_.shownText);
  }
  // The end is recognised by a position equal to the duration that OpenBook stored.
  if (position != durationMs_) return;
  // Looks on disk only: playing on by itself never fetches a volume from the store.
  const std::u16string next = playThisOnly_ ? std::u16string() : NextVolumePath(runEnv_.GetBookPath());
  if (next.empty()) {
    // The recording has ended: the button offers play, which starts it
    // again from its beginning.
    engine_->Pause();
    playButton_->SetState(false);
    atEnd_ = true;
    return;
  }
  // Opening can show a message box, whose event loop would otherwise let positions change the
  // display halfway through.
  busy_ = true;
  runEnv_.SetLocalBook(next);
  if (OpenBook()) engine_->Play();
  busy_ = false;
}

void CMainDlg::showPicture() { update(kPictureRect); }

// The button's state stands for what the user wants, playing or paused, and other methods read it
// to decide whether to go on playing.
void CMainDlg::OnPlay() {
  if (!engine_) return;
  if (playButton_->GetState()) {
    playButton_->SetState(false);
    engine_->Pause();
    return;
  }
  // The device is tried again at each press, so one plugged in later is found without opening the
  // book again.
  if (!deviceOpen_ && !openDevice(true)) return;
  if (atEnd_) {
    atEnd_ = false;
    engine_->Seek(0);
  }
  playButton_->SetState(true);
  engine_->Play();
}

// One press returns to the start of the recording, two quick ones open the volume before. Presses
// at 0 and 180 ms open it; presses at 0 and 400 ms go back to the start twice. busy_ stays set
// after the first press until the timer runs out or the second press has been handled.
void CMainDlg::OnPrevious() {
  busy_ = true;
  if (prevClickState_ == 1) {
    prevClickState_ = 2;
    // The timer must not fire while the other volume is being opened, where a dialog may run its
    // own event loop.
    previousTimer_.stop();
    OpenNeighbourVolume(-1);
    prevClickState_ = 0;
    busy_ = false;
    return;
  }
  prevClickState_ = 1;
  if (engine_) {
    engine_->Pause();
    engine_->Seek(0);
    atEnd_ = false;
  }
  previousTimer_.start();
}

// No second press came: playing goes on from the start if the button still says so, and the
// display follows the sound again.
void CMainDlg::OnPreviousTimer() {
  if (prevClickState_ != 1) return;
  prevClickState_ = 0;
  if (engine_ && playButton_->GetState()) engine_->Play();
  busy_ = false;
}

void CMainDlg::OnNext() { OpenNeighbourVolume(+1); }

// A volume on disk comes first; the store is asked only when there is none and the book belongs to
// a store series.
void CMainDlg::OpenNeighbourVolume(int direction) {
  const std::u16string path = NeighbourVolumePath(runEnv_.GetBookPath(), direction);
  if (path.empty()) {
    // A volume of a store series may be fetched instead.
    if (InStoreSeries()) SeriesStep(direction);
    return;
  }
  openVolumeOnDisk(path);
}

void CMainDlg::openVolumeOnDisk(const std::u16string& path) {
  busy_ = true;
  runEnv_.SetLocalBook(path);
  // A paused player stays paused in the new volume.
  if (OpenBook() && playButton_->GetState()) engine_->Play();
  busy_ = false;
  selectCurrentVolume();
}

// A rented companion marks a volume of a store series; a volume the shelf
// downloaded comes without one, and is known by the series list its own
// package names.
bool CMainDlg::InStoreSeries() const {
  return engine_ && (engine_->GetCompanionKind() == audio::kBookKindHul || !engine_->GetMeta(u"lendinfo_path").empty());
}

// Fetches the list into seriesVolumes_ and tells the user if that fails; after a failure the
// volumes read earlier stay as they were.
bool CMainDlg::FetchSeriesList() {
  const std::u16string url = engine_ ? engine_->GetMeta(u"lendinfo_path") : std::u16string();
  // The job list is a member and used again; without clearing, the jobs of an earlier call would
  // run once more.
  jobList_.Clear();
  seriesFetched_ = false;
  // Runs on the retrieval dialog's worker while this thread waits in the
  // dialog; nothing else touches the records meanwhile.
  jobList_.Add(url, [this](bool success, const std::u16string& text) {
    seriesFetched_ = success;
    if (success) seriesVolumes_ = ParseSeriesList(text);
  });
  RetrieveWithDialog(this, jobList_);
  if (!seriesFetched_) host_.showMessage(QStringLiteral("경고"), QStringLiteral("정보 조회에 실패 하였습니다."));
  return seriesFetched_;
}

// Gives the place of the open book in the store's list, or a negative number when the list does
// not hold it.
int CMainDlg::currentSeriesIndex() const {
  return CurrentSeriesIndex(seriesVolumes_, runEnv_.GetBookNum(), runEnv_.GetSplitNum(), runEnv_.GetFileType());
}

void CMainDlg::selectCurrentVolume() {
  if (!seriesWindow_) return;
  const std::u16string num = runEnv_.GetBookNum() + runEnv_.GetSplitNum() + runEnv_.GetFileType();
  if (const int index = ListedVolumeIndex(listedVolumes_, runEnv_.GetBookPath(), num); index >= 0)
    seriesWindow_->Select(index);
}

// Moves by one volume within the store's list, fetching the list first if that has not been done.
// A book that is not in the list, or a step past either end, changes nothing: from index 0, -1
// gives -1 and stops.
void CMainDlg::SeriesStep(int direction) {
  if (!seriesFetched_) FetchSeriesList();
  const int index = currentSeriesIndex();
  if (index < 0) return;
  const int target = index + direction;
  if (target < 0 || size_t(target) >= seriesVolumes_.size()) return;
  // Copied, because the dialogs that follow run an event loop in which EndDialog may clear
  // seriesVolumes_.
  const std::u16string url = seriesVolumes_[size_t(target)].lendinfoPath;
  OpenSeriesVolume(url);
  selectCurrentVolume();
}

// Opens a volume from the store in two steps: its information page names the book file, and that
// file is then downloaded and opened. Each failure shows its own message and leaves the current
// book open.
void CMainDlg::OpenSeriesVolume(const std::u16string& informationUrl) {
  std::u16string page;
  RetrieveJobList pageJob;
  // The success flag can be ignored, since a failed fetch passes an empty text. The captured
  // `page` outlives the job because the dialog returns only after its work has ended.
  pageJob.Add(informationUrl, [&page](bool, const std::u16string& text) { page = text; });
  RetrieveWithDialog(this, pageJob);
  if (page.empty()) {
    host_.showMessage(QStringLiteral("경고"), QStringLiteral("정보페이지를 오류가 발견 되었습니다."));
    return;
  }
  const std::u16string contents = ParseVolumeContentsPath(page);
  if (contents.empty()) {
    host_.showMessage(QStringLiteral("경고"), QStringLiteral("책파일 정보에 오류가 있습니다."));
    return;
  }
  // A failed download leaves the volume that plays the current one, in the
  // run environment too, so the next step starts from it.
  const std::u16string playing = runEnv_.GetBookPath();
  // From here the run environment speaks of the new volume, so the path to go back to has to be
  // taken before.
  runEnv_.SetRemoteBook(contents);
  if (runEnv_.IsRemote() && (runEnv_.GetDownloadPath().empty() ||
                             !DownloadWithDialog(this, runEnv_.GetBookUrl(), runEnv_.GetDownloadPath()))) {
    runEnv_.SetLocalBook(playing);
    host_.showMessage(QStringLiteral("오류"), QStringLiteral("책파일 다운로드에 실패 하였습니다."));
    return;
  }
  if (runEnv_.GetBookPath().empty()) return;
  busy_ = true;
  if (OpenBook() && playButton_->GetState()) engine_->Play();
  busy_ = false;
}

// Builds the list anew and puts its window beside the player. The border sizes are measured first,
// because placeSeriesWindow uses the width as a gap: a frame of 302 around a window of 300 gives
// 2.
void CMainDlg::ShowSeriesWindow() {
  borderWidth_ = frameGeometry().width() - width();
  borderHeight_ = frameGeometry().height() - height();
  delete seriesWindow_.data();
  const std::u16string seriesAddress = engine_ ? engine_->GetMeta(u"lendinfo_path") : std::u16string();
  // The rows of the window are indexes into this vector, so the two are always replaced together.
  listedVolumes_ = MergeVolumes(seriesVolumes_, VolumesOnDisk(runEnv_.GetBookPath(), seriesAddress));
  seriesWindow_ = new CListDlg(this, listedVolumes_, [this](size_t row) { OpenListedVolume(row); });
  seriesWindow_->setFixedSize(width(), height());
  placeSeriesWindow(frameGeometry());
  seriesWindow_->show();
  selectCurrentVolume();
}

// Opens a row from disk when it has a path, otherwise from the store.
void CMainDlg::OpenListedVolume(size_t row) {
  if (row >= listedVolumes_.size()) return;
  // A copy, because opening can run an event loop in which the list is built again.
  const ListedVolume volume = listedVolumes_[row];
  if (volume.path.empty()) {
    OpenSeriesVolume(volume.lendinfoPath);
    selectCurrentVolume();
  } else {
    openVolumeOnDisk(volume.path);
  }
}

void CMainDlg::placeSeriesWindow(const QRect& frame) {
  // QRect::right() is the last column inside, hence the + 1: a frame from 100 with width 302 ends
  // at 401, and with a border of 2 the list starts at 404.
  if (seriesWindow_) seriesWindow_->SetPlace(QPoint(frame.right() + 1 + borderWidth_, frame.top()));
}

void CMainDlg::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  placeSeriesWindow(frameGeometry());
}

// Minimises and restores the series window together with the player.
void CMainDlg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !seriesWindow_) return;
  const bool minimised = windowState() & Qt::WindowMinimized;
  const bool listMinimised = seriesWindow_->windowState() & Qt::WindowMinimized;
  // The exclusive or flips the minimised bit and keeps the others. It runs only when the two
  // windows differ, so the list's own handler, which restores the player, does not set off an
  // endless exchange.
  if (minimised != listMinimised) seriesWindow_->setWindowState(seriesWindow_->windowState() ^ Qt::WindowMinimized);
}

// Muting remembers the present volume in savedVolume_ and sets 0; the next press brings the
// remembered value back to both engine and bar.
void CMainDlg::OnMute() {
  muteButton_->SetState(!muteButton_->GetState());
  if (muted_) {
    muted_ = false;
    if (engine_) engine_->SetVolume(savedVolume_);
    volumeBar_->SetPos(int(savedVolume_ & 0xFFFF));
    return;
  }
  if (engine_) savedVolume_ = engine_->GetVolume();
  if (engine_) engine_->SetVolume(0);
  volumeBar_->SetPos(0);
  muted_ = true;
}

void CMainDlg::OnPlayThis() {
  playThisOnly_ = !playThisOnly_;
  WritePlayThisOnly(playThisOnly_);
  playThisButton_->SetState(playThisOnly_);
}

void CMainDlg::OnList() {
  // Books of a store series: the button shows and hides its list.  Every
  // other book goes to the shelf.
  if (!InStoreSeries()) {
    host_.openShelf();
    return;
  }
  if (seriesWindow_) {
    // Deleting the window also clears seriesWindow_, a guarded pointer, so the next press opens a
    // new one.
    delete seriesWindow_.data();
    return;
  }
  if (!seriesFetched_) FetchSeriesList();
  ShowSeriesWindow();
}

void CMainDlg::OnSubtitle() {
  // Whether the book has subtitles is known once its lists are read.
  if (listsLoading()) return;
  if (!subtitleList_ || subtitleList_->empty()) {
    host_.showMessage(QStringLiteral("알림"), QStringLiteral("지원 되지 않는 기능입니다"));
    return;
  }
  subtitlesShown_ = !subtitlesShown_;
  layoutControls();
}

// Shows time, picture and subtitle for the place under the knob without moving the sound.
void CMainDlg::followSeekBar() {
  const int position = seekBar_->GetPos();
  // Going back before the current picture's start makes the remembered state useless. With a
  // picture from 60000 ms and the knob at 45000, both states are reset so that the calls below
  // search afresh.
  if (position < imageState_.currentImageStart) {
    imageState_.currentImageStart = -1;
    subtitleState_ = {};
  }
  positionLabel_->setText(ToQString(audio::FormatTimeMs(position)));
  if (imageList_ && audio::SyncImage(*imageList_, position, imageState_)) showPicture();
  if (subtitleList_ && audio::SyncSubtitle(*subtitleList_, position, subtitleState_))
    subtitleText_->SetText(subtitleState_.shownText);
}

// The sound pauses and busy_ stays set until the release, so that no reported position pulls the
// knob away.
void CMainDlg::OnSeekPressed() {
  busy_ = true;
  if (engine_) engine_->Pause();
  followSeekBar();
}

void CMainDlg::OnSeekDragged(int) { followSeekBar(); }

// The engine seeks once, at the release, and not at every step of the drag.
void CMainDlg::OnSeekReleased() {
  if (engine_) {
    engine_->Seek(seekBar_->GetPos());
    atEnd_ = false;
    if (playButton_->GetState()) engine_->Play();
  }
  busy_ = false;
}

void CMainDlg::OnVolumeReleased() {
  // Multiplying by 65537 writes the same 16 bits into both halves: 0x8000 becomes 0x80008000. The
  // largest position, 65535, gives exactly 0xFFFFFFFF, so nothing overflows.
  savedVolume_ = uint32_t(volumeBar_->GetPos()) * 65537u;
  if (engine_) engine_->SetVolume(savedVolume_);
}

// The one way out for keys, the close button and a starting player. The ended_ flag makes a second
// call do nothing, so the host hears of the end once.
void CMainDlg::EndDialog(int exitCode) {
  if (ended_) return;
  ended_ = true;
  // Events already queued become stale before the engine they refer to goes away.
  ++generation_;
  closeEngine();
  seriesVolumes_.clear();
  delete seriesWindow_.data();
  relay_.reset();
  hide();
  if (host_.ended) host_.ended(exitCode);
}

void CMainDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    EndDialog(kExitOk);
  else if (event->key() == Qt::Key_Escape)
    EndDialog(kExitCancel);
  else
    QWidget::keyPressEvent(event);
}

void CMainDlg::closeEvent(QCloseEvent* event) {
  EndDialog(kExitCancel);
  event->accept();
}

// Returns the picture for the current reference, decoding it only when the reference has changed;
// an empty one means the cover. A picture that cannot be read is remembered as a null image, so it
// is not tried again at every repaint.
const QImage& CMainDlg::pictureImage() {
  const std::u16string& href = imageState_.currentHref;
  if (pictureHref_ == href) return picture_;
  pictureHref_ = href;
  picture_ = QImage();
  std::vector<uint8_t> bytes;
  if (engine_ && (href.empty() ? engine_->ReadCoverImage(bytes) : engine_->ReadImage(href, bytes))) {
    // Decoded at the size it is shown: a huge cover costs no more than a small one.
    if (auto bitmap = decodeImageToFit(bytes, SIZE{kPictureRect.width(), kPictureRect.height()})) {
      const QImage view(reinterpret_cast<const uchar*>(bitmap->bits()), bitmap->width(), bitmap->height(),
                        bitmap->stride(), QImage::Format_ARGB32_Premultiplied);
      // `view` only borrows the bitmap's pixels, which are gone after this block, so the kept
      // image needs its own.
      picture_ = view.copy();
    }
  }
  return picture_;
}

void CMainDlg::drawClippedText(QPainter& painter, const QRect& rect, const QString& text) {
  const QFontMetrics metrics(painter.font());
  QString shown = text;
  if (metrics.horizontalAdvance(text) > rect.width()) {
    // The longest first part that leaves room for "...".
    const int room = rect.width() - metrics.horizontalAdvance(QStringLiteral("..."));
    int length = 0;
    while (length < text.size() && metrics.horizontalAdvance(text.left(length + 1)) <= room) ++length;
    shown = text.left(length) + QStringLiteral("...");
  }
  painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shown);
}

// A book without a companion file carries its title and volume name in its
// own package.
QString CMainDlg::shownTitle() const {
  if (!engine_) return {};
  const std::u16string title = engine_->GetTitle();
  return ToQString(title.empty() ? engine_->GetMeta(u"title") : title);
}

QString CMainDlg::shownVolumeName() const {
  if (!engine_) return {};
  const std::u16string name = engine_->GetSplitName();
  return ToQString(name.empty() ? engine_->GetMeta(u"split_name") : name);
}

// Paints from the top down: 300 for picture and titles, the 230 of the subtitle band if shown,
// then 163 for the controls, which adds up to the height set in layoutControls.
void CMainDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(0, 0, width(), 300, kTopArea);
  int top = 300;
  if (subtitlesShown_) {
    painter.fillRect(0, top, width(), 1, Qt::black);
    // One black line above and one below leave 228 of the band's 230 for its colour.
    painter.fillRect(0, top + 1, width(), kSubtitleBand - 2, kSubtitleArea);
    painter.fillRect(0, top + kSubtitleBand - 1, width(), 1, Qt::black);
    top += kSubtitleBand;
  }
  painter.fillRect(0, top, width(), 163, kControlArea);
  painter.fillRect(0, top + 111, width(), 1, kSeparator);

  if (engine_) {
    painter.setPen(QColor(0x5B, 0x5B, 0x65));
    painter.setFont(interfaceFont(13, true));
    const QRect titleRect(20, 251, width() - 40, 49);
    drawClippedText(painter, titleRect, shownTitle());
    // Measured while the bold title font is still set, so the volume name starts 5 below the
    // title's line.
    const int titleHeight = QFontMetrics(painter.font()).height();
    painter.setFont(interfaceFont(13, false));
    drawClippedText(painter, titleRect.adjusted(0, titleHeight + 5, 0, 0), shownVolumeName());
  }

  painter.fillRect(kPictureRect, kTopArea);
  const QImage& image = pictureImage();
  if (image.isNull()) return;
  // The smaller ratio keeps the whole picture inside. One of 130 by 100 gives the lesser of 2.0
  // and 2.18, so it is drawn 260 by 200 at x 20, y 29.
  const double scale =
      std::min(double(kPictureRect.width()) / image.width(), double(kPictureRect.height()) / image.height());
  const QSize size(int(image.width() * scale), int(image.height() * scale));
  const QRect target(kPictureRect.left() + (kPictureRect.width() - size.width()) / 2,
                     kPictureRect.top() + (kPictureRect.height() - size.height()) / 2, size.width(), size.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image);
}

}  // namespace lumeno::sonaro
