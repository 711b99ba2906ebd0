// A tab's product list as the window shows it (see product_listing.h).
#include "fetchery/product_listing.h"

#include <algorithm>

#include "fetchery/local_books.h"

namespace lumeno::fetchery {

ProductListing listProducts(StoreAccess& store, int tab, bool merge, std::u16string_view bookRoot, uint64_t ticket,
                            const std::stop_token& stop) {
  ProductListing listing;
  const int count = store.productCount(tab, merge, &listing.error, ticket);
  if (count <= 0 || stop.stop_requested()) return listing;
  std::vector<DruskProductRecord> records(static_cast<size_t>(count) + 1);
  listing.listed = std::max(store.productList(tab, records.data(), count + 1, merge), 0);
  const auto files = scanBookFiles(bookRoot);
  const int shown = std::min(listing.listed, kMostShownProducts);
  listing.entries.reserve(static_cast<size_t>(shown));
  for (int i = 0; i < shown; ++i) {
    listing.entries.push_back(makeProductEntry(records[static_cast<size_t>(i)]));
    findLocalCopy(files, listing.entries.back());
  }
  return listing;
}

}  // namespace lumeno::fetchery
