// The whole-library merge: list first, then merge in one batch, so a list
// the store refuses half way, or a write that fails, leaves the library as
// it was.
#include "shelf/library_merge.h"

#include "shelf/order_list.h"

namespace shelf {

DTOListPtr<BookDTO> mergeMemberLibrary(BookShelf& merge, const User& user, std::u16string_view item,
                                       int32_t bookshelfId) {
  OrderList list(user.getMemberNum());
  auto rows = list.getPage(item, u"", u"", 0, 0);
  if (!rows) return nullptr;
  DTOList<OrderDTO> files;
  for (const auto& row : *rows) {
    DTOListPtr<OrderDTO> groupFiles;
    if (row->getKind() == OrderDTO::kSerialEntry) groupFiles = list.getSerialFiles(item, row->getSerialNum());
    if (row->getKind() == OrderDTO::kSeriesEntry) groupFiles = list.getSeriesFiles(item, row->getSeriesNum());
    if (row->getKind() != OrderDTO::kBook && !groupFiles) return nullptr;
    if (!groupFiles) {
      files.push_back(row);
      continue;
    }
    for (auto& file : *groupFiles) files.push_back(std::move(file));
  }
  return merge.addRows({}, files, bookshelfId);
}

}  // namespace shelf
