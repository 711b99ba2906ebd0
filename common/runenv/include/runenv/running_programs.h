// Replacing a running program: ask the window found by its caption to close,
// then wait until the program has let go of its single-instance lock, so a
// new instance started next does not find the lock held and end unseen.
// The audio-book player is replaced this way by the launcher, the shelf and
// the bulk downloader.
#pragma once

#include <chrono>
#include <string_view>

namespace lumeno {

// Captions by which the running programs are found, and the audio-book
// player's single-instance lock, held while it runs.
inline constexpr std::u16string_view kShelfCaption = u"Vantiro 내서재";
inline constexpr std::u16string_view kAudioBookPlayerCaption = u"AUDIO ORBEN";
inline constexpr std::u16string_view kAudioBookPlayerInstance = u"Global\\Vantiro Sonaro";

// True when no instance holds `instanceName` at the end: none was running,
// or the one that was let go of it within `timeout`.  Without a window of
// that caption nothing is asked.
bool closeRunningProgram(std::u16string_view caption, std::u16string_view instanceName,
                         std::chrono::milliseconds timeout);

}  // namespace lumeno
