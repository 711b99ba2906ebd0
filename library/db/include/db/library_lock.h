// The library's two cross-process locks taken together, always in one
// order: the download list's ("DownloadDAO mutex"), then the notes file's
// ("ReadInfoDAO mutex").  Whoever needs both takes them through this, so no
// two threads or programs ever hold one each while waiting for the other:
// the recovery of the library's files, and a write of one kept note change
// (whose place write also marks the book read in the download list).  A
// thread that holds only the notes file's lock never asks for the download
// list's.  Both are recursive for their thread.
#pragma once

#include "db/download_dao.h"
#include "db/readinfo.h"
#include "platform/sync.h"

namespace library_files {

class LibraryLock {
 public:
  LibraryLock() : downloads_(DownloadDAO::kMutexName), notes_(ReadInfoDAO::kMutexName) {
    downloads_.lock();
    notes_.lock();
  }
  ~LibraryLock() {
    notes_.unlock();
    downloads_.unlock();
  }
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;

 private:
  lumeno::NamedMutex downloads_;
  lumeno::NamedMutex notes_;
};

}  // namespace library_files
