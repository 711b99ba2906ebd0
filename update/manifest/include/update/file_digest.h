// Size and MD5 digest of a file on disk, as the manifest writes them: the
// size as plain decimal text and the digest as 32 lower-case hexadecimal
// digits.  The file is read in blocks, so large files need no large buffer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumeno::update {

struct FileSizeAndDigest {
  std::u16string size;
  std::u16string md5;  // empty when the content could not be read to the end
};

// Nothing when the file cannot be opened.
std::optional<FileSizeAndDigest> readSizeAndDigest(const std::filesystem::path& file);

}  // namespace lumeno::update
