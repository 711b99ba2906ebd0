// A tab's product list as the window shows it (see product_listing.h).
#include "fetchery/product_listing.h"

#include <algorithm>

#include "fetchery/local_books.h"

namespace lumeno::fetchery {

ProductListing listProducts(StoreAccess& store, int tab, bool merge, std::u16string_view bookRoot, uint64_t ticket,
                            const std::stop_token& stop) {
  ProductListing listing;
  const int count = store.productCount(tab, merge, &listing.failure, ticket);
  if (count <= 0 || stop.stop_requested()) return listing;
  // Records for the shown products only: a list of a million rows must not
  // cost a million records.
  std::vector<DruskProductRecord> records(static_cast<size_t>(std::min(count, kMostShownProducts)));
  const int shown = std::max(store.firstProducts(tab, records.data(), static_cast<int>(records.size()), merge), 0);
  // Fewer than asked for: the list (read again for merged tabs) is shown whole.
  listing.listed = shown < static_cast<int>(records.size()) ? shown : count;
  const auto files = scanBookFiles(bookRoot);
  listing.entries.reserve(static_cast<size_t>(shown));
  for (int i = 0; i < shown; ++i) {
    listing.entries.push_back(makeProductEntry(records[static_cast<size_t>(i)]));
    findLocalCopy(files, listing.entries.back());
  }
  return listing;
}

}  // namespace lumeno::fetchery
