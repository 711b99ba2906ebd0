// Why a store request came to nothing, by what a person can act on, and
// the words each cause is told in.  A failure is never the store's "no":
// only a reply the store sent whole and readable says what the store has.
#pragma once

#include <cstdint>
#include <string_view>

#include "shelf/store_client.h"

namespace shelf {

enum class StoreFailure {
  Unreached,     // no whole answer came: the network, the address, the certificate, a cut reply
  Busy,          // the store asked for a later try (408, 429)
  ServerFailed,  // the store's server failed (any other status) or sent what is no reply of its own
  Cancelled,     // the person (or the program's end) stopped the request
};

// The failure of a request that gave no usable text: the client's error
// first, then the reply's status.  A reply that came but does not read
// (`reply.text` set) is the server's failure.
StoreFailure failureOf(const TextReply& reply);

// What a person is told of the failure; empty for a cancel, which tells
// nothing.
std::u16string_view storeFailureText(StoreFailure failure);

}  // namespace shelf
