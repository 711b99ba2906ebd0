// The bulk downloader's skin: the one bitmap every view of its window is
// painted from, the window's big and small icons, and where each piece lies
// in the skin bitmap (as tools/skin-art/fetchery_skin.cpp draws them).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QRect>

namespace lumeno::fetchery {

inline constexpr int IDB_FETCHERY_SKIN = 225;
inline constexpr int IDI_FETCHERY = 128;
inline constexpr int IDI_FETCHERY_SMALL = 232;

// The title strip with the caption and the minimise and close boxes.
inline constexpr QRect kSkinTitleStrip{0, 0, 564, 26};
// A tab of the tab strip, and the current tab.
inline constexpr QRect kSkinTab{0, 26, 86, 23};
inline constexpr QRect kSkinCurrentTab{87, 26, 86, 23};
// The heading of the log-in view.
inline constexpr QRect kSkinLoginBanner{174, 26, 390, 32};
// A push button's face (without caption): normal, pressed, disabled; its
// corners stay as drawn and its edges and middle stretch to the button.
inline constexpr QRect kSkinButton{0, 58, 88, 28};
inline constexpr QRect kSkinButtonPressed{89, 58, 88, 28};
inline constexpr QRect kSkinButtonDisabled{178, 58, 88, 28};
inline constexpr int kSkinButtonCorner = 5;

// The skin bitmap (loaded once); null when the program folder has none.
const QPixmap& FetcherySkin();
// The window icon in both sizes, magenta transparent.
QIcon FetcheryIcon();

}  // namespace lumeno::fetchery
