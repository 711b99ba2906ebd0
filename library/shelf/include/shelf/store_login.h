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

// What a log-in came to: the member the store signed in, or none, and then
// whether the store was not reached at all (no connection, a certificate not
// trusted, no whole reply in time), which is not a refused password.
struct LoginOutcome {
  FW::RefPtr<User> user;
  bool storeUnreached = false;
};

// Asks the store to sign the member in.  No user when the store refused the
// log-in, could not be reached or did not answer with its XML.  Stopping
// `stop` ends the request at once (no user then).
LoginOutcome attemptLogin(std::u16string_view id, std::u16string_view password, std::stop_token stop = {});

// The member of attemptLogin's outcome, for callers that need no cause.
FW::RefPtr<User> requestLogin(std::u16string_view id, std::u16string_view password, std::stop_token stop = {});

}  // namespace shelf
