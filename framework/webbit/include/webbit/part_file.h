// A download written beside its final name as "<name>.part" and moved into
// place only when complete, so a failed or cancelled download never leaves a
// truncated file under the final name and never destroys an earlier file.
#pragma once

#include <filesystem>
#include <span>

namespace lumeno::webbit {

class PartFile {
 public:
  explicit PartFile(std::filesystem::path target);
  // Removes the part file unless it was committed.
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates (or truncates) the part file.  False with error() set on failure.
  bool open();
  bool write(std::span<const char> bytes);
  // Flushes, closes and renames the part file to the target.
  bool commit();
  // The errno of the failing call.
  int error() const { return error_; }

 private:
  void closeFile();

  std::filesystem::path target_;
  std::filesystem::path partPath_;
  int descriptor_ = -1;
  bool committed_ = false;
  int error_ = 0;
};

}  // namespace lumeno::webbit
