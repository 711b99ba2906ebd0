// Test media; see test_media.h.
#include "test_media.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/process.h"

namespace lumeno::audio::testing {

// Makes the inputs of the audio tests: ffmpeg encodes the sweeps and decodes them for reference,
// the package code writes the archives, and small generators build timing XML. The usual path is
// makeSweepMp3 to a file, fileBytes to read it back, and makeAudioBook to wrap those bytes.
// Failures come back as false or an empty string, so callers have to check them.
bool makeSweepMp3(const std::filesystem::path& file, double seconds) {
  // Left and right sweep at different rates, so swapped channels show too.
  const std::string source = "aevalsrc=0.4*sin(2*PI*(200+300*t)*t)|0.4*sin(2*PI*(500+150*t)*t):s=44100:d=" +
                             std::to_string(seconds);
  auto result = runToolForOutput("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2",
                                            "-c:a", "libmp3lame", "-b:a", "128k", file.string()});
  return result.has_value() && std::filesystem::exists(file);
}

std::string referenceDecode(const std::filesystem::path& file) {
  // The final "-" sends the samples to standard output, and s16le has no header, so the captured
  // output is samples alone.
  auto result = runToolForOutput("ffmpeg", {"-nostdin", "-v", "error", "-i", file.string(), "-f", "s16le", "-ar",
                                            "44100", "-ac", "2", "-"});
  return result ? *result : std::string();
}

bool writeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<bookpackage::Entry> archiveEntries;
  for (const auto& [name, bytes] : entries) archiveEntries.push_back({name, bytes});
  const std::string archive = bookpackage::makeZipArchive(archiveEntries);
  // Returning before the stream is opened leaves a file already at this path untouched.
  if (archive.empty()) return false;
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream << archive;
  // Flushing here lets a late write error reach the result; the destructor would swallow it.
  return bool(stream.flush());
}

bool makeAudioBook(const std::filesystem::path& book, const std::string& mp3Bytes,
                   const std::vector<std::pair<std::string, std::string>>& extraEntries,
                   const bookpackage::Metadata& metadata) {
  std::vector<bookpackage::Entry> entries;
  // The recording is named after the book's stem: "full.baud" gets "aud/full.mp3". The bytes are
  // not checked, so tests can pass garbage.
  entries.push_back({"aud/" + book.stem().string() + ".mp3", mp3Bytes});
  for (const auto& [name, bytes] : extraEntries) entries.push_back({name, bytes});
  std::string error;
  return bookpackage::writeBookPackage(book, entries, metadata, &error);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

namespace {

// "h:mm:ss.hh" of a tenth of a second's steps.
std::string timeOf(int tenths) {
  char text[32];
  // 36125 tenths give 1 hour, 0 minutes, 12 seconds and 5 tenths: "1:00:12.50".
  std::snprintf(text, sizeof text, "%d:%02d:%02d.%d0", tenths / 36000, tenths / 600 % 60, tenths / 10 % 60,
                tenths % 10);
  return text;
}

// The items of a timing file, the line numbers running up or down.
template <typename WriteItem>
std::string timingFile(const char* root, int lines, bool backwards, WriteItem writeItem) {
  std::string text = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<") + root + ">\n";
  for (int line = 0; line < lines; ++line) text += writeItem(backwards ? lines - 1 - line : line);
  return text + "</" + root + ">\n";
}

}  // namespace

std::string longSubtitleFile(int lines, bool backwards) {
  return timingFile("subtitle", lines, backwards, [](int at) {
    return "<item start=\"" + timeOf(at * 2) + "\" end=\"" + timeOf(at * 2 + 1) + "\"><![CDATA[자막 " +
           std::to_string(at) + "번째 줄]]></item>\n";
  });
}

std::string longImageFile(int lines, bool backwards) {
  return timingFile("image", lines, backwards, [](int at) {
    return "<item start=\"" + timeOf(at * 2) + "\" href=\"p" + std::to_string(at) + ".jpg\"/>\n";
  });
}

}  // namespace lumeno::audio::testing
