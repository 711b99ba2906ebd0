// The toolbar's tables: which controls show for each view kind, store and
// other books, where they stand in the normal, compact and wide layouts,
// which bitmaps they draw, and what the keys do.
#include "reader_toolbar/toolbar_layout.h"

#include <gtest/gtest.h>

#include <set>

#include "reader/costra.h"

namespace Qorin {
namespace {

// Checks the toolbar through its returned values, with no window or widget created. Most tests
// pass a ToolbarState to LayoutToolbar and either gather the ids of the visible controls or pick
// out one control to compare its place or bitmaps; the last test feeds keys to ToolbarKey.
// Expected numbers are written out here instead of shared with the layout code, so a change to a
// distance or bitmap there has to be made here as well.
std::set<int> visibleControls(const ToolbarState& state) {
  std::set<int> shown;
  for (const ToolbarControlPlace& control : LayoutToolbar(state)) {
    if (control.visible) shown.insert(control.id);
  }
  return shown;
}

// Returns a reference into the caller's vector, so that vector must outlive its use; passing a
// temporary works only within the same full expression. An unknown id throws, which fails the test
// instead of returning a dangling reference.
const ToolbarControlPlace& control(const std::vector<ToolbarControlPlace>& controls, int id) {
  for (const ToolbarControlPlace& place : controls) {
    if (place.id == id) return place;
  }
  throw std::runtime_error("no control " + std::to_string(id));
}

TEST(ToolbarLayout, ShowsTheCommandsTheBookOnScreenHas) {
  // The title is in none of these sets, so comparing whole sets also proves that it stays hidden
  // outside the wide view.
  const std::set<int> always = {IDC_TB_LOGO, IDC_TB_CLOSE, IDC_TB_MAXIMISE, IDC_TB_MINIMISE, IDC_TB_WIDE};
  const std::set<int> reading = {IDC_TB_SCRAPS, IDC_TB_SINGLE_PAGE, IDC_TB_SETTINGS, IDC_TB_BOOKMARK};
  const std::set<int> text = {IDC_TB_CONTENTS, IDC_TB_SEARCH};
  auto join = [](std::initializer_list<std::set<int>> parts) {
    std::set<int> all;
    for (const auto& part : parts) all.insert(part.begin(), part.end());
    return all;
  };
  struct Case {
    int32_t viewKind;
    std::set<int> expected;  // apart from the library or device button
  } cases[] = {
      {kViewNone, join({always, reading, text})},    {kViewQzxText, join({always, reading, text})},
      {kViewQzxImage, join({always, reading})},      {kViewQzxFlash, always},
      {kViewEpub, join({always, reading, text})},    {kViewPdf, join({always, reading, {IDC_TB_CONTENTS}})},
  };
  for (const Case& c : cases) {
    for (bool store : {false, true}) {
      SCOPED_TRACE("view kind " + std::to_string(c.viewKind) + (store ? " store" : " own"));
      std::set<int> expected = c.expected;
      // Exactly one of the pair is expected, so showing both or neither fails.
      expected.insert(store ? IDC_TB_LIBRARY : IDC_TB_DEVICE_COPY);
      EXPECT_EQ(visibleControls({.width = 1021, .viewKind = c.viewKind, .storePurchase = store}), expected);
    }
  }
}

TEST(ToolbarLayout, PlacesTheRightHandButtonsFromTheRightEdge) {
  struct Case {
    const char* name;
    bool compact;
    int width;
    // The first five are left edges; search and narrowWidth are widths, the latter shared by
    // settings and bookmark. In the normal rows the offsets are sums from the right edge: 392 = 46
    // + 157 + 189 for scraps, 305 = 46 + 157 + 102 for single page, 203 = 46 + 157 for settings
    // and 126 = 46 + 80 for bookmark.
    int scraps, singlePage, settings, bookmark, wide, search, narrowWidth;
  } cases[] = {
      {"normal", false, 1021, 1021 - 392, 1021 - 305, 1021 - 203, 1021 - 126, 1021 - 46, 70, 70},
      {"normal, another width", false, 800, 800 - 392, 800 - 305, 800 - 203, 800 - 126, 800 - 46, 70, 70},
      // Settings 74 and bookmark 37 left of the wide-view button; single
      // page and scraps keep their distances from settings.
      {"compact", true, 662, 616 - 74 - 189, 616 - 74 - 102, 616 - 74, 616 - 37, 616, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto controls = LayoutToolbar({.width = c.width, .viewKind = kViewEpub, .compact = c.compact});
    EXPECT_EQ(control(controls, IDC_TB_SCRAPS).place, QRect(c.scraps, 48, 80, 30));
    EXPECT_EQ(control(controls, IDC_TB_SINGLE_PAGE).place, QRect(c.singlePage, 48, 95, 30));
    EXPECT_EQ(control(controls, IDC_TB_SETTINGS).place, QRect(c.settings, 48, c.narrowWidth, 30));
    EXPECT_EQ(control(controls, IDC_TB_BOOKMARK).place, QRect(c.bookmark, 48, c.narrowWidth, 30));
    EXPECT_EQ(control(controls, IDC_TB_WIDE).place, QRect(c.wide, 48, 30, 30));
    // Search is placed from the left edge, so its x stays 185 at each width and only its own width
    // shrinks.
    EXPECT_EQ(control(controls, IDC_TB_SEARCH).place, QRect(185, 48, c.search, 30));
    EXPECT_EQ(control(controls, IDC_TB_CLOSE).place, QRect(c.width - 49, 11, 14, 14));
    EXPECT_EQ(control(controls, IDC_TB_MAXIMISE).place, QRect(c.width - 70, 11, 14, 14));
    EXPECT_EQ(control(controls, IDC_TB_MINIMISE).place, QRect(c.width - 91, 11, 14, 14));
  }
}

TEST(ToolbarLayout, CompactButtonsTakeTheNarrowBitmaps) {
  struct Case {
    int id;
    ToolbarBitmaps normal, narrow;
  } cases[] = {
      {IDC_TB_SEARCH, {147, 231, 232}, {298, 299, 300}},
      {IDC_TB_SETTINGS, {148, 233, 234}, {301, 302, 303}},
      {IDC_TB_BOOKMARK, {142, 227, 228}, {295, 296, 297}},
  };
  // The view kind can be left at its default because it decides visibility, not bitmaps.
  const auto normal = LayoutToolbar({.width = 1021});
  const auto compact = LayoutToolbar({.width = 662, .compact = true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(control(normal, c.id).bitmaps, c.normal);
    EXPECT_EQ(control(compact, c.id).bitmaps, c.narrow);
  }
}

TEST(ToolbarLayout, WideViewKeepsTheBookmarkTheWayBackAndTheTitle) {
  const int x = 1920;
  // The flash kind matters most here: its normal toolbar hides the bookmark, which the wide view
  // must bring back.
  for (int32_t kind : {kViewQzxText, kViewQzxImage, kViewQzxFlash, kViewEpub, kViewPdf}) {
    SCOPED_TRACE(kind);
    const ToolbarState state{.width = x, .viewKind = kind, .wide = true};
    EXPECT_EQ(visibleControls(state), (std::set<int>{IDC_TB_BOOKMARK, IDC_TB_WIDE, IDC_TB_TITLE}));
    const auto controls = LayoutToolbar(state);
    EXPECT_EQ(control(controls, IDC_TB_BOOKMARK).place.topLeft(), QPoint(x - 123, 11));
    EXPECT_EQ(control(controls, IDC_TB_WIDE).place.topLeft(), QPoint(x - 46, 11));
    // The title is centred on the window: at 1920 it starts at 960 - 250 = 710 and is 500 wide.
    EXPECT_EQ(control(controls, IDC_TB_TITLE).place, QRect(x / 2 - 250, 16, 500, 30));
  }
}

TEST(ToolbarLayout, ButtonsShowTheWindowAndPageState) {
  EXPECT_EQ(control(LayoutToolbar({.width = 900}), IDC_TB_MAXIMISE).bitmaps, (ToolbarBitmaps{140, 339, 340}));
  EXPECT_EQ(control(LayoutToolbar({.width = 900, .maximised = true}), IDC_TB_MAXIMISE).bitmaps,
            (ToolbarBitmaps{364, 365, 366}));
  // Only the flag differs from the check below, so the pair shows that twoPageView alone picks the
  // bitmaps.
  EXPECT_EQ(control(LayoutToolbar({.width = 900, .twoPageView = true}), IDC_TB_SINGLE_PAGE).bitmaps,
            (ToolbarBitmaps{144, 271, 272}));
  EXPECT_EQ(control(LayoutToolbar({.width = 900}), IDC_TB_SINGLE_PAGE).bitmaps, (ToolbarBitmaps{155, 273, 274}));
  // The state is the inverse of the flag: 1 stands for the single page view, 0 for two pages.
  EXPECT_EQ(SinglePageState(true), 0);
  EXPECT_EQ(SinglePageState(false), 1);
}

TEST(ToolbarLayout, KeysRunShortcutsOrGoOn) {
  using A = ToolbarKeyAction;
  // Escape is swallowed with or without Ctrl. The four letters run a command only with Ctrl, and
  // Ctrl with a letter that has no shortcut, such as X, goes to the main window just as an arrow
  // key does.
  struct Case {
    int key;
    bool ctrl;
    ToolbarKeyAction expected;
  } cases[] = {
      {Qt::Key_Escape, false, {A::kSwallow}},           {Qt::Key_Escape, true, {A::kSwallow}},
      {Qt::Key_F, true, {A::kCommand, IDC_TB_SEARCH}},  {Qt::Key_L, true, {A::kCommand, IDC_TB_SINGLE_PAGE}},
      {Qt::Key_M, true, {A::kCommand, IDC_TB_CONTENTS}}, {Qt::Key_S, true, {A::kCommand, IDC_TB_SETTINGS}},
      {Qt::Key_F, false, {A::kDefault}},                {Qt::Key_L, false, {A::kDefault}},
      {Qt::Key_M, false, {A::kDefault}},                {Qt::Key_S, false, {A::kDefault}},
      {Qt::Key_Right, false, {A::kMainWindow}},         {Qt::Key_X, true, {A::kMainWindow}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.ctrl ? " with Ctrl" : ""));
    EXPECT_EQ(ToolbarKey(c.key, c.ctrl), c.expected);
  }
}

}  // namespace
}  // namespace Qorin
