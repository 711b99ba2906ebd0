// A book package opened for reading: the ZIP archive of an audio book, its
// entries inflated in memory through the unzip library (with its limits on
// hostile archives) and its metadata from the entry "META-INF/package.ini"
// (section [metadata]).  Entry bytes are borrowed from the reader and stay
// valid until it is destroyed, which is what the decoder needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumeno::audio {

class PackageReader {
 public:
  // Nothing when the file cannot be read or is not a readable archive.
  static std::unique_ptr<PackageReader> open(const std::filesystem::path& file);
  ~PackageReader();
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  // The bytes of the entry with exactly this name; nothing when missing.
  std::optional<std::span<const uint8_t>> entry(std::u16string_view name) const;
  // The metadata value of `key`; empty when absent.
  std::u16string meta(std::u16string_view key) const;

 private:
  PackageReader() = default;
  struct Entries;
  std::unique_ptr<Entries> entries_;
};

}  // namespace lumeno::audio
