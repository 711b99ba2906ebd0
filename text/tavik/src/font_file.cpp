// Mapping font files once per file.
#include "font_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace Qorin {

namespace {

// Open mappings by path; an entry outlives its mapping only until the next
// open of that path replaces it.
std::mutex openLock;
std::unordered_map<std::string, std::weak_ptr<const FontFile>>& openFiles() {
  static std::unordered_map<std::string, std::weak_ptr<const FontFile>> files;
  return files;
}

}  // namespace

std::shared_ptr<const FontFile> FontFile::open(const std::string& path) {
  std::lock_guard guard(openLock);
  std::weak_ptr<const FontFile>& entry = openFiles()[path];
  if (auto shared = entry.lock()) return shared;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  void* mapped = MAP_FAILED;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    mapped = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
  }
  close(descriptor);
  if (mapped == MAP_FAILED) return nullptr;
  madvise(mapped, size_t(status.st_size), MADV_RANDOM);
  std::shared_ptr<const FontFile> file(new FontFile(static_cast<const uint8_t*>(mapped), size_t(status.st_size)));
  entry = file;
  return file;
}

FontFile::~FontFile() { munmap(const_cast<uint8_t*>(data_), size_); }

}  // namespace Qorin
