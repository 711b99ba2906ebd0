// Test media; see test_media.h.
#include "test_media.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/process.h"

namespace lumeno::audio::testing {

bool makeSweepMp3(const std::filesystem::path& file, double seconds) {
  // Left and right sweep at different rates, so swapped channels show too.
  const std::string source = "aevalsrc=0.4*sin(2*PI*(200+300*t)*t)|0.4*sin(2*PI*(500+150*t)*t):s=44100:d=" +
                             std::to_string(seconds);
  auto result = runToolForOutput("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2",
                                            "-c:a", "libmp3lame", "-b:a", "128k", file.string()});
  return result.has_value() && std::filesystem::exists(file);
}

std::string referenceDecode(const std::filesystem::path& file) {
  auto result = runToolForOutput("ffmpeg", {"-nostdin", "-v", "error", "-i", file.string(), "-f", "s16le", "-ar",
                                            "44100", "-ac", "2", "-"});
  return result ? *result : std::string();
}

bool writeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<bookpackage::Entry> archiveEntries;
  for (const auto& [name, bytes] : entries) archiveEntries.push_back({name, bytes});
  const std::string archive = bookpackage::makeZipArchive(archiveEntries);
  if (archive.empty()) return false;
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream << archive;
  return bool(stream.flush());
}

bool makeAudioBook(const std::filesystem::path& book, const std::string& mp3Bytes,
                   const std::vector<std::pair<std::string, std::string>>& extraEntries,
                   const bookpackage::Metadata& metadata) {
  std::vector<bookpackage::Entry> entries;
  entries.push_back({"aud/" + book.stem().string() + ".mp3", mp3Bytes});
  for (const auto& [name, bytes] : extraEntries) entries.push_back({name, bytes});
  std::string error;
  return bookpackage::writeBookPackage(book, entries, metadata, &error);
}

std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

}  // namespace lumeno::audio::testing
