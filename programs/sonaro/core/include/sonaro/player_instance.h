// One audio-book player per user.  The running player owns the window
// caption "AUDIO ORBEN" (other programs close or find it through that
// caption) and the single-instance lock.  A new start replaces it: it asks
// the running player to close, then waits until that player has let go of
// the lock, so the new start is never lost to a player still shutting down.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "platform/sync.h"
#include "platform/window_messages.h"
#include "runenv/running_programs.h"

namespace lumeno::sonaro {

inline constexpr std::u16string_view kPlayerCaption = kAudioBookPlayerCaption;
inline constexpr std::u16string_view kPlayerLockName = kAudioBookPlayerInstance;

// The player's lock; when another player holds it, that player is asked to
// close and the lock is waited for up to `wait`.  Nothing when it stays
// held (the other player did not end in time).
std::unique_ptr<SingleInstance> TakeOverPlayerInstance(std::chrono::milliseconds wait = kWindowMessageTimeout);

}  // namespace lumeno::sonaro
