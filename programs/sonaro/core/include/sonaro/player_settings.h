// The audio-book player's one user setting: whether it stops at the end of
// a volume instead of going on to the next ("IsPlayThis" under the user's
// "SOFTWARE\Lumeno\Sonaro" key, the text "Yes" or "No").
#pragma once

namespace lumeno::sonaro {

// True only when the value reads "Yes" exactly.
bool ReadPlayThisOnly();
// False when the setting cannot be written.
bool WritePlayThisOnly(bool on);

}  // namespace lumeno::sonaro
