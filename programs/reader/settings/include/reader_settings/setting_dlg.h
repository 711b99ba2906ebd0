// `CSettingDlg`: the view settings of text books (and of the reader with no
// book): face, size, line spacing, margins, paragraph alignment, background
// theme and the "force size and spacing" box, with a live preview.  Every
// change goes straight to the reading host's pending settings, so the main
// window commits them on OK and reverts them on Cancel; the dialog itself
// never touches the configuration.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "reader_notes_dialogs/skinned_note_dialog.h"

class QCheckBox;
class QComboBox;

namespace Qorin {

class CPreviewDlg;
class ReaderHost;

// The text settings dialog's controls by id.
enum SettingControl : int {
  IDC_SET_CLOSE = 1035,
  IDC_SET_OK = 1032,
  IDC_SET_CANCEL = 1011,
  IDC_SET_RESET = 1034,
  IDC_SET_FONT_LIST = 1047,
  IDC_SET_THEME_WHITE = 1049,
  IDC_SET_THEME_DGRAY = 1050,
  IDC_SET_THEME_DEFAULT = 1051,
  IDC_SET_THEME_BLACK = 1052,
  IDC_SET_SIZE_DOWN = 1053,
  IDC_SET_SIZE_UP = 1055,
  IDC_SET_SPACING_DOWN = 1056,
  IDC_SET_SPACING_UP = 1010,
  IDC_SET_SAME_FONT = 1046,
  IDC_SET_HEIGHT_DOWN = 1058,
  IDC_SET_HEIGHT_UP = 1059,
  IDC_SET_WIDTH_DOWN = 1060,
  IDC_SET_WIDTH_UP = 1061,
  IDC_SET_ALIGN_DEFAULT = 1062,
  IDC_SET_ALIGN_JUSTIFIED = 1063,
};

inline constexpr std::u16string_view kUncheckedSameFontQuestion =
    u"글자 크기/줄간격 강제 적용 미체크 시에는 설정이 적용되지 않을 수 있습니다. 설정 변경을 진행하시겠습니까?";

class CSettingDlg : public SkinnedNoteDialog {
 public:
  using AskYesNo = std::function<bool(const std::u16string& question)>;
  // `fontFaces` lists the installed faces (InstalledFontFaces unless a test
  // gives its own); it is asked again once when it answers none.
  CSettingDlg(QWidget* owner, ReaderHost& host, AskYesNo ask,
              std::function<std::vector<std::u16string>()> fontFaces = nullptr);
  ~CSettingDlg() override;

  // Runs a control's command, as a click on it does.
  void OnCommand(int id);
  QWidget* Control(int id) const;
  CPreviewDlg* Preview() const { return preview_; }

  const std::u16string& Face() const { return face_; }
  int32_t FontSize() const { return size_; }
  int32_t LineSpace() const { return lineSpace_; }
  int32_t HeightMargin() const { return heightMargin_; }
  int32_t WidthMargin() const { return widthMargin_; }
  int32_t Align() const { return align_; }
  const std::u16string& BackgroundName() const { return backgroundName_; }

 private:
  void FillFontList(const std::function<std::vector<std::u16string>()>& fontFaces);
  void SelectFace(std::u16string_view face);
  void LayoutButtons(int32_t bookType, int32_t viewKind);
  void ApplyToHost();
  void SetBackgroundName(const std::u16string& name);
  // Applies a stepped value when it changed.
  void Step(int32_t& value, int32_t stepped);
  void OnFontSelected(int index);
  void OnOk();

  ReaderHost& host_;
  AskYesNo ask_;
  std::map<int, QWidget*> controls_;
  QComboBox* fontList_ = nullptr;
  QCheckBox* sameFont_ = nullptr;
  CPreviewDlg* preview_ = nullptr;
  std::vector<std::u16string> faces_;
  std::u16string face_;
  int32_t size_ = 0, lineSpace_ = 0, heightMargin_ = 0, widthMargin_ = 0, align_ = 0;
  std::u16string backgroundName_;
};

}  // namespace Qorin
