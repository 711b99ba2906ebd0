// The library view's paged list reading; see library_list_loader.h.
#include "shelfapp/library_list_loader.h"

#include <algorithm>
#include <span>

#include "db/write_waiting_out_holds.h"

namespace lumeno::shelfapp {

namespace {

DTOList<BookDTO> readBooks(Shelvane& library, std::span<const int32_t> ids) {
  DTOListPtr<BookDTO> books = library.selectBooksByIds(ids);
  return books ? std::move(*books) : DTOList<BookDTO>();
}

// The reads since forgetSQLiteFailure() got through.
bool readThrough() { return lastSQLiteFailure() == SQLiteFailure::None; }

}  // namespace

LibraryListLoader::LibraryListLoader(FW::RefPtr<Shelvane> library, Poster poster)
    : library_(std::move(library)),
      poster_(std::move(poster)),
      worker_([this](Job& job, std::stop_token stop) { run(job, stop); }) {
  library_->holdDownloadConnection();
}

LibraryListLoader::~LibraryListLoader() {
  worker_.stop();
  library_->releaseDownloadConnection();
}

std::optional<DTOList<BookDTO>> LibraryListLoader::start(const LibraryListQuery& query, size_t screen, PageSink sink,
                                                         Unread unread) {
  const int32_t limit = static_cast<int32_t>(std::max<size_t>(screen, 1));
  forgetSQLiteFailure();
  DTOListPtr<BookDTO> first =
      query.searchText.empty()
          ? library_->selectBookList(query.shelfId, query.filter, query.adultAllowed, query.sort, query.direction, 0,
                                     limit)
          : library_->searchBookList(query.searchText, query.sort, query.direction, 0, limit);
  if (!readThrough()) return std::nullopt;
  cancel();
  DTOList<BookDTO> entries = first ? std::move(*first) : DTOList<BookDTO>();
  if (entries.size() < size_t(limit)) return entries;
  Job job{false, serial_, query, {}};
  for (const auto& entry : entries) job.shown.push_back(entry->getBookId());
  sink_ = std::move(sink);
  unread_ = std::move(unread);
  loading_ = true;
  waiting_ = std::move(job);
  return entries;
}

void LibraryListLoader::startRest() {
  if (!waiting_) return;
  worker_.add({std::move(*waiting_)}, [](const Job&, const Job&) { return false; });
  waiting_.reset();
}

void LibraryListLoader::cancel() {
  wanted_ = ++serial_;
  loading_ = false;
  sink_ = {};
  unread_ = {};
  waiting_.reset();
}

void LibraryListLoader::whenReadable(std::function<void()> then) {
  readable_ = std::move(then);
  if (watching_) return;
  watching_ = true;
  Job watch;
  watch.readable = true;
  worker_.add({std::move(watch)}, [](const Job&, const Job&) { return false; });
}

void LibraryListLoader::run(const Job& job, std::stop_token stop) {
  if (job.readable) return waitUntilReadable(stop);
  readRest(job, stop);
}

void LibraryListLoader::waitUntilReadable(std::stop_token stop) {
  const auto stopped = [&] { return stop.stop_requested(); };
  // The two files the view's lists come from: the shelves and the books.
  const auto readsThrough = [this] {
    library_->getBookshelfCount();
    if (!readThrough()) return false;
    library_->getRecentReadCount(1, true);
    return readThrough();
  };
  // In the short tries every writer makes, each ending at once on a stop,
  // for as long as the hold lasts.
  const bool readable = writeWaitingOutEveryHold(readsThrough, stopped);
  if (stopped()) return;
  poster_([this, readable] {
    watching_ = false;
    const std::function<void()> then = std::move(readable_);
    readable_ = {};
    if (readable && then) then();
  });
}

void LibraryListLoader::readRest(const Job& job, std::stop_token stop) {
  const auto dropped = [&] { return stop.stop_requested() || wanted_ != job.serial; };
  if (dropped()) return;
  // A list dropped, or the loader going, ends a wait for another program's
  // hold at once.
  const BusyWait::EndedWhen endedWhenDropped(dropped);
  const LibraryListQuery& query = job.query;
  forgetSQLiteFailure();
  const std::vector<int32_t> ids =
      query.searchText.empty()
          ? library_->selectBookIdList(query.shelfId, query.filter, query.adultAllowed, query.sort, query.direction)
          : library_->searchBookIdList(query.searchText, query.sort, query.direction);
  if (!readThrough()) return postUnread(job.serial);
  // The library changed since the first screen was read: the list starts
  // over from the ids' own order.
  const bool same = ids.size() >= job.shown.size() && std::equal(job.shown.begin(), job.shown.end(), ids.begin());
  size_t next = same ? job.shown.size() : 0;  // the next id to read
  size_t given = next;                        // the books handed over so far
  size_t length = ids.size();                 // less the books found gone
  post(job.serial, given, {}, length, next == ids.size());
  const std::span<const int32_t> all(ids);
  for (; next < ids.size(); next += kPageSize) {
    if (dropped()) return;
    const size_t count = std::min(kPageSize, ids.size() - next);
    DTOList<BookDTO> page = readBooks(*library_, all.subspan(next, count));
    if (!readThrough()) return postUnread(job.serial);
    length -= count - page.size();
    const size_t from = given;
    given += page.size();
    post(job.serial, from, std::move(page), length, next + count == ids.size());
  }
}

void LibraryListLoader::post(uint64_t serial, size_t from, DTOList<BookDTO> page, size_t count, bool last) {
  poster_([this, serial, from, page = std::move(page), count, last]() mutable {
    deliver(serial, from, std::move(page), count, last);
  });
}

void LibraryListLoader::postUnread(uint64_t serial) {
  poster_([this, serial, cause = lastSQLiteFailure()] {
    if (serial != serial_ || !loading_) return;
    // The handler may start another list; it runs on a copy.
    const Unread unread = unread_;
    cancel();
    if (unread) unread(cause);
  });
}

void LibraryListLoader::deliver(uint64_t serial, size_t from, DTOList<BookDTO> page, size_t count, bool last) {
  if (serial != serial_ || !loading_) return;
  if (last) loading_ = false;
  // The sink may start another list; it runs on a copy.
  const PageSink sink = sink_;
  if (last) sink_ = {};
  if (sink) sink(from, std::move(page), count, last);
}

}  // namespace lumeno::shelfapp
