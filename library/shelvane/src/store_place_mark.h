// Which of two reading places of a book stands: the one stored here, or the
// one the store keeps (read on another device).
//
// By date the newer stands, with two exceptions the person settles.  A
// store place offered here and not answered yet stands over this device's
// place, whatever its date, until the person answers; a store place the
// person answered (Yes or No) never stands over this device's place again.
// Both are kept as the uploaded_yn of this device's place row, naming the
// store place they concern (its date, offset and content file), so a place
// the store receives later from another device is weighed afresh.  A mark
// without a name (written before marks named their place) settles nothing:
// the dates decide, and at worst the person is asked once more.  A place
// here dated ahead of this device's clock was saved while the clock ran
// ahead: its date proves nothing, so it never stands over another store
// place without the person's answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/readinfo.h"

namespace lumeno::shelvane {

// The uploaded_yn of a place row waiting under an answer to, or an offer
// of, the store's place `store`.
std::u16string answeredMark(const ReadInfoDTO& store);
std::u16string offeredMark(const ReadInfoDTO& store);

// What a tie of dates (one second) decides: whether the store's place is
// offered (asking costs a question) or this one sent (as it always was).
enum class Tie { Offer, Send };

// Whether the store's place `store` stands over the place stored here
// (null when none is), at this device's time `now`.  Two places at one
// offset of one file are one place: the store's does not stand.
bool storePlaceStands(const ReadInfoDTO* local, const ReadInfoDTO& store, int64_t now, Tie tie);

}  // namespace lumeno::shelvane
