// ViewSettings: how the reader shows books, as the user chose it.  One
// value travels everywhere: the configuration holds it (read from and
// written to "setinfo.ini"), the settings dialogs edit the reading host's
// pending copy until it is committed, and each player keeps the one it was
// last handed (COstra::SetViewSettings) and lays its book out from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/logfont.h"

namespace Qorin {

struct ViewSettings {
  // Text books (EPUB, KPC and the store's own format).
  std::u16string defaultFont;   // the face the user chose
  int32_t defaultFontSize = 0;  // in points
  // What players lay text out with: built from the two above by
  // BuildBaseFont; a player handed a description directly keeps it.
  LOGFONTW baseFont{};
  int32_t lineSpace = 0, heightMargin = 0, widthMargin = 0, textAlign = 0;
  bool useSameFont = false, twoPageView = false, widePageView = false;
  std::u16string skinFolderName = u"default", bgName = u"default";
  bool showTitle = false, showEBPage = false, showPBPage = false, showPosPercent = false, showOneLineHelp = false;
  // Image books and PDF.
  bool imageTwoPageView = false, autoUp = false, showImgRatio = false, showIBPage = false, lrKeyImgDrag = false;
  int32_t nextPageScale = 0, nextPageFocus = 2, pageDirection = 0, whichSideIsFirst = 0;

  void BuildBaseFont();
};

// Sets the face of a font description: at most 31 characters, a longer name
// is cut there.
void SetFaceName(LOGFONTW& font, std::u16string_view face);

}  // namespace Qorin
