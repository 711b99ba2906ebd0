// The shelf's log-in request: asks the store's log-in service with the
// member's id and password and makes the signed-in `User` of its answer.
// The log-in window runs it on its own thread and hands the user to the
// data object; the password is sent as a request parameter only, never
// logged or kept here.
#pragma once

#include <stop_token>
#include <string_view>

#include "db/ref_count.h"
#include "shelf/user.h"

namespace shelf {

// The member the store signed in, or null when the store refused the log-in,
// could not be reached or did not answer with its XML.  Stopping `stop`
// ends the request at once (no user then).
FW::RefPtr<User> requestLogin(std::u16string_view id, std::u16string_view password, std::stop_token stop = {});

}  // namespace shelf
