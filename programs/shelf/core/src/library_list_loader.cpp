// The library view's paged list reading; see library_list_loader.h.
#include "shelfapp/library_list_loader.h"

#include <algorithm>
#include <span>

namespace lumeno::shelfapp {

namespace {

DTOList<BookDTO> readBooks(Shelvane& library, std::span<const int32_t> ids) {
  DTOListPtr<BookDTO> books = library.selectBooksByIds(ids);
  return books ? std::move(*books) : DTOList<BookDTO>();
}

}  // namespace

LibraryListLoader::LibraryListLoader(FW::RefPtr<Shelvane> library, Poster poster)
    : library_(std::move(library)),
      poster_(std::move(poster)),
      worker_([this](Job& job, std::stop_token stop) { readRest(job, stop); }) {
  library_->holdDownloadConnection();
}

LibraryListLoader::~LibraryListLoader() {
  worker_.stop();
  library_->releaseDownloadConnection();
}

DTOList<BookDTO> LibraryListLoader::start(const LibraryListQuery& query, size_t screen, PageSink sink) {
  cancel();
  const int32_t limit = static_cast<int32_t>(std::max<size_t>(screen, 1));
  DTOListPtr<BookDTO> first =
      query.searchText.empty()
          ? library_->selectBookList(query.shelfId, query.filter, query.adultAllowed, query.sort, query.direction, 0,
                                     limit)
          : library_->searchBookList(query.searchText, query.sort, query.direction, 0, limit);
  DTOList<BookDTO> entries = first ? std::move(*first) : DTOList<BookDTO>();
  if (entries.size() < size_t(limit)) return entries;
  Job job{serial_, query, {}};
  for (const auto& entry : entries) job.shown.push_back(entry->getBookId());
  sink_ = std::move(sink);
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
  waiting_.reset();
}

void LibraryListLoader::readRest(const Job& job, std::stop_token stop) {
  const auto dropped = [&] { return stop.stop_requested() || wanted_ != job.serial; };
  if (dropped()) return;
  const LibraryListQuery& query = job.query;
  const std::vector<int32_t> ids =
      query.searchText.empty()
          ? library_->selectBookIdList(query.shelfId, query.filter, query.adultAllowed, query.sort, query.direction)
          : library_->searchBookIdList(query.searchText, query.sort, query.direction);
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

void LibraryListLoader::deliver(uint64_t serial, size_t from, DTOList<BookDTO> page, size_t count, bool last) {
  if (serial != serial_ || !loading_) return;
  if (last) loading_ = false;
  // The sink may start another list; it runs on a copy.
  const PageSink sink = sink_;
  if (last) sink_ = {};
  if (sink) sink(from, std::move(page), count, last);
}

}  // namespace lumeno::shelfapp
