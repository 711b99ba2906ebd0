// A folder on a read-only disk, for the length of a scope and as the calling
// thread sees it: the thread moves into a mount namespace of its own in which
// the folder is bound over itself read-only, so every write under it fails
// with EROFS while reads go on, as on a disk mounted read-only.  Other
// threads and processes still see the folder writable.  It needs the right
// to mount (CAP_SYS_ADMIN); `active()` tells whether it took hold.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace lumeno::testing {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder) {
    previousNamespace_ = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    previousFolder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previousNamespace_ < 0 || previousFolder_ < 0 || ::unshare(CLONE_NEWNS) != 0) return;
    moved_ = true;
    // Nothing mounted here reaches the namespace left behind.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    active_ = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
              ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyFolder() {
    // Going back sets the working folder to the namespace's root.
    if (moved_ && ::setns(previousNamespace_, CLONE_NEWNS) == 0 && ::fchdir(previousFolder_) != 0)
      std::perror("ReadOnlyFolder: back to the working folder");
    if (previousNamespace_ >= 0) ::close(previousNamespace_);
    if (previousFolder_ >= 0) ::close(previousFolder_);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool active() const { return active_; }

 private:
  int previousNamespace_ = -1;
  int previousFolder_ = -1;
  bool moved_ = false;
  bool active_ = false;
};

}  // namespace lumeno::testing
