// The toolbar's tables (toolbar_layout.h).
#include "reader_toolbar/toolbar_layout.h"

#include <Qt>

#include "reader/costra.h"

namespace Qorin {
namespace {

// Works out the toolbar from its state alone: where each control stands, whether it shows and
// which bitmaps it takes; it also maps keys to toolbar actions. LayoutToolbar builds the full list
// for the normal or compact view, then in the wide view overrides visibility throughout and moves
// two of the controls. Hidden controls stay in the list, so a lookup by id works in either view.
constexpr int kButtonTop = 48;
constexpr int kWindowButtonTop = 11;
constexpr int kButtonHeight = 30;
constexpr int kNarrowWidth = 30;
// Distances from the wide-view button (normal and compact) and from the
// settings button.
constexpr int kWideFromRight = 46;
// At width 1021 the wide-view button starts at 975, so settings starts at 975 - 157 = 818; at
// width 662 in compact form it is 616 - 74 = 542.
constexpr int kSettingsBeforeWide = 157, kSettingsBeforeWideCompact = 74;
constexpr int kBookmarkBeforeWide = 80, kBookmarkBeforeWideCompact = 37;
constexpr int kSinglePageBeforeSettings = 102;
// Scraps is 80 wide and single page 95, so 189 and 102 leave a gap of 7 after each; changing
// either width means changing these too.
constexpr int kScrapsBeforeSettings = 189;

ToolbarBitmaps maximiseBitmaps(bool maximised) {
  return maximised ? ToolbarBitmaps{364, 365, 366} : ToolbarBitmaps{140, 339, 340};
}

}  // namespace

ToolbarBitmaps SinglePageBitmaps(bool twoPageView) {
  return twoPageView ? ToolbarBitmaps{144, 271, 272} : ToolbarBitmaps{155, 273, 274};
}

int32_t SinglePageState(bool twoPageView) { return twoPageView ? 0 : 1; }

std::vector<ToolbarControlPlace> LayoutToolbar(const ToolbarState& state) {
  const int w = state.width;
  const int32_t kind = state.viewKind;
  const bool imageBook = kind == kViewQzxImage || kind == kViewPdf;
  const bool flashBook = kind == kViewQzxFlash;
  // Defined by exclusion, so kViewNone and kinds not named here get the text commands.
  const bool textCommands = !imageBook && !flashBook;
  const bool readingCommands = !flashBook;
  // A PDF's outline is its contents; an image book has none.
  const bool contents = textCommands || kind == kViewPdf;

  const int wideX = w - kWideFromRight;
  const int settingsX = wideX - (state.compact ? kSettingsBeforeWideCompact : kSettingsBeforeWide);
  const int bookmarkX = wideX - (state.compact ? kBookmarkBeforeWideCompact : kBookmarkBeforeWide);
  const int narrowOr70 = state.compact ? kNarrowWidth : 70;
  // The library and device copy buttons share one rectangle; their visibility must stay opposite
  // or they would overlap.
  std::vector<ToolbarControlPlace> controls = {
      {IDC_TB_LOGO, QRect(1, 1, 116, 36), true, {IDB_TOOLBAR_LOGO, 0, 0}},
      {IDC_TB_CLOSE, QRect(w - 49, kWindowButtonTop, 14, 14), true, {138, 335, 336}},
      {IDC_TB_MAXIMISE, QRect(w - 70, kWindowButtonTop, 14, 14), true, maximiseBitmaps(state.maximised)},
      {IDC_TB_MINIMISE, QRect(w - 91, kWindowButtonTop, 14, 14), true, {139, 337, 338}},
      {IDC_TB_LIBRARY, QRect(20, kButtonTop, 80, kButtonHeight), state.storePurchase, {145, 241, 242}},
      {IDC_TB_DEVICE_COPY, QRect(20, kButtonTop, 80, kButtonHeight), !state.storePurchase, {392, 393, 394}},
      {IDC_TB_CONTENTS, QRect(108, kButtonTop, 70, kButtonHeight), contents, {143, 221, 222}},
      {IDC_TB_SEARCH, QRect(185, kButtonTop, narrowOr70, kButtonHeight), textCommands,
       state.compact ? ToolbarBitmaps{298, 299, 300} : ToolbarBitmaps{147, 231, 232}},
      {IDC_TB_SCRAPS, QRect(settingsX - kScrapsBeforeSettings, kButtonTop, 80, kButtonHeight), readingCommands,
       {146, 229, 230}},
      {IDC_TB_SINGLE_PAGE, QRect(settingsX - kSinglePageBeforeSettings, kButtonTop, 95, kButtonHeight),
       readingCommands, SinglePageBitmaps(state.twoPageView)},
      {IDC_TB_SETTINGS, QRect(settingsX, kButtonTop, narrowOr70, kButtonHeight), readingCommands,
       state.compact ? ToolbarBitmaps{301, 302, 303} : ToolbarBitmaps{148, 233, 234}},
      {IDC_TB_BOOKMARK, QRect(bookmarkX, kButtonTop, narrowOr70, kButtonHeight), readingCommands,
       state.compact ? ToolbarBitmaps{295, 296, 297} : ToolbarBitmaps{142, 227, 228}},
      {IDC_TB_WIDE, QRect(wideX, kButtonTop, 30, kButtonHeight), true, {149, 277, 278}},
      {IDC_TB_TITLE, QRect(w / 2 - 250, 16, 500, 30), false, {}},
  };
  if (!state.wide) return controls;
  // The wide view keeps only the bookmark, the way back and the book's title,
  // on one row.
  for (ToolbarControlPlace& control : controls) {
    // This replaces the visibility set above, so the bookmark shows even for a flash book, whose
    // normal toolbar hides it.
    control.visible = control.id == IDC_TB_BOOKMARK || control.id == IDC_TB_WIDE || control.id == IDC_TB_TITLE;
    if (control.id == IDC_TB_BOOKMARK) {
      control.place = QRect(w - 123, kWindowButtonTop, 70, kButtonHeight);
      // The wide bookmark is 70 wide whatever state.compact says, so it needs the normal bitmaps
      // back in place of the compact ones.
      control.bitmaps = {142, 227, 228};
    }
    if (control.id == IDC_TB_WIDE) control.place = QRect(w - 46, kWindowButtonTop, 30, kButtonHeight);
  }
  return controls;
}

ToolbarKeyAction ToolbarKey(int qtKey, bool ctrl) {
  if (qtKey == Qt::Key_Escape) return {ToolbarKeyAction::kSwallow};
  int command = 0;
  switch (qtKey) {
    case Qt::Key_F: command = IDC_TB_SEARCH; break;
    case Qt::Key_L: command = IDC_TB_SINGLE_PAGE; break;
    case Qt::Key_M: command = IDC_TB_CONTENTS; break;
    case Qt::Key_S: command = IDC_TB_SETTINGS; break;
    default: return {ToolbarKeyAction::kMainWindow};
  }
  // The four shortcut letters without Ctrl give kDefault, not the kMainWindow that other keys get.
  if (ctrl) return {ToolbarKeyAction::kCommand, command};
  return {ToolbarKeyAction::kDefault};
}

}  // namespace Qorin
