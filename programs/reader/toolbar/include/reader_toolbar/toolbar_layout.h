// The toolbar's tables, apart from any widget: where each of its controls
// sits for a toolbar width, which are shown for the book on screen (its
// view kind, whether it is a store purchase) in the normal, compact and
// wide layouts, which bitmaps each button draws, and what a key pressed
// while the toolbar has the focus does.  CChildDlg applies them; tests read
// them directly.
#pragma once

#include <QRect>
#include <cstdint>
#include <vector>

namespace Qorin {

// The toolbar's controls by id.
enum ToolbarControl : int {
  IDC_TB_MINIMISE = 1009,
  IDC_TB_MAXIMISE = 1010,
  IDC_TB_CLOSE = 1011,
  IDC_TB_LIBRARY = 1013,
  IDC_TB_CONTENTS = 1014,
  IDC_TB_SEARCH = 1015,
  IDC_TB_SINGLE_PAGE = 1016,
  IDC_TB_WIDE = 1017,
  IDC_TB_BOOKMARK = 1018,
  IDC_TB_SETTINGS = 1019,
  IDC_TB_SCRAPS = 1020,
  IDC_TB_LOGO = 1024,
  IDC_TB_TITLE = 1124,
  IDC_TB_DEVICE_COPY = 1148,
};

// The skin's toolbar bitmaps.
inline constexpr int IDB_TOOLBAR_BACKGROUND = 136;
inline constexpr int IDB_TOOLBAR_WIDE_BACKGROUND = 220;
inline constexpr int IDB_TOOLBAR_LOGO = 141;

inline constexpr int kToolbarHeight = 88;
inline constexpr int kWideToolbarHeight = 51;
// The main window's width at which the toolbar takes its compact layout.
inline constexpr int kCompactWindowWidth = 665;

// Normal, pressed and hover bitmaps of a button.
struct ToolbarBitmaps {
  int normal = 0, pressed = 0, hover = 0;
  bool operator==(const ToolbarBitmaps&) const = default;
};

// What decides the toolbar's look.
struct ToolbarState {
  int width = 0;             // the toolbar's client width
  int32_t viewKind = -1;     // the current player's view kind, -1 without one
  bool storePurchase = false;
  bool compact = false;      // the main window has its minimum width
  bool wide = false;         // the main window shows the wide view
  bool maximised = false;
  bool twoPageView = false;  // what the single-page button offers to leave
};

struct ToolbarControlPlace {
  int id;
  QRect place;
  bool visible;
  ToolbarBitmaps bitmaps;  // none for the title label
};

// Every control of the toolbar (the eleven buttons, the logo and the title
// label) with its place, visibility and bitmaps for `state`.
std::vector<ToolbarControlPlace> LayoutToolbar(const ToolbarState& state);

// The single-page button's bitmaps and the single-page state they go with:
// while two pages are shown the button offers one page (state 0), else it
// offers two (state 1).
ToolbarBitmaps SinglePageBitmaps(bool twoPageView);
int32_t SinglePageState(bool twoPageView);

// What a key-down does while the toolbar has the focus.
struct ToolbarKeyAction {
  enum Kind { kSwallow, kCommand, kDefault, kMainWindow } kind;
  int command = 0;  // for kCommand
  bool operator==(const ToolbarKeyAction&) const = default;
};
ToolbarKeyAction ToolbarKey(int qtKey, bool ctrl);

}  // namespace Qorin
