// The settings dialogs' bitmaps in the reader's skin, and their skinned
// push buttons.
#pragma once

#include "reader_notes_dialogs/skinned_note_dialog.h"

namespace Qorin {

enum SettingsSkinId : int {
  IDB_SETTINGS_BACKGROUND = 900,
  IDB_SETTINGS_OWN_TEXT_BACKGROUND = 901,
  IDB_SETTINGS_KPC_BACKGROUND = 902,
  IDB_SETTINGS_PDF_BACKGROUND = 903,
  // Buttons: normal, then pressed and hover at +1 and +2.
  IDB_SETTINGS_CLOSE = 904,
  IDB_SETTINGS_OK = 907,
  IDB_SETTINGS_CANCEL = 910,
  IDB_SETTINGS_RESET = 913,
  IDB_SETTINGS_MINUS = 916,
  IDB_SETTINGS_PLUS = 919,
  IDB_SETTINGS_NARROWER = 922,
  IDB_SETTINGS_WIDER = 925,
  IDB_SETTINGS_SMALLER = 928,
  IDB_SETTINGS_LARGER = 931,
  IDB_SETTINGS_ALIGN_DEFAULT = 934,
  IDB_SETTINGS_ALIGN_JUSTIFIED = 937,
  // Theme swatches, one image each.
  IDB_SETTINGS_THEME_WHITE = 940,
};

// A push button of a settings dialog: its id, place and first bitmap.
struct SettingsButtonPlace {
  int id, x, y, width, height, bitmap;
};

// The button with its normal (also focused), pressed and hover bitmaps.
inline lumeno::ui::CBitmapButtonTrans* AddSettingsButton(SkinnedNoteDialog& dialog, const SettingsButtonPlace& place) {
  return dialog.AddButton(place.x, place.y, place.width, place.height, place.bitmap, place.bitmap + 1, place.bitmap,
                          place.bitmap + 2);
}

}  // namespace Qorin
