// Small-file plumbing shared by the registry, the ini files and the locks:
// reading a whole file, creating private folders, replacing a file
// atomically, holding an flock, and turning an object's name into a safe
// file name.  Internal to the platform layer.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno::detail {

enum class ReadRefusal { None, NotRegular, TooLarge, SymbolicLink };
enum class FinalLink { Follow, Refuse };

// The whole file; "" when it does not exist, nothing when it exists but
// cannot be read (a writer must then leave it alone rather than replace it).
// Only a regular file is read (a FIFO, a device or a folder is refused at
// once, without waiting or reading), and only up to `maxBytes`; with
// FinalLink::Refuse a final symbolic link is refused too.  `refusal` (may be
// null) says why one was refused.
std::optional<std::string> readFileIfPresent(const std::filesystem::path& file, size_t maxBytes = SIZE_MAX,
                                             ReadRefusal* refusal = nullptr, FinalLink link = FinalLink::Follow);

// A settings file (the registry's, an ini file) is a user file
// (platform/user_files.h) of at most this size.
inline constexpr size_t kSettingsFileLimit = 16u << 20;

// Creates the folder and its missing parents with mode 0700; existing folders
// keep their mode.  False when the folder does not exist afterwards.
bool makePrivateFolders(const std::filesystem::path& folder);

// Replaces `file` with `bytes`: a temporary file in the same folder, flushed
// to disk, then renamed over it, so readers see the old or the new content and
// never a part.  The new file gets `mode`.  False (and no temporary left) on
// failure.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes, mode_t mode);

// An exclusive flock held for the object's lifetime, on an existing file or
// folder.  Read-modify-write cycles of several processes take it so that no
// write is lost between another's read and rename.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A file name for an object known by a free-form name (a mutex name, a window
// caption): up to `readableBytes` of its ASCII letters, digits, "-", "_" and
// "." (others become "_"), then "-" and a hash of the exact UTF-8 name, then
// `suffix`.  Different names give different files; the same name always the
// same one.
std::string safeFileNameFor(std::u16string_view name, size_t readableBytes, std::string_view suffix);

}  // namespace lumeno::detail
