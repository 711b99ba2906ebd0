// The library's two cross-process locks taken together, always in one
// order: the download list's ("DownloadDAO mutex"), then the notes file's
// ("ReadInfoDAO mutex").  Whoever needs both takes them through this, so no
// two threads or programs ever hold one each while waiting for the other:
// the recovery of the library's files, and a write of one kept note change
// (whose place write also marks the book read in the download list).  A
// thread that holds only the notes file's lock never asks for the download
// list's.  Both are recursive for their thread.
#pragma once

#include <chrono>
#include <functional>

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
  // For a worker that must give the wait up when asked to stop: another
  // program may hold a lock for as long as its own wait for a held file
  // lasts.  Taken in short tries until taken or `stopAsked` answers true;
  // `held` tells which.
  explicit LibraryLock(const std::function<bool()>& stopAsked)
      : downloads_(DownloadDAO::kMutexName), notes_(ReadInfoDAO::kMutexName) {
    held_ = takeUnlessStopped(downloads_, stopAsked);
    if (held_ && !takeUnlessStopped(notes_, stopAsked)) {
      downloads_.unlock();
      held_ = false;
    }
  }
  ~LibraryLock() {
    if (!held_) return;
    notes_.unlock();
    downloads_.unlock();
  }
  bool held() const { return held_; }
  LibraryLock(const LibraryLock&) = delete;
  LibraryLock& operator=(const LibraryLock&) = delete;

 private:
  static bool takeUnlessStopped(lumeno::NamedMutex& lock, const std::function<bool()>& stopAsked) {
    constexpr std::chrono::milliseconds kTry{20};
    while (!lock.try_lock_for(kTry))
      if (stopAsked()) return false;
    return true;
  }

  lumeno::NamedMutex downloads_;
  lumeno::NamedMutex notes_;
  bool held_ = true;
};

}  // namespace library_files
