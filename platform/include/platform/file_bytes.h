// Reading a whole file that comes from outside (a book, a clip): nothing
// when it is missing, is not a regular file (a folder, a device) or cannot
// be read, never an exception.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumeno {

std::optional<std::string> readFileBytes(const std::filesystem::path& file);

}  // namespace lumeno
