// The files the programs keep in the user's folders (the log, settings,
// reading-position files, databases) are never reached through a final
// symbolic link: a link planted under one of those names would have our
// writes land in whatever it points at (a system file, for a program run as
// root) and its target's text read and then copied into the file we write
// next.  Such a link is refused and named once on the standard error.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lumeno {

// Opens `file` with `flags` (O_WRONLY or O_RDWR, with O_CREAT, O_APPEND, …)
// without following a final symbolic link, close-on-exec; a created file gets
// `mode` (less the umask).  The descriptor, or -1 with errno set: ELOOP for a
// link, which is then named once on the standard error.
int openUserFileForWriting(const std::filesystem::path& file, int flags, mode_t mode);

// The whole of a file kept in the user's folders: "" when it does not exist,
// nothing when it cannot be read or is refused: a symbolic link, not a regular
// file (a FIFO, a device or a folder, refused without waiting), or larger than
// `maxBytes`.  A refused file is named once per process on the standard
// error, with the reason; a caller that would write the file back leaves it
// alone.
std::optional<std::string> readUserFile(const std::filesystem::path& file, size_t maxBytes);

// Whether `file`, or the folder it is written in, cannot be written at all:
// a read-only disk or no write permission (EROFS, EACCES, EPERM).  A write
// of the file that failed otherwise met a full disk or a failing one.  Only
// looks (with this process's own rights); writes nothing.
bool refusesWrites(const std::filesystem::path& file);

}  // namespace lumeno
