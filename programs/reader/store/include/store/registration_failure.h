// What the person is told when a volume bought from the reader was
// downloaded whole but the library did not take its rows: the cause on
// this machine, in its own words, so nobody orders again what no order
// could mend.  The downloaded file is not kept (no row would list it).
#pragma once

#include <string>

#include "reader/save_failure_messages.h"

namespace Qorin {

// The message for a registration that failed for `cause`; a cause nobody
// could tell keeps the download's own failure message.
std::u16string RegistrationFailureText(SaveFailure cause);

}  // namespace Qorin
