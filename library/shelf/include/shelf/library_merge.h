// Merging a member's whole store library into the local library: the
// library list's rows, and for a serial or series row the files the store
// lists for that group, each merged by its kind on the default bookshelf.
// The shelf's library window and the demonstration run it on a worker.
#pragma once

#include <string_view>

#include "db/dto_list.h"
#include "db/library_records.h"
#include "shelf/book_shelf.h"
#include "shelf/user.h"

namespace shelf {

// The entries to fetch; null when the store gave no list or a write
// failed, in which case nothing was merged.
DTOListPtr<BookDTO> mergeMemberLibrary(BookShelf& merge, const User& user, std::u16string_view item,
                                       int32_t bookshelfId);

}  // namespace shelf
