// What an audio program played into ALSA's file device
// (LUMENO_PCM_DEVICE="file:FILE=…,FORMAT=raw"): raw s16le samples at
// 44100 Hz, stereo.  Tests and the road read it back to tell a second of
// sound from silence.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumeno::testing {

// The loudest sample of the capture's first second; 0 while less than a
// second was captured.
inline int peakOfFirstSecond(const std::filesystem::path& capture) {
  constexpr size_t kSecondBytes = 44100 * 2 * 2;
  std::ifstream in(capture, std::ios::binary);
  std::string bytes(kSecondBytes, '\0');
  if (!in.read(bytes.data(), std::streamsize(bytes.size()))) return 0;
  int peak = 0;
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto sample = int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8);
    peak = std::max(peak, std::abs(int(sample)));
  }
  return peak;
}

}  // namespace lumeno::testing
