// The result of every query that returns several records: holders of the
// records in row order, handed to the caller by an owning pointer.  A query
// that finds no row hands back an empty pointer, never an empty list.
#pragma once

#include <memory>
#include <vector>

#include "db/ref_count.h"
#include "db/sqlite.h"

template <class T>
using DTOList = std::vector<FW::RefPtr<T>>;

template <class T>
using DTOListPtr = std::unique_ptr<DTOList<T>>;

// The reading loop of every list query: one record per row made by
// `readRow(rows)`, then the result set is closed.
template <class T, class ReadRow>
DTOListPtr<T> readList(SQLiteResultSet& rows, ReadRow&& readRow) {
  DTOListPtr<T> list;
  for (bool more = rows.moveToFirst(); more; more = rows.moveToNext()) {
    if (!list) list = std::make_unique<DTOList<T>>();
    list->push_back(readRow(rows));
  }
  rows.close();
  return list;
}
