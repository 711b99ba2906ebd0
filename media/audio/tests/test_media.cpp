// Test media; see test_media.h.
#include "test_media.h"

#include <zip.h>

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
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

bool makeAudioBook(const std::filesystem::path& book, const std::string& mp3Bytes,
                   const std::vector<std::pair<std::string, std::string>>& extraEntries, const std::string& metadata) {
  std::vector<std::pair<std::string, std::string>> entries;
  entries.emplace_back("aud/" + book.stem().string() + ".mp3", mp3Bytes);
  entries.insert(entries.end(), extraEntries.begin(), extraEntries.end());
  if (!metadata.empty()) entries.emplace_back("META-INF/package.ini", "[metadata]\n" + metadata);
  return writeZip(book, entries);
}

std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

}  // namespace lumeno::audio::testing
