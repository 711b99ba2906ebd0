// Reading a Flash movie's header and main timeline; see flash_movie_reader.h.
// A movie starts with its signature, a version byte and the length of the
// whole movie unpacked; then (packed or not) the stage rectangle, the frame
// rate (8.8 fixed point), the frame count and the tags.
#include "reader_flash/flash_movie_reader.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <string>

namespace Qorin {
namespace {

// Unpacked bytes read at most: a lying length never makes a larger buffer.
constexpr size_t kLargestBody = size_t(128) << 20;
constexpr size_t kChunk = size_t(64) << 10;

enum Tag : uint16_t { kEnd = 0, kShowFrame = 1, kDoAction = 12 };

uint32_t u16At(std::string_view bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

uint32_t u32At(std::string_view bytes, size_t at) { return u16At(bytes, at) | u16At(bytes, at + 2) << 16; }

// Unpacks until `wanted` bytes, the stream's end or its first fault.
std::string inflated(std::string_view packed, size_t wanted) {
  std::string body;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return body;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = uInt(std::min<size_t>(packed.size(), UINT32_MAX));
  int result = Z_OK;
  while (result == Z_OK && body.size() < wanted) {
    const size_t before = body.size();
    body.resize(before + std::min(kChunk, wanted - before));
    stream.next_out = reinterpret_cast<Bytef*>(body.data() + before);
    stream.avail_out = uInt(body.size() - before);
    result = inflate(&stream, Z_NO_FLUSH);
    body.resize(body.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  return body;
}

// A movie's LZMA data: its packed size (not needed), five property bytes,
// then the stream, which liblzma reads as an LZMA-alone file once the
// properties are followed by the unpacked size.
std::string lzmaUnpacked(std::string_view packed, size_t wanted) {
  std::string body;
  if (packed.size() < 9) return body;
  std::string input(packed.substr(4, 5));
  // No match reaches further back than the movie is long: a larger window
  // the properties ask for would only cost memory.
  const uint32_t window = std::clamp<uint32_t>(u32At(input, 1), 4096, uint32_t(std::max<size_t>(wanted, 4096)));
  for (int i = 0; i < 4; ++i) input[size_t(1 + i)] = char(window >> (8 * i) & 0xff);
  for (int i = 0; i < 8; ++i) input.push_back(char(uint64_t(wanted) >> (8 * i) & 0xff));
  input.append(packed.substr(9));
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) return body;
  stream.next_in = reinterpret_cast<const uint8_t*>(input.data());
  stream.avail_in = input.size();
  lzma_ret result = LZMA_OK;
  while (result == LZMA_OK && body.size() < wanted) {
    const size_t before = body.size();
    body.resize(before + std::min(kChunk, wanted - before));
    stream.next_out = reinterpret_cast<uint8_t*>(body.data() + before);
    stream.avail_out = body.size() - before;
    result = lzma_code(&stream, LZMA_FINISH);
    body.resize(body.size() - stream.avail_out);
  }
  lzma_end(&stream);
  return body;
}

// Whether a frame's action list stops the movie each time it runs: a Stop
// reached before any action that branches, waits, defines code or moves to
// another frame.
bool stopsWheneverRun(std::string_view actions) {
  size_t at = 0;
  while (at < actions.size()) {
    const uint8_t code = uint8_t(actions[at++]);
    switch (code) {
      case 0x00:  // end
        return false;
      case 0x07:  // Stop
        return true;
      case 0x81: case 0x8a: case 0x8c: case 0x8d: case 0x8e: case 0x8f:  // go to frame or label, wait, function, try
      case 0x94: case 0x99: case 0x9b: case 0x9d: case 0x9f:  // with, jump, function, if, go to frame
        return false;
      default:
        break;
    }
    if (code >= 0x80) {
      if (actions.size() - at < 2) return false;
      at += 2 + u16At(actions, at);
    }
  }
  return false;
}

std::optional<FlashMovieFacts> readBody(std::string_view body) {
  if (body.empty()) return std::nullopt;
  const size_t rectBits = 5 + 4 * size_t(uint8_t(body[0]) >> 3);
  const size_t rate = (rectBits + 7) / 8;
  if (body.size() < rate + 4) return std::nullopt;
  FlashMovieFacts facts;
  facts.framesPerSecond = uint8_t(body[rate + 1]) + uint8_t(body[rate]) / 256.0;
  facts.totalFrames = int32_t(u16At(body, rate + 2));
  int32_t frame = 1;
  for (size_t at = rate + 4; body.size() - at >= 2 && frame <= facts.totalFrames;) {
    const uint32_t codeAndLength = u16At(body, at);
    at += 2;
    size_t length = codeAndLength & 0x3f;
    if (length == 0x3f) {
      if (body.size() - at < 4) break;
      length = u32At(body, at);
      at += 4;
    }
    if (length > body.size() - at) break;  // cut short: what came before stands
    const uint16_t code = uint16_t(codeAndLength >> 6);
    if (code == kEnd) break;
    if (code == kShowFrame) ++frame;
    if (code == kDoAction && stopsWheneverRun(body.substr(at, length)) &&
        (facts.stoppingFrames.empty() || facts.stoppingFrames.back() != frame))
      facts.stoppingFrames.push_back(frame);
    at += length;
  }
  return facts;
}

}  // namespace

std::optional<FlashMovieFacts> ReadFlashMovie(std::string_view bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const std::string_view signature = bytes.substr(0, 3);
  const uint32_t length = u32At(bytes, 4);
  if (length < 8) return std::nullopt;
  const size_t wanted = std::min<size_t>(length - 8, kLargestBody);
  if (signature == "FWS") return length == bytes.size() ? readBody(bytes.substr(8)) : std::nullopt;
  if (signature == "CWS") return readBody(inflated(bytes.substr(8), wanted));
  if (signature == "ZWS") return readBody(lzmaUnpacked(bytes.substr(8), wanted));
  return std::nullopt;
}

}  // namespace Qorin
