// `ListQuery`: the work of the list query dialog, without its window.  It
// merges the chosen purchase rows into the library one by one (a row that
// groups several files is first expanded into its files by asking the
// store), queues each cover image and collects the library records never
// downloaded, which the order list then hands on for download.
//
// Each row is written with its files in one batch of the library, all or
// none, waiting out another program's hold as every writer of the library
// does.  A row not written ends the merge: it and the rows after it are
// told, with the cause, in `notWrittenText`.
//
// `run` is for a worker thread.  It reports each step through the callback
// (on the worker) and looks at the stop token before every row; a stop
// also cancels the store request under way and ends a wait for a hold.
// Records merged before a stop or a row not written stay merged and
// collected.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "db/dto_list.h"
#include "db/library_records.h"
#include "db/order_record.h"
#include "db/ref_count.h"
#include "shelf/book_shelf.h"
#include "shelf/vantiro_shelf.h"

namespace lumeno::shelfapp {

class ListQuery {
 public:
  struct Progress {
    int done = 0;
    int total = 0;
    std::u16string text;
  };
  using Report = std::function<void(const Progress&)>;

  // `expand`: rows that list files are replaced by their files, asked of
  // the store with `item`.
  ListQuery(FW::RefPtr<shelf::VantiroShelf> shelf, DTOList<OrderDTO> rows, bool expand, std::u16string item);

  enum class Outcome { Merged, Stopped, NotWritten };
  Outcome run(std::stop_token stop, const Report& report);
  const DTOList<BookDTO>& getCollected() const { return collected_; }
  // For the person, once `run` answered NotWritten: what was not added and why.
  const std::u16string& notWrittenText() const { return notWritten_; }

 private:
  // False when the row's batch was not written.
  bool mergeRow(const FW::RefPtr<OrderDTO>& row, std::stop_token stop, const Report& report);
  // The row's files, each of the kind the row's number asked for; null
  // when the store gave no list.
  DTOListPtr<OrderDTO> expandRow(const OrderDTO& row, std::stop_token stop, const Report& report);
  void step(std::u16string text, const Report& report);

  FW::RefPtr<shelf::VantiroShelf> shelf_;
  DTOList<OrderDTO> rows_;
  bool expand_;
  std::u16string item_;
  std::u16string memberNum_;
  shelf::BookShelf merger_;
  // The default shelf, the rows' shelf.
  int32_t shelfId_ = 0;
  DTOList<BookDTO> collected_;
  int total_ = 0;
  int done_ = 0;
  std::u16string notWritten_;
};

}  // namespace lumeno::shelfapp
