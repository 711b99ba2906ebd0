// The text settings dialog (setting_dlg.h).
#include "reader_settings/setting_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "reader/reader_host.h"
#include "reader_settings/preview_dlg.h"
#include "reader_settings/setting_steps.h"
#include "settings_skin.h"
#include "ui/qt_text.h"

namespace Qorin {
namespace {

using lumeno::ui::ToQString;

// Edits the text settings against a live preview. The constructor copies the configuration's
// values into members. A click goes through OnCommand, which changes a member, and ApplyToHost
// then copies the members to the host's pending settings and to the preview. Nothing here writes
// the configuration: accepting or rejecting only ends the dialog, and its caller decides what
// becomes of the pending values.
constexpr int kWidth = 645, kHeight = 436;

constexpr SettingsButtonPlace kButtons[] = {
    {IDC_SET_CLOSE, 613, 14, 16, 16, IDB_SETTINGS_CLOSE},
    {IDC_SET_OK, 229, 385, 55, 30, IDB_SETTINGS_OK},
    {IDC_SET_CANCEL, 291, 385, 55, 30, IDB_SETTINGS_CANCEL},
    {IDC_SET_RESET, 353, 385, 65, 30, IDB_SETTINGS_RESET},
    {IDC_SET_SIZE_DOWN, 462, 74, 80, 30, IDB_SETTINGS_MINUS},
    {IDC_SET_SIZE_UP, 549, 74, 80, 30, IDB_SETTINGS_PLUS},
    {IDC_SET_SPACING_DOWN, 462, 114, 80, 30, IDB_SETTINGS_NARROWER},
    {IDC_SET_SPACING_UP, 549, 114, 80, 30, IDB_SETTINGS_WIDER},
    {IDC_SET_HEIGHT_DOWN, 462, 224, 80, 30, IDB_SETTINGS_SMALLER},
    {IDC_SET_HEIGHT_UP, 549, 224, 80, 30, IDB_SETTINGS_LARGER},
    {IDC_SET_WIDTH_DOWN, 462, 264, 80, 30, IDB_SETTINGS_NARROWER},
    {IDC_SET_WIDTH_UP, 549, 264, 80, 30, IDB_SETTINGS_LARGER},
    {IDC_SET_ALIGN_DEFAULT, 462, 304, 80, 30, IDB_SETTINGS_ALIGN_DEFAULT},
    {IDC_SET_ALIGN_JUSTIFIED, 549, 304, 80, 30, IDB_SETTINGS_ALIGN_JUSTIFIED},
};

// A theme swatch. Its name is the string a click stores as the background name, and
// PreviewColoursFor compares against the same strings.
struct Theme {
  int id, x;
  std::u16string_view name;
};
// The order is that of the swatch bitmaps, since the constructor adds an entry's index to the
// first bitmap's id.
constexpr Theme kThemes[] = {{IDC_SET_THEME_WHITE, 63, u"white"},
                             {IDC_SET_THEME_DGRAY, 128, u"dgray"},
                             {IDC_SET_THEME_DEFAULT, 193, u"default"},
                             {IDC_SET_THEME_BLACK, 258, u"black"}};

// The first match wins: a kBookKpub book takes its own background in whatever view, and the
// own-text one needs both an open player and the text view. It is a free function because the base
// class needs the answer before this dialog's members exist.
int backgroundFor(int32_t bookType, int32_t viewKind, bool hasPlayer) {
  if (bookType == kBookKpub) return IDB_SETTINGS_KPC_BACKGROUND;
  if (!hasPlayer || viewKind != kViewQzxText) return IDB_SETTINGS_BACKGROUND;
  return IDB_SETTINGS_OWN_TEXT_BACKGROUND;
}

}  // namespace

CSettingDlg::CSettingDlg(QWidget* owner, ReaderHost& host, AskYesNo ask,
                         std::function<std::vector<std::u16string>()> fontFaces)
    : SkinnedNoteDialog(owner,
                        backgroundFor(host.CurrentPlayer() ? host.CurrentPlayer()->GetBookType() : 0,
                                      host.GetViewKind(), host.CurrentPlayer() != nullptr),
                        kWidth, kHeight),
      host_(host),
      ask_(std::move(ask)) {
  // Both corners are inclusive, so the band is 605 by 41 and ends left of the close button at 613.
  SetDragBand(QRect(QPoint(1, 1), QPoint(605, 41)));
  SetEdgeFrame(QColor(70, 71, 75), 3);
  COstra* player = host.CurrentPlayer();
  const int32_t bookType = player ? player->GetBookType() : 0;
  const int32_t viewKind = host.GetViewKind();

  for (const SettingsButtonPlace& place : kButtons) {
    auto* button = AddSettingsButton(*this, place);
    // The handler keeps a copy of the id, as the loop's variable is gone by the time of a click.
    connect(button, &QAbstractButton::clicked, this, [this, id = place.id] { OnCommand(id); });
    controls_[place.id] = button;
  }
  for (const Theme& theme : kThemes) {
    // The index in kThemes picks the image: dgray is entry 1, so it gets 940 + 1 = 941.
    const int bitmap = IDB_SETTINGS_THEME_WHITE + int(&theme - kThemes);
    auto* button = AddButton(theme.x, 266, 50, 50, bitmap, 0, 0, 0);
    connect(button, &QAbstractButton::clicked, this, [this, id = theme.id] { OnCommand(id); });
    controls_[theme.id] = button;
  }
  fontList_ = new QComboBox(this);
  fontList_->setEditable(true);
  // Typed text must not become an entry, because an index in the list is also used as an index in
  // faces_.
  fontList_->setInsertPolicy(QComboBox::NoInsert);
  fontList_->setGeometry(63, 206, 245, 32);
  controls_[IDC_SET_FONT_LIST] = fontList_;
  sameFont_ = new QCheckBox(this);
  sameFont_->setGeometry(561, 162, 25, 25);
  controls_[IDC_SET_SAME_FONT] = sameFont_;

  // The values start from the configuration, not from what the host still
  // holds from an earlier cancelled run.
  const ReaderConfig& config = host.Config();
  FillFontList(fontFaces ? fontFaces : [] { return InstalledFontFaces(); });
  size_ = config.view.defaultFontSize;
  backgroundName_ = config.view.bgName;
  lineSpace_ = config.view.lineSpace;
  heightMargin_ = config.view.heightMargin;
  widthMargin_ = config.view.widthMargin;
  align_ = config.view.textAlign;
  // Needs the list filled above, as it looks the face up in faces_.
  SelectFace(config.view.defaultFont);
  sameFont_->setChecked(config.view.useSameFont);
  LayoutButtons(bookType, viewKind);

  preview_ = new CPreviewDlg(this, bookType, viewKind);
  preview_->move(19, 97);
  preview_->SetBackgroundName(config.view.bgName);
  preview_->show();
  // Comes after the preview is made, because ApplyToHost calls it without a null check.
  ApplyToHost();

  connect(fontList_, &QComboBox::activated, this, [this](int index) { OnFontSelected(index); });
  // Connected only now because toggled also fires for setChecked; the initial state set above
  // therefore writes nothing to the host.
  connect(sameFont_, &QCheckBox::toggled, this, [this](bool on) { host_.pending.useSameFont = on; });
}

CSettingDlg::~CSettingDlg() = default;

QWidget* CSettingDlg::Control(int id) const {
  auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void CSettingDlg::FillFontList(const std::function<std::vector<std::u16string>()>& fontFaces) {
  faces_ = fontFaces();
  // An empty answer is asked for once more. If the second is empty too, the list stays empty and
  // SelectFace keeps the name it is given.
  if (faces_.empty()) faces_ = fontFaces();
  fontList_->clear();
  for (const std::u16string& face : faces_) fontList_->addItem(ToQString(face));
}

// Takes the entry FontEntryFor finds, by prefix or else the first, and stores that entry's full
// name, so face_ and the list agree. It does not tell the host; the caller runs ApplyToHost
// afterwards.
void CSettingDlg::SelectFace(std::u16string_view face) {
  face_ = face;
  if (faces_.empty()) return;
  const int index = FontEntryFor(faces_, face);
  const QSignalBlocker quiet(fontList_);
  fontList_->setCurrentIndex(index);
  face_ = faces_[size_t(index)];
}

// Themes and alignment hide separately: a kBookKpub book outside the text view loses the swatches
// but keeps the alignment buttons. controls_ must already hold these ids.
void CSettingDlg::LayoutButtons(int32_t bookType, int32_t viewKind) {
  const bool ownText = host_.CurrentPlayer() && viewKind == kViewQzxText;
  const bool themes = !ownText && bookType != kBookKpub;
  for (const Theme& theme : kThemes) controls_[theme.id]->setVisible(themes);
  controls_[IDC_SET_ALIGN_DEFAULT]->setVisible(!ownText);
  controls_[IDC_SET_ALIGN_JUSTIFIED]->setVisible(!ownText);
}

// Sends the members as one set. The background name and the same-font flag are not among them:
// SetBackgroundName and the check box's handler write those.
void CSettingDlg::ApplyToHost() {
  ViewSettings& pending = host_.pending;
  pending.defaultFont = face_;
  pending.defaultFontSize = size_;
  pending.lineSpace = lineSpace_;
  pending.textAlign = align_;
  pending.heightMargin = heightMargin_;
  pending.widthMargin = widthMargin_;
  preview_->ApplyFont(face_, size_, lineSpace_, widthMargin_, heightMargin_);
}

void CSettingDlg::SetBackgroundName(const std::u16string& name) {
  backgroundName_ = name;
  host_.pending.bgName = name;
  preview_->SetBackgroundName(name);
  ApplyToHost();
}

// The step functions return the value unchanged at the end of their range, so a press there
// neither writes to the host nor redraws. `value` is one of the members ApplyToHost reads, hence
// it is set first.
void CSettingDlg::Step(int32_t& value, int32_t stepped) {
  if (stepped == value) return;
  value = stepped;
  ApplyToHost();
}

void CSettingDlg::OnFontSelected(int index) {
  // A combo box uses -1 for no entry, which must not reach faces_.
  if (index < 0 || size_t(index) >= faces_.size()) return;
  face_ = faces_[size_t(index)];
  ApplyToHost();
  update();
}

void CSettingDlg::OnCommand(int id) {
  switch (id) {
    case IDC_SET_SIZE_DOWN: return Step(size_, StepFontSize(size_, false));
    case IDC_SET_SIZE_UP: return Step(size_, StepFontSize(size_, true));
    case IDC_SET_SPACING_DOWN: return Step(lineSpace_, StepLineSpace(lineSpace_, false));
    case IDC_SET_SPACING_UP: return Step(lineSpace_, StepLineSpace(lineSpace_, true));
    case IDC_SET_HEIGHT_DOWN: return Step(heightMargin_, StepMargin(heightMargin_, false));
    case IDC_SET_HEIGHT_UP: return Step(heightMargin_, StepMargin(heightMargin_, true));
    case IDC_SET_WIDTH_DOWN: return Step(widthMargin_, StepMargin(widthMargin_, false));
    case IDC_SET_WIDTH_UP: return Step(widthMargin_, StepMargin(widthMargin_, true));
    case IDC_SET_ALIGN_DEFAULT: align_ = kAlignDefault; return ApplyToHost();
    case IDC_SET_ALIGN_JUSTIFIED: align_ = kAlignJustified; return ApplyToHost();
    case IDC_SET_RESET:
      SelectFace(SettingDefaults::kFace);
      // This already runs ApplyToHost, with the new face but the old size, spacing and margins;
      // the call at the end sends the rest. The same-font box keeps its state.
      SetBackgroundName(std::u16string(SettingDefaults::kBackground));
      size_ = SettingDefaults::kSize;
      lineSpace_ = SettingDefaults::kLineSpace;
      align_ = SettingDefaults::kAlign;
      heightMargin_ = widthMargin_ = SettingDefaults::kMargin;
      return ApplyToHost();
    case IDC_SET_OK: return OnOk();
    case IDC_SET_CANCEL: case IDC_SET_CLOSE: return reject();
    default: break;
  }
  // Theme ids have no case above and arrive here through default; an id that matches no swatch
  // does nothing.
  for (const Theme& theme : kThemes) {
    if (theme.id == id) SetBackgroundName(std::u16string(theme.name));
  }
}

void CSettingDlg::OnOk() {
  // With the box checked the question is skipped. A no returns with the dialog still open and the
  // pending values kept.
  if (!sameFont_->isChecked() && !ask_(std::u16string(kUncheckedSameFontQuestion))) return;
  accept();
}

}  // namespace Qorin
