// A tab's product list as the window shows it, read off the window's
// thread: the first products with their local copies, how many the store
// listed, and why a list did not come.  A store may list more products
// than a list view can hold; only the first kMostShownProducts are shown
// (far more than a member buys: a list this long is a fault of the store).
#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

#include "fetchery/product_entry.h"
#include "fetchery/store_access.h"

namespace lumeno::fetchery {

inline constexpr int kMostShownProducts = 10000;

struct ProductListing {
  std::vector<ProductEntry> entries;  // at most kMostShownProducts, in the store's order
  int listed = 0;                     // products the store listed
  RequestFailure failure;             // why a list did not come
};

// Reads the products of store tab `tab` (both device tabs when merged) and
// finds their copies under bookRoot, for the request holding `ticket`
// (StoreAccess::requestTicket): once it is cancelled, or a stop is
// requested, the reading ends with what was read.
ProductListing listProducts(StoreAccess& store, int tab, bool merge, std::u16string_view bookRoot, uint64_t ticket,
                            const std::stop_token& stop);

}  // namespace lumeno::fetchery
