// `LibraryListLoader`: reads the library view's long lists (a shelf's books,
// a search) in pages, so a filter, sort or search change shows its first
// screen at once however large the library.  `start` runs on the window's
// thread and reads only the first screen's books (the database sorts and
// keeps that many).  `startRest`, called once that screen is drawn so the
// worker's long query does not take the processor from the drawing, has a
// worker read the whole list's ids in order (one narrow query: the count
// for the scrollbar) and the rest of the books a page at a time, each
// handed to the window's thread through the poster, in list order.
// Starting another list, or `cancel`, drops the old one: its worker ends
// the query under way (also its wait for another program's hold) and
// whatever it still posts is not delivered.  The destructor stops and joins
// the worker, which holds the library meanwhile, and never waits for
// another program.  The loader keeps the library's connection open for its
// life, so every list after the first is read on a warm connection.
//
// A list that could not be read (another program holds the library past
// the wait) is never given as an empty or a shorter one: `start` answers
// that it read nothing and leaves the list under way as it was, and the
// worker says so for the rest.  `whenReadable` has the worker wait, off the
// window's thread, until the library can be read again.
//
// The pages together are exactly what a full read (`selectBookList`,
// `searchBookList`) lists, in the same order: the rest is read by the ids of
// one query, so a change of the library while pages are read can neither
// repeat nor skip a book (a book deleted meanwhile is left out); should the
// library have changed between the first screen and that query, the list
// is given again from its start.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "db/dto_list.h"
#include "db/library_records.h"
#include "db/shelvane.h"
#include "db/sort_order.h"
#include "db/sqlite.h"
#include "shelf/worker_queue.h"

namespace lumeno::shelfapp {

// Which list: a shelf's books under a filter, or a search over every shelf
// (which ignores the filter and the adult switch).
struct LibraryListQuery {
  int32_t shelfId = 0;
  int32_t filter = 0;
  bool adultAllowed = false;
  std::u16string searchText;  // not empty: a search
  SortOption sort = sortOptionTable()[kDefaultSortIndex];
  SortDirection direction = sortDirectionTable()[0];
};

class LibraryListLoader {
 public:
  // Runs a task on the window's thread.
  using Poster = std::function<void(std::function<void()>)>;
  // The current list's next page, on the window's thread: the books from
  // list index `from` on (replacing any given before from there; normally
  // `from` is the number given so far), the list's length, and whether
  // this is the list's final page.  The first page may hold no books and
  // only bring the length.
  using PageSink = std::function<void(size_t from, DTOList<BookDTO> page, size_t count, bool last)>;
  // On the window's thread: the rest of the current list could not be read
  // (`cause`).  No more of it comes; what was given stays as it was.
  using Unread = std::function<void(SQLiteFailure cause)>;

  // Books read per page after the first screen.
  static constexpr size_t kPageSize = 400;

  LibraryListLoader(FW::RefPtr<Shelvane> library, Poster poster);
  ~LibraryListLoader();
  LibraryListLoader(const LibraryListLoader&) = delete;
  LibraryListLoader& operator=(const LibraryListLoader&) = delete;

  // On the window's thread: the list's first `screen` books.  When there
  // are as many, the length and the rest follow through `sink` (or `unread`)
  // once `startRest` is called; when there are fewer, that is the whole
  // list.  No value when the library could not be read (lastSQLiteFailure()
  // tells why): the list under way, if any, then goes on.
  std::optional<DTOList<BookDTO>> start(const LibraryListQuery& query, size_t screen, PageSink sink, Unread unread);
  // Has the worker read the rest of the list `start` began, if any.
  void startRest();
  // Drops the current list's pages still to come.
  void cancel();
  // Whether pages of the current list are still to come.
  bool loading() const { return loading_; }
  // On the window's thread: runs `then` there once the worker could read
  // the library's lists, however long another program holds them; a wait
  // under way runs the latest `then` given.  A failure other than a hold
  // ends the wait without `then`.
  void whenReadable(std::function<void()> then);

 private:
  struct Job {
    // A wait for the library to be readable, not a list's rest.
    bool readable = false;
    uint64_t serial = 0;
    LibraryListQuery query;
    // The first screen's book ids, as shown.
    std::vector<int32_t> shown;
  };
  void run(const Job& job, std::stop_token stop);
  void readRest(const Job& job, std::stop_token stop);
  void waitUntilReadable(std::stop_token stop);
  void post(uint64_t serial, size_t from, DTOList<BookDTO> page, size_t count, bool last);
  void deliver(uint64_t serial, size_t from, DTOList<BookDTO> page, size_t count, bool last);
  // The rest of list `serial` could not be read; lastSQLiteFailure() tells why.
  void postUnread(uint64_t serial);

  FW::RefPtr<Shelvane> library_;
  Poster poster_;
  // Window's thread only.
  PageSink sink_;
  Unread unread_;
  uint64_t serial_ = 0;
  bool loading_ = false;
  // The rest of the list `start` began, until `startRest` hands it over.
  std::optional<Job> waiting_;
  // What to run once the library is readable, while the worker waits for it.
  std::function<void()> readable_;
  bool watching_ = false;
  // The list whose pages are wanted; the worker stops reading any other.
  std::atomic<uint64_t> wanted_{0};
  shelf::WorkerQueue<Job> worker_;
};

}  // namespace lumeno::shelfapp
