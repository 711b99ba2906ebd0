// The part file of a download; see part_file.h.
#include "webbit/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace lumeno::webbit {

PartFile::PartFile(std::filesystem::path target) : target_(std::move(target)) {
  partPath_ = target_;
  partPath_ += ".part";
}

PartFile::~PartFile() {
  closeFile();
  if (!committed_) ::unlink(partPath_.c_str());
}

bool PartFile::open() {
  if (target_.empty()) {  // would otherwise write ".part" in the working folder
    error_ = ENOENT;
    return false;
  }
  descriptor_ = ::open(partPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor_ < 0) error_ = errno;
  return descriptor_ >= 0;
}

bool PartFile::write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    bytes = bytes.subspan(size_t(written));
  }
  return true;
}

bool PartFile::commit() {
  if (::fsync(descriptor_) != 0 || ::close(descriptor_) != 0) {
    error_ = errno;
    descriptor_ = -1;
    return false;
  }
  descriptor_ = -1;
  if (std::rename(partPath_.c_str(), target_.c_str()) != 0) {
    error_ = errno;
    return false;
  }
  committed_ = true;
  return true;
}

void PartFile::closeFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace lumeno::webbit
