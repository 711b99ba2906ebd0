// An in-memory book package for loading tests: entries in order, metadata
// by key, and an opener that hands out a copy for one path.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xmlbook/qzx_package.h"

namespace Qorin::testing {

struct MemoryPackage final : QzxPackage {
  std::vector<std::pair<std::u16string, std::string>> entries;
  std::map<std::u16string, std::u16string> metadata;

  std::optional<std::string> ReadFirstEntry() override {
    if (entries.empty()) return std::nullopt;
    return entries.front().second;
  }
  std::optional<std::string> ReadEntry(std::u16string_view name) override {
    for (const auto& [entryName, bytes] : entries)
      if (entryName == name) return bytes;
    return std::nullopt;
  }
  std::optional<std::u16string> ReadMetadata(std::u16string_view key) override {
    const auto found = metadata.find(std::u16string(key));
    if (found == metadata.end()) return std::nullopt;
    return found->second;
  }

  // Opens a copy of this package for any path.
  QzxPackageOpener opener() const {
    return [copy = *this](const std::u16string&) { return std::make_unique<MemoryPackage>(copy); };
  }
};

}  // namespace Qorin::testing
