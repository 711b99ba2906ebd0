// Reading what the player needs of a movie: frame count, rate and the
// frames that stop it, from plain, zlib and LZMA movies, and damaged or
// lying movies read safely.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_flash/flash_movie_reader.h"
#include "swf_writer/swf_writer.h"

namespace Qorin {
namespace {

using lumeno::swf::PackMovie;
using lumeno::swf::Packing;

// Two bytes, low byte first, as the movie format stores its numbers: 0x1234 becomes 34 12. Bits
// above the sixteenth are dropped.
std::string u16(uint32_t value) { return {char(value & 0xff), char(value >> 8 & 0xff)}; }

// A tag starts with a 16-bit word: the code in the upper ten bits, the body's size in the lower
// six. The size 0x3f means that a 32-bit size follows, so bodies of 63 bytes or more take the long
// form. An empty tag 1 is 0x0040, written 40 00.
std::string tag(uint16_t code, const std::string& body) {
  if (body.size() < 0x3f) return u16(uint32_t(code) << 6 | uint32_t(body.size())) + body;
  std::string out = u16(uint32_t(code) << 6 | 0x3f);
  for (int i = 0; i < 4; ++i) out.push_back(char(body.size() >> (8 * i) & 0xff));
  return out + body;
}

// A plain movie of `frames` frames at 12 fps made of `tags`, its length
// field right (or `length` when given).
std::string movie(uint32_t frames, const std::string& tags, uint32_t length = 0) {
  const std::string body = std::string(1, '\0') + u16(12 << 8) + u16(frames) + tags;  // empty stage rectangle
  // The length counts the eight bytes before the body as well: signature, version and the length
  // itself.
  const uint32_t whole = length ? length : uint32_t(8 + body.size());
  std::string out = "FWS\x08";
  for (int i = 0; i < 4; ++i) out.push_back(char(whole >> (8 * i) & 0xff));
  return out + body;
}

const std::string kShowFrame = tag(1, "");
// The zero byte ends the action list.
std::string doAction(const std::string& actions) { return tag(12, actions + std::string(1, '\0')); }

TEST(FlashMovieReader, FrameCountRateAndStoppingFramesInEveryPacking) {
  lumeno::swf::ColourMoviePlan plan;
  plan.framesPerSecond = 15;
  plan.frameColours = {1, 2, 3, 4, 5};
  plan.stoppingFrames = {2, 5};
  const std::string plain = lumeno::swf::WriteColourMovie(plan);
  for (const std::string& bytes : {plain, PackMovie(plain, Packing::kZlib), PackMovie(plain, Packing::kLzma)}) {
    const auto facts = ReadFlashMovie(bytes);
    ASSERT_TRUE(facts) << bytes.substr(0, 3);
    EXPECT_EQ(facts->totalFrames, 5);
    EXPECT_EQ(facts->framesPerSecond, 15.0);
    EXPECT_EQ(facts->stoppingFrames, (std::vector<int32_t>{2, 5})) << bytes.substr(0, 3);
  }
}

TEST(FlashMovieReader, FractionalRateIsEightEightFixedPoint) {
  std::string bytes = movie(1, kShowFrame);
  // Byte 9 follows the eight header bytes and the one-byte rectangle, so it is the low byte of the
  // rate, which counts 256ths: 0x80 / 256 = 0.5, added to 12.
  bytes[9] = char(0x80);  // half a frame more each second
  EXPECT_EQ(ReadFlashMovie(bytes)->framesPerSecond, 12.5);
}

TEST(FlashMovieReader, OnlyAStopThatAlwaysRunsStopsTheMovie) {
  struct Case {
    const char* what;
    std::string actions;
    bool stops;
  };
  // The jump distance 1 is exactly the size of the stop action that the case puts behind it.
  const std::string ifSkip = "\x9d" + u16(2) + u16(1);  // If: jump over the next byte
  const std::string gotoFrame = "\x81" + u16(2) + u16(3);
  // The explicit size 4 keeps the zero bytes, at which a plain literal would end. The literal is
  // split because "ab" would otherwise be read as more hex digits of the escape.
  const std::string push = "\x96" + u16(4) + std::string("\x00" "ab\x00", 4);  // Push "ab"
  const Case cases[] = {
      {"stop", "\x07", true},
      {"play, push, then stop", "\x06" + push + "\x07", true},
      {"stop behind a condition", ifSkip + "\x07", false},
      {"gotoAndStop", gotoFrame + "\x07", false},
      {"play only", "\x06", false},
      {"no actions", "", false},
      {"a record longer than the list", std::string("\x96\xff\x7f", 3), false},
  };
  for (const Case& c : cases) {
    // Actions belong to the frame that the next show-frame tag ends. These stand after the first
    // one, so a stop counts for frame 2.
    const auto facts = ReadFlashMovie(movie(2, kShowFrame + doAction(c.actions) + kShowFrame + tag(0, "")));
    ASSERT_TRUE(facts) << c.what;
    EXPECT_EQ(facts->stoppingFrames, c.stops ? std::vector<int32_t>{2} : std::vector<int32_t>{}) << c.what;
  }
}

TEST(FlashMovieReader, StopsInsideSpritesOrPastTheLastFrameDoNotCount) {
  // The sprite's tags, with a stop and an end tag of their own, are all inside the body of tag 39.
  // A reader that walked into it would take its stop for one of the main movie.
  const std::string sprite = tag(39, u16(7) + u16(1) + doAction("\x07") + kShowFrame + tag(0, ""));
  // The header gives one frame, so the second stop, which falls in frame 2, lies past the end.
  const auto facts = ReadFlashMovie(movie(1, sprite + kShowFrame + doAction("\x07") + kShowFrame + tag(0, "")));
  ASSERT_TRUE(facts);
  EXPECT_TRUE(facts->stoppingFrames.empty());
}

TEST(FlashMovieReader, DamagedAndLyingMoviesAreReadSafely) {
  // The header says three frames but only two are shown, so a result of 3 can come only from the
  // header. The one stop is on frame 1.
  const std::string good = movie(3, doAction("\x07") + kShowFrame + kShowFrame + tag(0, ""));
  const std::string zlib = PackMovie(good, Packing::kZlib);
  const std::string lzma = PackMovie(good, Packing::kLzma);
  // Overwrites the length field, bytes 4 to 7, in a copy, so the packed movies can be used again
  // by other cases.
  auto withLength = [](std::string bytes, uint32_t length) {
    for (int i = 0; i < 4; ++i) bytes[size_t(4 + i)] = char(length >> (8 * i) & 0xff);
    return bytes;
  };
  std::string hugeWindow = lzma;
  for (size_t at = 13; at < 17; ++at) hugeWindow[at] = '\xff';  // the properties' dictionary size
  struct Case {
    const char* what;
    std::string bytes;
    int32_t frames;  // -1: no movie
    size_t stops;
  };
  // Where the header can still be read, its frame count is expected even if the tags behind it are
  // damaged, with the stops found before the damage. A false unpacked length alone does not cost
  // the movie.
  const Case cases[] = {
      {"a tag longer than the movie", movie(3, tag(12, std::string(10, '\x07')).substr(0, 8)), 3, 0},
      {"a long tag whose length runs past the end", movie(2, "\xff\x03\xff\xff\xff\x7f"), 2, 0},
      {"zlib claiming four gigabytes", withLength(zlib, 0xffffffff), 3, 1},
      {"LZMA claiming four gigabytes", withLength(lzma, 0xffffffff), 3, 1},
      {"zlib cut in the middle", zlib.substr(0, zlib.size() - 4), 3, 1},
      {"LZMA cut in the middle", lzma.substr(0, lzma.size() - 3), 3, 1},
      {"LZMA asking a four-gigabyte window", hugeWindow, 3, 1},
      {"LZMA cut inside its header", lzma.substr(0, 14), -1, 0},
      {"zlib of garbage", "CWS\x08\x40\x00\x00\x00" + std::string(40, '\x55'), -1, 0},
      {"LZMA of garbage", "ZWS\x08\x40\x00\x00\x00" + std::string(40, '\x55'), -1, 0},
      {"a length under the header's", withLength(good, 4), -1, 0},
      {"a rectangle longer than the movie", "FWS\x08\x09\x00\x00\x00\xf8", -1, 0},
  };
  for (const Case& c : cases) {
    const auto facts = ReadFlashMovie(c.bytes);
    // This ends the test at the first wrong verdict, so the lines below look into the facts only
    // where a movie was expected and found.
    ASSERT_EQ(facts.has_value(), c.frames >= 0) << c.what;
    if (!facts) continue;
    EXPECT_EQ(facts->totalFrames, c.frames) << c.what;
    EXPECT_EQ(facts->stoppingFrames.size(), c.stops) << c.what;
  }
}

}  // namespace
}  // namespace Qorin
