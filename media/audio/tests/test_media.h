// Audio made at test time: sweeps encoded to MP3 with the ffmpeg command-line
// tool, reference decodes by the same tool, and book packages holding them
// (written by the project's package writer).  A sweep never repeats itself, so a repeated or lost stretch
// of samples always shows in a comparison.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bookpackage/package_writer.h"

namespace lumeno::audio::testing {

// Encodes `seconds` of a stereo 44100 Hz sweep to an MP3 file; false when
// ffmpeg failed.
bool makeSweepMp3(const std::filesystem::path& file, double seconds);

// The ffmpeg tool's decode of `file` as s16le, 44100 Hz, stereo; empty when
// it failed.
std::string referenceDecode(const std::filesystem::path& file);

// Writes a ZIP archive with these (name, bytes) entries in order, names
// unchecked (for broken packages too).
bool writeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries);

// An audio book "<folder>/<base>.baud" (or any other name) holding
// "aud/<base>.mp3", then `extraEntries`, then the metadata.
bool makeAudioBook(const std::filesystem::path& book, const std::string& mp3Bytes,
                   const std::vector<std::pair<std::string, std::string>>& extraEntries = {},
                   const bookpackage::Metadata& metadata = {});

// Timing files of `lines` items 0.2 s apart ("aud/subtitle.xml"
// with a line of text each, "aud/image.xml" naming "p<N>.jpg"), in order of
// time or, for a hostile file, backwards.
std::string longSubtitleFile(int lines, bool backwards = false);
std::string longImageFile(int lines, bool backwards = false);

// The bytes of a file, read whole.
std::string fileBytes(const std::filesystem::path& file);

}  // namespace lumeno::audio::testing
