// Fills an in-memory package from a folder on disk: every file under the
// folder by its path relative to it, PNG images with the pixel size in their
// header.  Used by corvel-dump and the golden tests.
#pragma once

#include <filesystem>

namespace Qorin {

class MemoryPackage;

void addFolderToPackage(const std::filesystem::path& root, MemoryPackage& package);

}  // namespace Qorin
